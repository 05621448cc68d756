#pragma once
// The decoder family as templates: an extractor takes the raw value out of a
// record, a conversion turns it into the physical value, and the value and
// time decoders combine the two. Every member is one instantiation, picked
// once per channel by CreateDataConverter.

#include "exchange/mdfimport/CDecodeEntry.h"
#include "exchange/mdfimport/CMdf4Block.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace MDF4::decoders {

enum class Conversion { None, Linear, Rational };

// The n bytes of a field as a little-endian number of the container type;
// big-endian fields reverse their n bytes first.
template <bool BigEndian, typename Container>
inline Container LoadBytes(const std::uint8_t* p, unsigned n)
{
    std::uint8_t bytes[sizeof(Container)] = {};
    std::memcpy(bytes, p, n);
    if constexpr (BigEndian) {
        for (unsigned i = 0; i < n / 2; ++i)
            std::swap(bytes[i], bytes[n - 1 - i]);
    }
    Container value = 0;
    for (unsigned i = 0; i < n; ++i)
        value |= static_cast<Container>(bytes[i]) << (8 * i);
    return value;
}

// A bit field in a 32- or 64-bit container: shifted up to the top and back
// down, arithmetically for signed fields.
template <bool BigEndian, bool Signed, typename Container>
struct Field {
    using Raw = std::conditional_t<Signed, std::make_signed_t<Container>, Container>;
    static Raw Get(const std::uint8_t* record, const CDecodeEntry& e, std::uint64_t)
    {
        constexpr unsigned width = sizeof(Container) * 8;
        const unsigned n = (e.bitOffset + e.bitCount + 7) / 8;
        const Container c = LoadBytes<BigEndian, Container>(record + e.byteOffset, n);
        const Container up = static_cast<Container>(c << (width - e.bitOffset - e.bitCount));
        return static_cast<Raw>(static_cast<Raw>(up) >> (width - e.bitCount));
    }
};

// A whole 8-, 16-, 32- or 64-bit value at the byte offset.
template <bool BigEndian, typename T>
struct Aligned {
    using Raw = T;
    static Raw Get(const std::uint8_t* record, const CDecodeEntry& e, std::uint64_t)
    {
        using Bits = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                     std::conditional_t<sizeof(T) == 2, std::uint16_t,
                     std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
        return std::bit_cast<T>(LoadBytes<BigEndian, Bits>(record + e.byteOffset, sizeof(T)));
    }
};

// A float read as an unsigned field (in a 64-bit container, as a bit offset
// may push it past 32 bits), its bits taken as IEEE.
template <bool BigEndian, typename Float>
struct FloatField {
    using Raw = Float;
    using Bits = std::conditional_t<sizeof(Float) == 4, std::uint32_t, std::uint64_t>;
    static Raw Get(const std::uint8_t* record, const CDecodeEntry& e, std::uint64_t index)
    {
        return std::bit_cast<Float>(static_cast<Bits>(Field<BigEndian, false, std::uint64_t>::Get(record, e, index)));
    }
};

// Virtual channels: the record index is the raw value.
struct RecordIndex {
    using Raw = std::uint64_t;
    static Raw Get(const std::uint8_t*, const CDecodeEntry&, std::uint64_t index) { return index; }
};

template <typename Raw>
inline bool IsSet(Raw value)
{
    // NaN is not 0 and counts as set.
    return !(value == 0);
}

inline double Parameter(const CDecodeEntry& e, unsigned index)
{
    return ReadDouble(e.conversion + 24 + 8 * index);
}

template <Conversion C>
inline double Convert(double x, const CDecodeEntry& e)
{
    if constexpr (C == Conversion::Linear)
        return x * Parameter(e, 1) + Parameter(e, 0);
    else if constexpr (C == Conversion::Rational)
        return (Parameter(e, 0) * x * x + Parameter(e, 1) * x + Parameter(e, 2))
               / (Parameter(e, 3) * x * x + Parameter(e, 4) * x + Parameter(e, 5));
    else
        return x;
}

inline constexpr std::int64_t kMaxTime = std::int64_t{1} << 62;

// Physical seconds as nanoseconds, -1 when not finite or outside [0, 2^62].
inline std::int64_t SecondsToTime(double seconds)
{
    const double ns = seconds * 1e9;
    if (!std::isfinite(ns) || ns < 0 || ns > static_cast<double>(kMaxTime))
        return -1;
    const std::int64_t time = std::llround(ns);
    return time > kMaxTime ? -1 : time;
}

// Integer seconds as nanoseconds, exact: the raw value is checked before it
// is multiplied, so nothing wraps.
template <typename Integer>
inline std::int64_t IntegerSecondsToTime(Integer seconds)
{
    constexpr std::int64_t kNsPerSecond = 1000000000;
    if constexpr (std::is_signed_v<Integer>) {
        if (seconds < 0)
            return -1;
    }
    const auto value = static_cast<std::uint64_t>(seconds);
    if (value > static_cast<std::uint64_t>(kMaxTime / kNsPerSecond))
        return -1;
    return static_cast<std::int64_t>(value) * kNsPerSecond;
}

template <typename Extractor, Conversion C, typename Sample>
void DecodeValue(const std::uint8_t* record, CDecodeEntry& e, std::uint64_t index, std::uint8_t* out)
{
    const auto raw = Extractor::Get(record, e, index);
    if constexpr (C == Conversion::None) {
        if (!out) {
            e.maskFlag = IsSet(raw) ? 1 : 0;
            return;
        }
        const Sample sample = static_cast<Sample>(raw);
        std::memcpy(out, &sample, sizeof sample);
    } else {
        const double value = Convert<C>(static_cast<double>(raw), e);
        if (!out) {
            e.maskFlag = IsSet(value) ? 1 : 0;
            return;
        }
        std::memcpy(out, &value, sizeof value);
    }
}

template <typename Extractor, Conversion C>
std::int64_t DecodeTime(const std::uint8_t* record, const CDecodeEntry& e, std::uint64_t index)
{
    const auto raw = Extractor::Get(record, e, index);
    if constexpr (C == Conversion::None && std::is_integral_v<decltype(raw)>)
        return IntegerSecondsToTime(raw);
    else
        return SecondsToTime(Convert<C>(static_cast<double>(raw), e));
}

} // namespace MDF4::decoders
