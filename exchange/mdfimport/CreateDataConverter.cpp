/*
 * Picks the record decoder for an MDF4 channel from its CN block and its optional CC block, or
 * answers null when the channel cannot be decoded. ReadConversion maps the CC block to no
 * conversion, linear or rational. The CN block's data type gives the byte order, the signedness
 * and whether the value is a float, and its bit offset and count give the layout. Each combination
 * is a separate template instance: Make pairs a value decoder and a time decoder over one
 * extractor, and any conversion turns the signal into an 8-byte double.
 */
#include "exchange/mdfimport/RecordDecoders.h"
#include "exchange/mdfimport/SDataConverter.h"

namespace MDF4 {

namespace {

using namespace decoders;

constexpr std::uint64_t kCnFieldsRead = 12;  // channel type .. bit count
constexpr std::uint64_t kCcValuesStart = 24; // cc_val after type, flags, counts and range

// What the chooser knows of a channel.
struct Layout {
    unsigned bitOffset;
    unsigned bitCount;
    bool aligned; // whole 8/16/32/64 bits at bit offset 0
    bool wide;    // a bit field that needs the 64-bit container
};

template <typename Extractor, Conversion C, typename Sample>
std::unique_ptr<SDataConverter> Make(std::int32_t oneToOneType)
{
    // With a conversion the stored type is Double and the sample size 8, whatever the raw width;
    // without one, the raw type and sizeof(Sample) are kept.
    const bool converted = C != Conversion::None;
    return std::make_unique<SDataConverter>(SDataConverter{
        converted ? SignalType::Double : oneToOneType,
        converted ? 8 : static_cast<std::int32_t>(sizeof(Sample)),
        &DecodeValue<Extractor, C, std::conditional_t<C == Conversion::None, Sample, double>>,
        &DecodeTime<Extractor, C>});
}

template <bool BE, bool Signed, Conversion C, typename Sample>
std::unique_ptr<SDataConverter> MakeInteger(const Layout& l, std::int32_t oneToOneType)
{
    using T = std::conditional_t<Signed, std::make_signed_t<Sample>, Sample>;
    // A field that fills its whole container at bit offset 0 is read directly. Any other field is
    // shifted out of a 32-bit container, or out of a 64-bit one when offset plus count passes 32:
    // 12 bits at offset 4 use 32 bits, while 30 bits at offset 4 (34 > 32) need 64.
    if (l.aligned && l.bitCount == 8 * sizeof(Sample))
        return Make<Aligned<BE, T>, C, T>(oneToOneType);
    if (l.wide)
        return Make<Field<BE, Signed, std::uint64_t>, C, T>(oneToOneType);
    return Make<Field<BE, Signed, std::uint32_t>, C, T>(oneToOneType);
}

template <bool BE, Conversion C>
std::unique_ptr<SDataConverter> Choose(bool isSigned, bool isFloat, const Layout& l)
{
    if (isFloat) {
        // Floats of any width but 32 or 64 bits yield no decoder.
        if (l.bitCount == 32)
            return l.bitOffset == 0 ? Make<Aligned<BE, float>, C, float>(SignalType::Real)
                                    : Make<FloatField<BE, float>, C, float>(SignalType::Real);
        // CreateDataConverter keeps offset plus count at 64 or less, so a 64-bit float always
        // starts at offset 0.
        if (l.bitCount == 64) {
            if constexpr (BE)
                return Make<FloatField<true, double>, C, double>(SignalType::Double);
            else
                return Make<Aligned<false, double>, C, double>(SignalType::Double);
        }
        return nullptr;
    }
    // Integers take the smallest container that holds bitCount: a signed 12-bit field becomes Int
    // over uint16_t, and a single unsigned bit becomes Bool.
    const unsigned n = l.bitCount;
    if (isSigned) {
        if (n <= 8)
            return MakeInteger<BE, true, C, std::uint8_t>(l, SignalType::SignedByte);
        if (n <= 16)
            return MakeInteger<BE, true, C, std::uint16_t>(l, SignalType::Int);
        if (n <= 32)
            return MakeInteger<BE, true, C, std::uint32_t>(l, SignalType::DInt);
        return MakeInteger<BE, true, C, std::uint64_t>(l, SignalType::QInt);
    }
    if (n == 1)
        return MakeInteger<BE, false, C, std::uint8_t>(l, SignalType::Bool);
    if (n <= 8)
        return MakeInteger<BE, false, C, std::uint8_t>(l, SignalType::Byte);
    if (n <= 16)
        return MakeInteger<BE, false, C, std::uint16_t>(l, SignalType::Word);
    if (n <= 32)
        return MakeInteger<BE, false, C, std::uint32_t>(l, SignalType::DWord);
    return MakeInteger<BE, false, C, std::uint64_t>(l, SignalType::QWord);
}

template <bool BE>
std::unique_ptr<SDataConverter> ChooseByConversion(Conversion c, bool isSigned, bool isFloat, const Layout& l)
{
    // The conversion is a template parameter of the decoders, so each case instantiates its own
    // set; any other value builds the unconverted ones.
    switch (c) {
    case Conversion::Linear:
        return Choose<BE, Conversion::Linear>(isSigned, isFloat, l);
    case Conversion::Rational:
        return Choose<BE, Conversion::Rational>(isSigned, isFloat, l);
    default:
        return Choose<BE, Conversion::None>(isSigned, isFloat, l);
    }
}

// The conversion of the CC block, or false when it is of another type or its
// values do not lie inside the block.
bool ReadConversion(const CMdf4Block* cc, Conversion& conversion)
{
    conversion = Conversion::None;
    // A channel without a CC block has no conversion and is accepted.
    if (!cc)
        return true;
    const std::uint8_t* data = GetBlockData(*cc);
    const std::uint64_t size = GetBlockDataSize(*cc);
    if (!data || size < kCcValuesStart)
        return false;
    const std::uint8_t type = data[0];
    // The value count sits at byte 6, and its values, 8 bytes each, start at kCcValuesStart and
    // must lie inside the block: 2 values need at least 24 + 16 = 40 bytes.
    const std::uint16_t valueCount = ReadU16(data + 6);
    if (size - kCcValuesStart < 8ull * valueCount)
        return false;
    // Linear needs two values and rational six; any other conversion type refuses the channel, so
    // nothing is imported unconverted.
    switch (type) {
    case 0:
        return true;
    case 1:
        conversion = Conversion::Linear;
        return valueCount >= 2;
    case 2:
        conversion = Conversion::Rational;
        return valueCount >= 6;
    default:
        return false;
    }
}

} // namespace

std::unique_ptr<SDataConverter> CreateDataConverter(const CMdf4Block& cn, const CMdf4Block* cc)
{
    const std::uint8_t* data = GetBlockData(cn);
    if (!data || GetBlockDataSize(cn) < kCnFieldsRead)
        return nullptr;
    Conversion conversion;
    if (!ReadConversion(cc, conversion))
        return nullptr;

    // These two channel types take their value from the record index, not from record bytes, so
    // the layout checks below do not apply to them.
    const std::uint8_t channelType = data[0];
    if (channelType == 3 || channelType == 6) {
        switch (conversion) {
        case Conversion::Linear:
            return Make<RecordIndex, Conversion::Linear, double>(SignalType::Double);
        case Conversion::Rational:
            return Make<RecordIndex, Conversion::Rational, double>(SignalType::Double);
        default:
            // Index values are appended as doubles even without conversion.
            return Make<RecordIndex, Conversion::None, double>(SignalType::Double);
        }
    }

    const std::uint8_t dataType = data[2];
    const Layout layout{data[3], ReadU32(data + 8), false, false};
    // Data types above 5, bit offsets beyond a byte, fields of zero or more than 64 bits, and
    // fields reaching past bit 64 yield no decoder.
    if (dataType > 5 || layout.bitOffset > 7 || layout.bitCount == 0 || layout.bitCount > 64
        || layout.bitOffset + layout.bitCount > 64)
        return nullptr;
    const unsigned n = layout.bitCount;
    const Layout chosen{layout.bitOffset, n,
                        layout.bitOffset == 0 && (n == 8 || n == 16 || n == 32 || n == 64),
                        layout.bitOffset + n > 32};
    // Odd data types are big endian, 2 and 3 are signed and 4 and 5 are floats, so 0 is an
    // unsigned little-endian integer.
    const bool bigEndian = dataType == 1 || dataType == 3 || dataType == 5;
    const bool isSigned = dataType == 2 || dataType == 3;
    const bool isFloat = dataType >= 4;
    return bigEndian ? ChooseByConversion<true>(conversion, isSigned, isFloat, chosen)
                     : ChooseByConversion<false>(conversion, isSigned, isFloat, chosen);
}

} // namespace MDF4
