#pragma once

#include <cstddef>
#include <cstdint>

// Unsigned LEB128 lengths of varying-size samples: 7 bits per byte, least
// significant group first, bit 7 set on every byte but the last.
namespace DM {

constexpr size_t MaxLeb128Size = 5;

// Writes value into out (room for MaxLeb128Size bytes); answers the byte count.
size_t EncodeLeb128(uint32_t value, uint8_t* out);

// Number of bytes EncodeLeb128 writes for value.
size_t Leb128Size(uint32_t value);

// Reads one length from at most available bytes. Answers the bytes consumed,
// or 0 when the number is cut off or does not fit in 32 bits.
size_t DecodeLeb128(const uint8_t* p, size_t available, uint32_t& value);

} // namespace DM
