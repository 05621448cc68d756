#pragma once
// What the record decoders read of a channel entry: where the field sits in
// the record and its conversion; a ".$MASK" companion, which has no signal,
// keeps its flag here.

#include <cstdint>

namespace MDF4 {

struct CDecodeEntry {
    // Byte offset from the record's start, bit offset 0..7 and bit count
    // 1..64 with bit offset + bit count <= 64, as CreateDataConverter checked.
    // Whoever fills the entry makes sure the field's bytes lie inside the
    // record: the decoders read them without a check of their own.
    std::uint32_t byteOffset = 0;
    std::uint8_t bitOffset = 0;
    std::uint32_t bitCount = 0;
    // The CC block's data section, read in place; null without conversion.
    const std::uint8_t* conversion = nullptr;
    // Set by a companion's decoder: its value in the current record was not 0.
    std::uint8_t maskFlag = 0;
};

} // namespace MDF4
