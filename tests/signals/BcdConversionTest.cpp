#include "signals/plugins/BcdConversion.h"
#include "signals/plugins/BoolConversion.h"
#include "signals/plugins/NoopConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

template <class T>
double Decode(std::initializer_list<unsigned char> bytes)
{
    unsigned char buffer[sizeof(T)] = {};
    std::memcpy(buffer, bytes.begin(), sizeof(T));
    return plotting::BcdConversion<T>::ToDouble(reinterpret_cast<const T*>(buffer));
}

} // namespace

TEST(BcdConversion, DecodesPackedDigitsLeastSignificantByteFirst)
{
    EXPECT_EQ(Decode<std::uint16_t>({0x34, 0x12}), 1234.0);
    EXPECT_EQ(Decode<std::int16_t>({0x34, 0x12}), 234.0); // bits 4..6 of the top byte are ignored
    // In signed types the top bit of the last byte is the sign: 0x81 gives -134, while 0x73 stays
    // positive at 345.
    EXPECT_EQ(Decode<std::int16_t>({0x34, 0x81}), -134.0);
    EXPECT_EQ(Decode<std::int16_t>({0x45, 0x83}), -345.0);
    EXPECT_EQ(Decode<std::int16_t>({0x45, 0x73}), 345.0);
    EXPECT_EQ(Decode<std::int32_t>({0x78, 0x56, 0x34, 0x92}), -2345678.0);
    EXPECT_EQ(Decode<std::uint32_t>({0x99, 0x99, 0x99, 0x99}), 99999999.0);
    // A set sign over all-zero digits gives -0.0, which equals 0.0, so only signbit tells it
    // apart.
    const double negativeZero = Decode<std::int16_t>({0x00, 0x80});
    EXPECT_EQ(negativeZero, 0.0);
    EXPECT_TRUE(std::signbit(negativeZero));
}

TEST(BcdConversion, AnInvalidDigitMakesTheWholeValueNaN)
{
    // One nibble above 9, such as the A of 0x3A, makes the result NaN.
    EXPECT_TRUE(std::isnan(Decode<std::uint16_t>({0x3A, 0x12})));
    EXPECT_TRUE(std::isnan(Decode<std::int16_t>({0x34, 0x8A})));
    EXPECT_TRUE(std::isnan(Decode<std::uint32_t>({0x00, 0x00, 0xF0, 0x00})));
}

TEST(BcdConversion, ColumnOrderFollowsTheDecodedValue)
{
    using Bcd = plotting::BcdConversion<std::int16_t>;
    const std::int16_t minus1 = static_cast<std::int16_t>(0x8001);
    const std::int16_t minus999 = static_cast<std::int16_t>(0x8999);
    // Less compares decoded values: -999 sorts before -1, though its stored code 0x8999 lies above
    // 0x8001 as an int16.
    EXPECT_TRUE(Bcd::Less(minus999, minus1));
    EXPECT_TRUE(Bcd::Less(minus1, 5));
    EXPECT_EQ(Bcd::Raw(minus1), -32767); // tables see the stored code
}

TEST(ValueConversions, RawValuesForEnumerationTables)
{
    using F = plotting::NoopConversion<double>;
    EXPECT_EQ(F::Raw(-2.9), -2);
    // NaN, a double beyond the int64 range, and an unsigned code of 2^63 all give INT64_MIN as raw
    // code, while Value keeps 2^63 exactly.
    EXPECT_EQ(F::Raw(std::nan("")), INT64_MIN);
    EXPECT_EQ(F::Raw(1e19), INT64_MIN);
    EXPECT_EQ(plotting::NoopConversion<std::uint64_t>::Raw(0x8000000000000000ull), INT64_MIN);
    EXPECT_EQ(plotting::NoopConversion<std::uint64_t>::Value(0x8000000000000000ull), 9223372036854775808.0);
    EXPECT_EQ(plotting::NoopConversion<std::int8_t>::Raw(-3), -3);
    EXPECT_EQ(plotting::NoopConversion<std::uint8_t>::Raw(253), 253);
    const unsigned char two = 2;
    // A bool byte that holds 2 still reads as 1.0.
    EXPECT_EQ(plotting::BoolConversion<bool>::ToDouble(reinterpret_cast<const bool*>(&two)), 1.0);
}
