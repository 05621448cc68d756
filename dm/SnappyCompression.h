#pragma once
// Raw Snappy stream followed by a little-endian Adler-32 (started from 0) of
// that stream (compressor id 3). The trailer is tested before Snappy sees
// the stream.

#include "dm/ICompression.h"

namespace DM {

class SnappyCompression : public ICompression {
public:
    bool Decompress(std::uint8_t* destination, std::uint32_t rawLength, const std::uint8_t* source,
                    std::uint32_t storedLength) override;
    std::uint32_t Compress(std::uint8_t* destination, std::uint32_t capacity, const std::uint8_t* source,
                           std::uint32_t rawLength) override;
    std::uint32_t MaxStoredSize(std::uint32_t rawLength) override;

    // Shared by the time coder, which runs Snappy over its coded words.
    // Pack answers stream length + 4, or 0 when the capacity is too small.
    static std::uint32_t Pack(std::uint8_t* destination, std::uint32_t capacity, const std::uint8_t* source,
                              std::uint32_t length);
    // Checks the trailer and answers the uncompressed length of the stream.
    static bool PeekLength(const std::uint8_t* source, std::uint32_t storedLength, std::uint32_t& rawLength);
    // Decodes a stream whose trailer PeekLength accepted.
    static bool Unpack(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t storedLength);
    static std::uint32_t Bound(std::uint32_t rawLength);
};

} // namespace DM
