/*
 * Checks the decoders that CreateDataConverter builds from a CN block and an optional CC block:
 * the signal type and sample size it picks, the bytes its valueDecoder writes, the mask flag it
 * sets for companions, the nanosecond times its timeDecoder returns, and the channels for which it
 * returns no converter at all. BlockOf and Decoder build the blocks in memory with the writer's
 * MakeBlock and CnData, and Decode runs the value decoder into a guarded buffer. The last test
 * compares every integer and float layout against ReferenceField, a bit-by-bit extractor.
 */
#include "Mdf4Writer.h"

#include "exchange/mdfimport/SDataConverter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <random>

namespace {

using namespace mdf4_test;
using MDF4::CMdf4Block;
using MDF4::SDataConverter;
namespace ST = MDF4::SignalType;

// Copies the complete block bytes, header included, into a CMdf4Block sized to fit; the block has
// no links.
CMdf4Block BlockOf(const char* type, const Bytes& data)
{
    const Bytes bytes = MakeBlock(type, {}, data);
    CMdf4Block block;
    block.Resize(bytes.size());
    std::memcpy(block.GetData(), bytes.data(), bytes.size());
    return block;
}

// Brace lists fill these in declaration order, so {0, 0, 7, 1, 3} means bit offset 7, one bit,
// byte offset 3: bit count comes before byte offset here, the reverse of CnData's parameters.
struct Channel {
    std::uint8_t channelType;
    std::uint8_t dataType;
    std::uint8_t bitOffset;
    std::uint32_t bitCount;
    std::uint32_t byteOffset = 0;
};

// A converter with its CN and CC blocks, which the decoders read in place.
struct Decoder {
    // cc is created before the converter so CreateDataConverter sees it, and entry.conversion
    // points into cc's data, so the Decoder must outlive any use of entry.
    Decoder(const Channel& c, std::optional<Bytes> conversion)
        : cn(BlockOf("CN", CnData(c.channelType, c.dataType, c.bitOffset, c.byteOffset, c.bitCount)))
    {
        if (conversion)
            cc = std::make_unique<CMdf4Block>(BlockOf("CC", *conversion));
        converter = MDF4::CreateDataConverter(cn, cc.get());
        entry.byteOffset = c.byteOffset;
        entry.bitOffset = c.bitOffset;
        entry.bitCount = c.bitCount;
        entry.conversion = cc ? MDF4::GetBlockData(*cc) : nullptr;
    }
    CMdf4Block cn;
    std::unique_ptr<CMdf4Block> cc;
    std::unique_ptr<SDataConverter> converter;
    MDF4::CDecodeEntry entry;
};

Bytes DoubleBytes(double v)
{
    Bytes b;
    PutDouble(b, v);
    return b;
}

Bytes FloatBytes(float v)
{
    Bytes b;
    PutU32(b, std::bit_cast<std::uint32_t>(v));
    return b;
}

std::optional<Bytes> Linear(double p1, double p2) { return CcData(1, {p1, p2}); }

// The sample the value decoder writes, with a guard byte that must stay.
Bytes Decode(Decoder& d, const std::uint8_t* record, std::uint64_t index)
{
    // The buffer holds sampleSize bytes plus the guard, all 0xA5, so bytes the decoder leaves
    // unwritten also show up as 0xA5 in the result.
    const auto size = static_cast<std::size_t>(d.converter->sampleSize);
    Bytes out(size + 1, 0xA5);
    d.converter->valueDecoder(record, d.entry, index, out.data());
    EXPECT_EQ(out.back(), 0xA5) << "wrote past its sample";
    out.pop_back();
    return out;
}

struct ValueCase {
    const char* name;
    Channel channel;
    std::optional<Bytes> conversion;
    Bytes record;
    std::int32_t type;
    std::int32_t size;
    Bytes sample;
};

TEST(RecordDecoders, ValueCases)
{
    // Worked: "12-bit unsigned at bit 4" reads 0xFA50, drops 4 bits and keeps 0xFA5, stored
    // little-endian as A5 0F; "3-bit signed at bit 6" takes bits 6 to 8 of 0x01C0, binary 111,
    // which sign-extends to -1; the rational case gives 1·3²/(1·3 + 1) = 9/4.
    const std::vector<ValueCase> cases = {
        {"1 bit at bit 7 of byte 3, set", {0, 0, 7, 1, 3}, {}, {0, 0, 0, 0x80}, ST::Bool, 1, {1}},
        {"1 bit at bit 7 of byte 3, clear", {0, 0, 7, 1, 3}, {}, {0xFF, 0xFF, 0xFF, 0x7F}, ST::Bool, 1, {0}},
        {"12-bit signed all ones", {0, 2, 0, 12}, {}, {0xFF, 0x0F}, ST::Int, 2, {0xFF, 0xFF}},
        {"12-bit signed all ones, linear 0.5", {0, 2, 0, 12}, Linear(0, 0.5), {0xFF, 0x0F}, ST::Double, 8,
         DoubleBytes(-0.5)},
        {"12-bit unsigned at bit 4", {0, 0, 4, 12}, {}, {0x50, 0xFA}, ST::Word, 2, {0xA5, 0x0F}},
        {"16-bit big-endian unsigned", {0, 1, 0, 16}, {}, {0x12, 0x34}, ST::Word, 2, {0x34, 0x12}},
        {"signed byte", {0, 2, 0, 8, 1}, {}, {0, 0x80}, ST::SignedByte, 1, {0x80}},
        {"3-bit signed at bit 6 crossing bytes", {0, 2, 6, 3}, {}, {0xC0, 0x01}, ST::SignedByte, 1, {0xFF}},
        {"24-bit big-endian signed", {0, 3, 0, 24}, {}, {0xFF, 0xFF, 0xFE}, ST::DInt, 4, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"40-bit unsigned", {0, 0, 0, 40}, {}, {1, 2, 3, 4, 5}, ST::QWord, 8, {1, 2, 3, 4, 5, 0, 0, 0}},
        {"64-bit unsigned top bit, linear", {0, 0, 0, 64}, Linear(0, 1), {0, 0, 0, 0, 0, 0, 0, 0x80}, ST::Double, 8,
         DoubleBytes(9223372036854775808.0)},
        {"64-bit signed, linear", {0, 2, 0, 64}, Linear(1, 1), Bytes(8, 0xFF), ST::Double, 8, DoubleBytes(0)},
        {"float32", {0, 4, 0, 32}, {}, FloatBytes(1.5f), ST::Real, 4, FloatBytes(1.5f)},
        {"float32 at bit offset 4", {0, 4, 4, 32}, {}, {0x00, 0x00, 0x00, 0xFC, 0x03}, ST::Real, 4, FloatBytes(1.5f)},
        {"float32 big-endian", {0, 5, 0, 32}, {}, {0x3F, 0xC0, 0, 0}, ST::Real, 4, FloatBytes(1.5f)},
        {"float64 big-endian, linear", {0, 5, 0, 64}, Linear(1, 2), {0x3F, 0xF8, 0, 0, 0, 0, 0, 0}, ST::Double, 8,
         DoubleBytes(4)},
        {"rational", {0, 0, 0, 8}, CcData(2, {1, 0, 0, 0, 1, 1}), {3}, ST::Double, 8, DoubleBytes(9.0 / 4)},
        {"one-to-one conversion block", {0, 0, 0, 8}, CcData(0, {}), {7}, ST::Byte, 1, {7}},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        Decoder d(c.channel, c.conversion);
        ASSERT_NE(d.converter, nullptr);
        EXPECT_EQ(d.converter->dataType, c.type);
        EXPECT_EQ(d.converter->sampleSize, c.size);
        Bytes record = c.record;
        // Every record is padded with zeros to 16 bytes, so short test records such as {3} still
        // leave room beyond the field.
        record.resize(16, 0);
        EXPECT_EQ(Decode(d, record.data(), 0), c.sample);
    }
}

TEST(RecordDecoders, VirtualChannelsAppendTheRecordIndex)
{
    // Channel type 6 takes its value from the record index, not the record, so nullptr is passed
    // as the record; with Linear(10, 2), index 2 gives 10 + 2·2 = 14.
    Decoder plain({6, 0, 0, 0}, {});
    Decoder linear({6, 0, 0, 0}, Linear(10, 2));
    for (Decoder* d : {&plain, &linear}) {
        ASSERT_NE(d->converter, nullptr);
        EXPECT_EQ(d->converter->dataType, ST::Double);
    }
    EXPECT_EQ(Decode(linear, nullptr, 2), DoubleBytes(14));
    EXPECT_EQ(Decode(plain, nullptr, 2), DoubleBytes(2));
    EXPECT_EQ(Decode(plain, nullptr, 0), DoubleBytes(0));
}

TEST(RecordDecoders, CompanionsSetTheMaskFlag)
{
    struct Case {
        const char* name;
        Channel channel;
        std::optional<Bytes> conversion;
        Bytes record;
        std::uint8_t mask;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"zero", {0, 0, 0, 8}, {}, {0}, 0},
        {"bit set", {0, 0, 3, 1}, {}, {0x08}, 1},
        {"other bits only", {0, 0, 3, 1}, {}, {0xF7}, 0},
        {"NaN float", {0, 4, 0, 64}, {}, DoubleBytes(nan), 1},
        {"negative zero float", {0, 4, 0, 64}, {}, DoubleBytes(-0.0), 0},
        {"converted to zero", {0, 0, 0, 8}, Linear(-5, 1), {5}, 0},
        {"converted to NaN", {0, 0, 0, 8}, Linear(nan, 1), {0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoder d(c.channel, c.conversion);
        ASSERT_NE(d.converter, nullptr);
        // Starting at 7 shows the flag was overwritten with 0 or 1: a nonzero or NaN value gives
        // 1, while zero and -0.0 give 0. The conversion is applied first, so raw 5 with Linear(-5,
        // 1) gives 0. No sample buffer is passed; only the flag is checked.
        d.entry.maskFlag = 7;
        d.converter->valueDecoder(c.record.data(), d.entry, 0, nullptr);
        EXPECT_EQ(d.entry.maskFlag, c.mask);
    }
}

TEST(RecordDecoders, TimeCases)
{
    struct Case {
        const char* name;
        Channel channel;
        std::optional<Bytes> conversion;
        Bytes record;
        std::uint64_t index;
        std::int64_t time;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Times come back in nanoseconds, and -1 marks a time that is negative, not finite or too
    // large. 4611686018 s is the last whole second whose nanoseconds stay below 2^62; the raw
    // 0x0112E0BE82 is exactly that, and one more gives -1. Linear(0.5, 0.01) at index 250 gives
    // 0.5 + 2.5 = 3 s, and the pole case divides 0 by 0 at raw 0.
    const std::vector<Case> cases = {
        {"u8 one to one", {2, 0, 0, 8}, {}, {200}, 0, 200000000000},
        {"u32 max", {2, 0, 0, 32}, {}, {0xFF, 0xFF, 0xFF, 0xFF}, 0, 4294967295000000000},
        {"u64 at the limit", {2, 0, 0, 64}, {}, {0x82, 0xBE, 0xE0, 0x12, 1, 0, 0, 0}, 0, 4611686018000000000},
        {"u64 just past the limit", {2, 0, 0, 64}, {}, {0x83, 0xBE, 0xE0, 0x12, 1, 0, 0, 0}, 0, -1},
        // Mended: the product wrapped into range.
        {"u64 whose product wraps", {2, 0, 0, 64}, {}, {0, 0, 0x40, 0x0B, 0x6E, 0x77, 0x9C, 0x45}, 0, -1},
        {"signed negative", {2, 2, 0, 16}, {}, {0xFF, 0xFF}, 0, -1},
        {"signed positive", {2, 2, 0, 16}, {}, {3, 0}, 0, 3000000000},
        {"12-bit big-endian field", {2, 1, 2, 12}, {}, {0x00, 0x14}, 0, 5000000000},
        // Mended: the offset is added in seconds, before scaling.
        {"linear offset in seconds", {2, 0, 0, 16}, Linear(5, 0.001), {0xD0, 0x07}, 0, 7000000000},
        {"linear to a negative time", {2, 0, 0, 8}, Linear(-1, 0.001), {2}, 0, -1},
        {"linear of a negative raw", {2, 2, 0, 8}, Linear(1, 1), {0xFF}, 0, 0},
        {"linear past 2^62", {2, 0, 0, 32}, Linear(5e9, 1), {0}, 0, -1},
        {"rational identity", {2, 0, 0, 8}, CcData(2, {0, 1, 0, 0, 0, 1}), {2}, 0, 2000000000},
        {"rational of a pole", {2, 0, 0, 8}, CcData(2, {0, 1, 0, 0, 1, 0}), {0}, 0, -1},
        {"float seconds rounded", {2, 4, 0, 64}, {}, DoubleBytes(0.001), 0, 1000000},
        {"float32 seconds", {2, 4, 0, 32}, {}, FloatBytes(2.5f), 0, 2500000000},
        {"float negative", {2, 4, 0, 64}, {}, DoubleBytes(-0.5), 0, -1},
        {"float infinite", {2, 4, 0, 64}, {}, DoubleBytes(inf), 0, -1},
        {"float NaN", {2, 4, 0, 64}, {}, DoubleBytes(std::nan("")), 0, -1},
        {"float linear", {2, 4, 0, 64}, Linear(1, 2), DoubleBytes(1.25), 0, 3500000000},
        {"virtual master", {3, 0, 0, 0}, {}, {}, 3, 3000000000},
        {"virtual master past the limit", {3, 0, 0, 0}, {}, {}, 4611686019, -1},
        {"virtual master linear", {3, 0, 0, 0}, Linear(0.5, 0.01), {}, 250, 3000000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoder d(c.channel, c.conversion);
        ASSERT_NE(d.converter, nullptr);
        Bytes record = c.record;
        record.resize(16, 0);
        EXPECT_EQ(d.converter->timeDecoder(record.data(), d.entry, c.index), c.time);
    }
}

TEST(RecordDecoders, ChannelsWithoutDecoder)
{
    struct Case {
        const char* name;
        Channel channel;
        std::optional<Bytes> conversion;
    };
    // CcData writes 24 bytes before its values (type, padding, count and two zero doubles), so
    // cutting to 32 keeps only P1 while the count still says two.
    Bytes shortValues = CcData(1, {0, 1});
    shortValues.resize(24 + 8);
    const Case cases[] = {
        {"16-bit float", {0, 4, 0, 16}, {}},
        {"40-bit float", {0, 5, 0, 40}, {}},
        {"65 bits", {0, 0, 0, 65}, {}},
        {"0 bits", {0, 0, 0, 0}, {}},
        {"string", {0, 6, 0, 64}, {}},
        {"byte array", {0, 10, 0, 64}, {}},
        {"table conversion", {0, 0, 0, 8}, CcData(3, {1, 2})},
        {"virtual with table conversion", {6, 0, 0, 0}, CcData(4, {})},
        // Mended: values were read past the CC block.
        {"linear values past the block", {0, 0, 0, 8}, shortValues},
        {"linear with one value", {0, 0, 0, 8}, CcData(1, {2})},
        {"rational with five values", {0, 0, 0, 8}, CcData(2, {1, 2, 3, 4, 5})},
        {"CC without values section", {0, 0, 0, 8}, Bytes{1, 0, 0, 0}},
        // Mended: fields beyond the 64-bit container.
        {"bit offset 8", {0, 0, 8, 8}, {}},
        {"bit offset 1 with 64 bits", {0, 0, 1, 64}, {}},
        {"big-endian float64 at bit offset 1", {0, 5, 1, 64}, {}},
    };
    for (const Case& c : cases) {
        Decoder d(c.channel, c.conversion);
        EXPECT_EQ(d.converter, nullptr) << c.name;
    }
    // A CN whose data section has only 11 bytes also gets no converter.
    CMdf4Block shortCn = BlockOf("CN", Bytes(11, 0));
    EXPECT_EQ(MDF4::CreateDataConverter(shortCn, nullptr), nullptr);
}

// The field bit by bit, as the format defines it.
std::uint64_t ReferenceField(const std::uint8_t* record, unsigned bitOffset, unsigned bitCount, bool bigEndian,
                             bool isSigned)
{
    // n is the number of bytes the field touches: bit offset 6 with 3 bits gives (6 + 3 + 7) / 8 =
    // 2. Big-endian bytes are reversed first, so bits are always counted from the least
    // significant end.
    const unsigned n = (bitOffset + bitCount + 7) / 8;
    std::uint8_t bytes[8] = {};
    for (unsigned i = 0; i < n; ++i)
        bytes[i] = record[bigEndian ? n - 1 - i : i];
    std::uint64_t value = 0;
    for (unsigned i = 0; i < bitCount; ++i) {
        const unsigned bit = bitOffset + i;
        value |= static_cast<std::uint64_t>((bytes[bit / 8] >> (bit % 8)) & 1) << i;
    }
    // When the field's top bit is set, every bit above the field is filled; a 64-bit field already
    // fills the word, and the check also avoids a shift by 64.
    if (isSigned && bitCount < 64 && (value >> (bitCount - 1)) & 1)
        value |= ~0ull << bitCount;
    return value;
}

Bytes LittleEndian(std::uint64_t value, int size)
{
    Bytes b;
    for (int i = 0; i < size; ++i)
        b.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return b;
}

TEST(RecordDecoders, EveryIntegerAndFloatMemberMatchesAReferenceExtractor)
{
    // A fixed seed makes every failing case repeatable from its trace message.
    std::mt19937_64 random(20261212);
    constexpr int kRecords = 6;
    constexpr std::uint32_t kByteOffset = 3;
    const double p1 = 0.25, p2 = -1.5;
    // Data types 0 to 5: odd ones are big-endian, 2 and 3 are signed integers, and 4 and 5 are
    // floats, tried only at 32 and 64 bits. Bit offsets stop where the field would leave 64 bits,
    // the layouts ChannelsWithoutDecoder expects to be refused.
    for (std::uint8_t dataType = 0; dataType <= 5; ++dataType) {
        const bool bigEndian = dataType % 2 == 1;
        const bool isSigned = dataType == 2 || dataType == 3;
        const bool isFloat = dataType >= 4;
        for (std::uint32_t bitCount = 1; bitCount <= 64; ++bitCount) {
            if (isFloat && bitCount != 32 && bitCount != 64)
                continue;
            for (std::uint8_t bitOffset = 0; bitOffset <= 7 && bitOffset + bitCount <= 64; ++bitOffset) {
                SCOPED_TRACE(testing::Message() << "type " << int(dataType) << " bits " << bitCount << " offset "
                                                << int(bitOffset));
                const Channel channel{0, dataType, bitOffset, bitCount, kByteOffset};
                Decoder plain(channel, {});
                Decoder linear(channel, Linear(p1, p2));
                ASSERT_NE(plain.converter, nullptr);
                ASSERT_NE(linear.converter, nullptr);
                // Fields start at byte 3 and span at most 8 bytes, so they end by byte 11 of the
                // 16-byte record.
                for (int r = 0; r < kRecords; ++r) {
                    Bytes record(16);
                    std::uint64_t field = 0;
                    // NaN payloads need not survive arithmetic, so floats stay numbers.
                    do {
                        for (auto& b : record)
                            b = static_cast<std::uint8_t>(random());
                        field = ReferenceField(record.data() + kByteOffset, bitOffset, bitCount, bigEndian, isSigned);
                    } while (isFloat && (bitCount == 32 ? std::isnan(std::bit_cast<float>(static_cast<std::uint32_t>(field)))
                                                        : std::isnan(std::bit_cast<double>(field))));
                    double x;
                    Bytes sample;
                    if (isFloat && bitCount == 32) {
                        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(field));
                        x = f;
                        sample = LittleEndian(field, 4);
                    } else if (isFloat) {
                        x = std::bit_cast<double>(field);
                        sample = LittleEndian(field, 8);
                    } else {
                        x = isSigned ? static_cast<double>(static_cast<std::int64_t>(field))
                                     : static_cast<double>(field);
                        // Integer samples are the reference value cut to the converter's
                        // sampleSize, so a sign-extended 12-bit -1 compares as FF FF.
                        sample = LittleEndian(field, plain.converter->sampleSize);
                    }
                    ASSERT_EQ(Decode(plain, record.data(), 0), sample);
                    // With a linear conversion the sample is always a double, p1 + p2·x, whatever
                    // the raw type.
                    ASSERT_EQ(Decode(linear, record.data(), 0), DoubleBytes(x * p2 + p1));
                }
            }
        }
    }
}

} // namespace
