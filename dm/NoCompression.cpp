/*
 * Copies payloads byte for byte: stored and raw lengths must be equal, so a block whose lengths
 * differ is refused.
 */
#include "dm/NoCompression.h"

#include <cstring>

namespace DM {

bool NoCompression::Decompress(std::uint8_t* destination, std::uint32_t rawLength, const std::uint8_t* source,
                               std::uint32_t storedLength)
{
    if (storedLength != rawLength)
        return false;
    // The check lets empty payloads pass with null pointers, which memcpy must not receive.
    if (rawLength)
        std::memcpy(destination, source, rawLength);
    return true;
}

std::uint32_t NoCompression::Compress(std::uint8_t* destination, std::uint32_t capacity, const std::uint8_t* source,
                                      std::uint32_t rawLength)
{
    if (capacity < rawLength)
        return 0;
    if (rawLength)
        std::memcpy(destination, source, rawLength);
    return rawLength;
}

std::uint32_t NoCompression::MaxStoredSize(std::uint32_t rawLength)
{
    return rawLength;
}

} // namespace DM
