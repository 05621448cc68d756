/*
 * Checks the split of a block of samples that each begin with their byte length, where 0x80 0x01
 * reads as 128, on whole, short and empty input.
 */
#include "dm/VaryingSamples.h"

#include <gtest/gtest.h>

namespace {

// Three samples: length 0, length 2 {AA BB}, length 128 (0x80 0x01 + 128 bytes).
std::vector<uint8_t> ThreeSamples()
{
    std::vector<uint8_t> d = {0x00, 0x02, 0xAA, 0xBB, 0x80, 0x01};
    d.resize(d.size() + 128, 0x5A);
    return d;
}

TEST(VaryingSamplesTest, SplitsLengthsAndOffsets)
{
    const auto d = ThreeSamples();
    std::vector<uint32_t> sizes{9}, offsets{9};
    ASSERT_EQ(DM::SplitVaryingSamples(d.data(), d.size(), 3, sizes, offsets), 0u);
    EXPECT_EQ(sizes, (std::vector<uint32_t>{0, 2, 128}));
    // Offsets skip each length prefix: 1 after the 0x00, 2 after the 0x02 at index 1, and 6 after
    // the 0x80 0x01 at indexes 4 and 5.
    EXPECT_EQ(offsets, (std::vector<uint32_t>{1, 2, 6}));
    EXPECT_EQ(DM::CountVaryingSamples(d.data(), d.size(), 100), 3);
    EXPECT_EQ(DM::CountVaryingSamples(d.data(), d.size(), 2), 2);
}

TEST(VaryingSamplesTest, NeverReadsPastTheBytes)
{
    auto d = ThreeSamples();
    d.resize(d.size() - 1); // last sample one byte short
    std::vector<uint32_t> sizes, offsets;
    // The third sample claims 128 bytes with only 127 left, so the split fails with 3 and keeps
    // the two whole samples.
    EXPECT_EQ(DM::SplitVaryingSamples(d.data(), d.size(), 3, sizes, offsets), 3u);
    EXPECT_EQ(sizes.size(), 2u);
    EXPECT_EQ(DM::CountVaryingSamples(d.data(), d.size(), 3), 2);
    // More samples asked for than the block holds.
    EXPECT_EQ(DM::SplitVaryingSamples(d.data(), 2, 5, sizes, offsets), 3u);
    EXPECT_EQ(sizes, (std::vector<uint32_t>{0}));
}

TEST(VaryingSamplesTest, EmptyInput)
{
    std::vector<uint32_t> sizes{1}, offsets{1};
    // No bytes with one sample wanted gives 11 and clears the vectors; asking for no samples
    // succeeds.
    EXPECT_EQ(DM::SplitVaryingSamples(nullptr, 0, 1, sizes, offsets), 11u);
    EXPECT_TRUE(sizes.empty());
    EXPECT_EQ(DM::SplitVaryingSamples(nullptr, 0, 0, sizes, offsets), 0u);
}

} // namespace
