/*
 * Checks the unsigned LEB128 codec on boundary values by encoding, sizing and decoding each one,
 * and checks that refused input leaves the decoder's output untouched.
 */
#include "dm/Leb128.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Leb128Case {
    uint32_t value;
    std::vector<uint8_t> bytes;
};

TEST(Leb128Test, EncodesAndDecodesTable)
{
    // Each byte holds seven bits, with 0x80 meaning more follow: 128 is 0x80 then 0x01. 0xFFFFFFFF
    // needs five bytes, the last holding only its top four bits.
    const Leb128Case cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x80, 0x01}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x80, 0x80, 0x01}},
        {0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
    };
    for (const auto& c : cases) {
        uint8_t out[DM::MaxLeb128Size] = {};
        const size_t n = DM::EncodeLeb128(c.value, out);
        EXPECT_EQ(std::vector<uint8_t>(out, out + n), c.bytes) << c.value;
        EXPECT_EQ(DM::Leb128Size(c.value), c.bytes.size()) << c.value;
        // The value starts at 1, so decoding 0 must really write the result.
        uint32_t back = 1;
        EXPECT_EQ(DM::DecodeLeb128(c.bytes.data(), c.bytes.size(), back), c.bytes.size()) << c.value;
        EXPECT_EQ(back, c.value);
    }
}

TEST(Leb128Test, RefusesCutOffAndOversizedNumbers)
{
    uint32_t v = 7;
    const uint8_t cut[] = {0x80, 0x80};
    EXPECT_EQ(DM::DecodeLeb128(cut, sizeof cut, v), 0u);
    // A fifth byte above 0x0F would carry bits past 32. Six bytes are refused even though they
    // spell 0.
    const uint8_t tooBig[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x10};
    EXPECT_EQ(DM::DecodeLeb128(tooBig, sizeof tooBig, v), 0u);
    const uint8_t sixBytes[] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x00};
    EXPECT_EQ(DM::DecodeLeb128(sixBytes, sizeof sixBytes, v), 0u);
    EXPECT_EQ(DM::DecodeLeb128(cut, 0, v), 0u);
    EXPECT_EQ(v, 7u);
}

} // namespace
