/*
 * Encodes and decodes the unsigned LEB128 lengths; Leb128Size repeats the encoder's loop so
 * callers can size a buffer before writing.
 */
#include "dm/Leb128.h"

namespace DM {

size_t EncodeLeb128(uint32_t value, uint8_t* out)
{
    size_t n = 0;
    while (value >= 0x80) {
        // The cast keeps the low 7 bits with the continuation bit set; 300 writes 0xAC, then 0x02.
        out[n++] = static_cast<uint8_t>(value | 0x80);
        value >>= 7;
    }
    out[n++] = static_cast<uint8_t>(value);
    return n;
}

size_t Leb128Size(uint32_t value)
{
    size_t n = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++n;
    }
    return n;
}

size_t DecodeLeb128(const uint8_t* p, size_t available, uint32_t& value)
{
    uint32_t result = 0;
    for (size_t i = 0; i < available && i < MaxLeb128Size; ++i) {
        const uint8_t byte = p[i];
        // The fifth group holds only the top 4 bits of a 32-bit length.
        if (i == MaxLeb128Size - 1 && byte > 0x0F)
            return 0;
        result |= static_cast<uint32_t>(byte & 0x7F) << (7 * i);
        if ((byte & 0x80) == 0) {
            value = result;
            return i + 1;
        }
    }
    // Only reached when the available bytes end before a byte without the continuation bit.
    return 0;
}

} // namespace DM
