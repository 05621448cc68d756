#pragma once
// The decoder pair of one channel, chosen once from its CN and CC blocks so
// that the import loop makes one indirect call per channel and record.

#include "exchange/mdfimport/CDecodeEntry.h"
#include "exchange/mdfimport/CMdf4Block.h"

#include <cstdint>
#include <memory>

namespace MDF4 {

// Writes the record's value as a sample of the converter's type and size to
// out, or, without out, sets the entry's mask flag.
using ValueDecoder = void (*)(const std::uint8_t* record, CDecodeEntry& entry, std::uint64_t recordIndex,
                              std::uint8_t* out);
// The master value as nanoseconds, or -1 when not finite or outside [0, 2^62].
using TimeDecoder = std::int64_t (*)(const std::uint8_t* record, const CDecodeEntry& entry,
                                     std::uint64_t recordIndex);

struct SDataConverter {
    std::int32_t dataType;   // signal data type of the channel's stored signal
    std::int32_t sampleSize; // bytes per sample of that type
    ValueDecoder valueDecoder;
    TimeDecoder timeDecoder;
};

// Signal data types the decoders produce.
namespace SignalType {
inline constexpr std::int32_t Bool = 0;
inline constexpr std::int32_t Byte = 1;
inline constexpr std::int32_t Word = 3;
inline constexpr std::int32_t DWord = 5;
inline constexpr std::int32_t Int = 7;
inline constexpr std::int32_t DInt = 9;
inline constexpr std::int32_t Real = 10;
inline constexpr std::int32_t Double = 13;
inline constexpr std::int32_t QWord = 14;
inline constexpr std::int32_t QInt = 15;
inline constexpr std::int32_t SignedByte = 16;
} // namespace SignalType

// None when the channel cannot be decoded: data types above 5, conversions
// above 2, floats other than 32 or 64 bits, bit offsets above 7, fields that
// do not fit 64 bits, a CN or CC block too short for what is read of it.
std::unique_ptr<SDataConverter> CreateDataConverter(const CMdf4Block& cn, const CMdf4Block* cc);

} // namespace MDF4
