/*
 * Stores blocks as a raw Snappy stream followed by a four-byte little-endian Adler-32 of the
 * stream bytes. Compress and MaxStoredSize pass straight to Pack and Bound. Decompress chains
 * PeekLength, which checks the trailer and reads the stream's declared length, with Unpack, which
 * decodes only after both checks pass.
 */
#include "dm/SnappyCompression.h"

#include "dm/ByteOrder.h"

#include <limits>
#include <snappy.h>
#include <zlib.h>

namespace DM {

std::uint32_t SnappyCompression::Pack(std::uint8_t* destination, std::uint32_t capacity, const std::uint8_t* source,
                                      std::uint32_t length)
{
    // Bound already counts the 4 trailer bytes, so passing this test leaves room for the
    // worst-case stream and its checksum.
    if (capacity < Bound(length))
        return 0;
    size_t streamLength = 0;
    snappy::RawCompress(reinterpret_cast<const char*>(source), length, reinterpret_cast<char*>(destination),
                        &streamLength);
    // The checksum covers only the compressed bytes and sits directly after them.
    StoreLE32(destination + streamLength, static_cast<std::uint32_t>(adler32(0, destination, streamLength)));
    return static_cast<std::uint32_t>(streamLength + 4);
}

bool SnappyCompression::PeekLength(const std::uint8_t* source, std::uint32_t storedLength, std::uint32_t& rawLength)
{
    if (storedLength < 4)
        return false;
    const std::uint32_t streamLength = storedLength - 4;
    // A stream whose trailer does not match is refused here, before Snappy parses its length
    // header.
    if (LoadLE32(source + streamLength) != static_cast<std::uint32_t>(adler32(0, source, streamLength)))
        return false;
    size_t length = 0;
    if (!snappy::GetUncompressedLength(reinterpret_cast<const char*>(source), streamLength, &length) ||
        length > std::numeric_limits<std::uint32_t>::max())
        return false;
    rawLength = static_cast<std::uint32_t>(length);
    return true;
}

bool SnappyCompression::Unpack(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t storedLength)
{
    // Needs storedLength of at least 4, which PeekLength has checked.
    return snappy::RawUncompress(reinterpret_cast<const char*>(source), storedLength - 4,
                                 reinterpret_cast<char*>(destination));
}

std::uint32_t SnappyCompression::Bound(std::uint32_t rawLength)
{
    const size_t bound = snappy::MaxCompressedLength(rawLength) + 4;
    // Saturates at the largest 32-bit value, so a huge input makes Pack refuse instead of wrapping
    // to a small bound.
    return bound > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                             : static_cast<std::uint32_t>(bound);
}

bool SnappyCompression::Decompress(std::uint8_t* destination, std::uint32_t rawLength, const std::uint8_t* source,
                                   std::uint32_t storedLength)
{
    std::uint32_t length = 0;
    // Requiring the declared length to equal rawLength keeps decoding inside the caller's
    // rawLength-byte destination.
    return PeekLength(source, storedLength, length) && length == rawLength && Unpack(destination, source, storedLength);
}

std::uint32_t SnappyCompression::Compress(std::uint8_t* destination, std::uint32_t capacity,
                                          const std::uint8_t* source, std::uint32_t rawLength)
{
    return Pack(destination, capacity, source, rawLength);
}

std::uint32_t SnappyCompression::MaxStoredSize(std::uint32_t rawLength)
{
    return Bound(rawLength);
}

} // namespace DM
