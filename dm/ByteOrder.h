#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// Block payloads are little-endian and unaligned; these loads and stores go
// through memcpy so that no misaligned pointer is ever dereferenced.
namespace DM {

static_assert(std::endian::native == std::endian::little, "block payloads are read in host order");

inline uint32_t LoadU32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline int64_t LoadI64(const uint8_t* p)
{
    int64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void StoreU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, sizeof v); }

inline void StoreI64(uint8_t* p, int64_t v) { std::memcpy(p, &v, sizeof v); }

} // namespace DM
