/*
 * Checks that TimeBlockHeader::Parse tells a current header (nonzero first word, 12 bytes) from an
 * older one (zero first word, 16 bytes), reads the owner id, first sample and stamp count from
 * either, and answers 3 when the payload is shorter than its form needs.
 */
#include "dm/TimeBlockHeader.h"

#include "dm/ByteOrder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TimeBlockHeaderTest, ReadsCurrentAndOlderForm)
{
    // Current form: id 9, first sample 100, two stamps, trailing word.
    std::vector<uint8_t> cur(12 + 16 + 8);
    // A nonzero first word marks the current form, so 9 is both owner id and form marker.
    DM::StoreLE32(cur.data(), 9);
    DM::StoreLE64(cur.data() + 4, 100);
    DM::TimeBlockHeader h;
    // 36 bytes: 12 of header, 16 of stamps and 8 trailing give the two stamps checked below.
    ASSERT_EQ(DM::TimeBlockHeader::Parse(cur.data(), static_cast<uint32_t>(cur.size()), h), 0u);
    EXPECT_EQ(h.ownerId, 9u);
    EXPECT_EQ(h.firstSample, 100);
    EXPECT_EQ(h.headerLength, 12u);
    EXPECT_EQ(h.stampCount, 2);

    // Older form: zero word, id at 4, first sample at 8, stamps at 16.
    std::vector<uint8_t> old(16 + 24 + 8);
    DM::StoreLE32(old.data() + 4, 5);
    DM::StoreLE64(old.data() + 8, 7);
    ASSERT_EQ(DM::TimeBlockHeader::Parse(old.data(), static_cast<uint32_t>(old.size()), h), 0u);
    EXPECT_EQ(h.ownerId, 5u);
    EXPECT_EQ(h.firstSample, 7);
    EXPECT_EQ(h.headerLength, 16u);
    // 48 bytes less 16 of header and 8 trailing leave 24, three 8-byte stamps.
    EXPECT_EQ(h.stampCount, 3);
    EXPECT_EQ(DM::TimeBlockHeader::OwnerIdOffset(old.data()), 4u);
}

TEST(TimeBlockHeaderTest, ShortPayloadsAreDamage)
{
    std::vector<uint8_t> p(16);
    DM::TimeBlockHeader h;
    // All-zero bytes select the older form, so 15 bytes fall one short.
    EXPECT_EQ(DM::TimeBlockHeader::Parse(p.data(), 15, h), 3u); // older form needs 16
    EXPECT_EQ(DM::TimeBlockHeader::Parse(nullptr, 0, h), 3u);
    // A nonzero first word switches to the current form, whose header needs only 12 bytes.
    DM::StoreLE32(p.data(), 1);
    EXPECT_EQ(DM::TimeBlockHeader::Parse(p.data(), 11, h), 3u);
    ASSERT_EQ(DM::TimeBlockHeader::Parse(p.data(), 12, h), 0u); // header without stamps
    EXPECT_EQ(h.stampCount, 0);
}

} // namespace
