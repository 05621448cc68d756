/*
 * Each value is assembled or split one byte at a time, with the least significant byte at the
 * lowest address, so the result is the same on hosts of either byte order; the 64-bit forms reuse
 * the 32-bit ones, low half first.
 */
#pragma once
// Little-endian loads and stores at any alignment: every integer of the trace
// file is little-endian and unaligned.

#include <cstdint>
#include <cstring>

namespace DM {

inline std::uint16_t LoadLE16(const void* p)
{
    const auto* b = static_cast<const std::uint8_t*>(p);
    // Bytes 0x34 then 0x12 load as 0x1234.
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

inline std::uint32_t LoadLE32(const void* p)
{
    const auto* b = static_cast<const std::uint8_t*>(p);
    // Each byte is widened to 32 bits before shifting: left as int, a top byte of 0x80 or more
    // shifted by 24 would overflow.
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

inline std::uint64_t LoadLE64(const void* p)
{
    const auto* b = static_cast<const std::uint8_t*>(p);
    return static_cast<std::uint64_t>(LoadLE32(b)) | (static_cast<std::uint64_t>(LoadLE32(b + 4)) << 32);
}

inline void StoreLE16(void* p, std::uint16_t v)
{
    auto* b = static_cast<std::uint8_t*>(p);
    b[0] = static_cast<std::uint8_t>(v);
    b[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void StoreLE32(void* p, std::uint32_t v)
{
    auto* b = static_cast<std::uint8_t*>(p);
    b[0] = static_cast<std::uint8_t>(v);
    b[1] = static_cast<std::uint8_t>(v >> 8);
    b[2] = static_cast<std::uint8_t>(v >> 16);
    b[3] = static_cast<std::uint8_t>(v >> 24);
}

inline void StoreLE64(void* p, std::uint64_t v)
{
    auto* b = static_cast<std::uint8_t*>(p);
    StoreLE32(b, static_cast<std::uint32_t>(v));
    StoreLE32(b + 4, static_cast<std::uint32_t>(v >> 32));
}

} // namespace DM
