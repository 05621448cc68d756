/*
 * Adapts zlib's one-shot compress2 and uncompress to the ICompression interface for whole
 * payloads. The static Inflate, Deflate and Bound hold the zlib calls and are shared with other
 * coders; the member methods add only the stored level and, in Decompress, a check that the output
 * fills rawLength exactly.
 */
#include "dm/ZlibCompression.h"

#include <limits>
#include <zlib.h>

namespace DM {

ZlibCompression::ZlibCompression(int level)
    : m_level(level)
{
}

bool ZlibCompression::Inflate(std::uint8_t* destination, std::uint32_t capacity, std::uint32_t& produced,
                              const std::uint8_t* source, std::uint32_t storedLength)
{
    uLongf length = capacity;
    if (uncompress(destination, &length, source, storedLength) != Z_OK)
        return false;
    produced = static_cast<std::uint32_t>(length);
    return true;
}

std::uint32_t ZlibCompression::Deflate(int level, std::uint8_t* destination, std::uint32_t capacity,
                                       const std::uint8_t* source, std::uint32_t length)
{
    uLongf stored = capacity;
    // Any zlib failure, a destination too small for the output among them, answers 0 instead of a
    // stored length.
    if (compress2(destination, &stored, source, length, level) != Z_OK)
        return 0;
    return static_cast<std::uint32_t>(stored);
}

std::uint32_t ZlibCompression::Bound(std::uint32_t rawLength)
{
    // uLong can be wider than 32 bits, so a bound above the uint32 range is clamped to its
    // maximum.
    const uLong bound = compressBound(rawLength);
    return bound > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                             : static_cast<std::uint32_t>(bound);
}

bool ZlibCompression::Decompress(std::uint8_t* destination, std::uint32_t rawLength, const std::uint8_t* source,
                                 std::uint32_t storedLength)
{
    std::uint32_t produced = 0;
    // A stream that inflates to fewer bytes than expected, say 90 of 100, is rejected here; one
    // needing more room already fails in uncompress.
    return Inflate(destination, rawLength, produced, source, storedLength) && produced == rawLength;
}

std::uint32_t ZlibCompression::Compress(std::uint8_t* destination, std::uint32_t capacity,
                                        const std::uint8_t* source, std::uint32_t rawLength)
{
    return Deflate(m_level, destination, capacity, source, rawLength);
}

std::uint32_t ZlibCompression::MaxStoredSize(std::uint32_t rawLength)
{
    return Bound(rawLength);
}

} // namespace DM
