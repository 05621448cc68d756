#pragma once
// zlib compress2/uncompress of whole payloads (compressor id 1).

#include "dm/ICompression.h"

namespace DM {

class ZlibCompression : public ICompression {
public:
    explicit ZlibCompression(int level);

    bool Decompress(std::uint8_t* destination, std::uint32_t rawLength, const std::uint8_t* source,
                    std::uint32_t storedLength) override;
    std::uint32_t Compress(std::uint8_t* destination, std::uint32_t capacity, const std::uint8_t* source,
                           std::uint32_t rawLength) override;
    std::uint32_t MaxStoredSize(std::uint32_t rawLength) override;

    // Shared by the time coder, which runs zlib over its coded words.
    static bool Inflate(std::uint8_t* destination, std::uint32_t capacity, std::uint32_t& produced,
                        const std::uint8_t* source, std::uint32_t storedLength);
    static std::uint32_t Deflate(int level, std::uint8_t* destination, std::uint32_t capacity,
                                 const std::uint8_t* source, std::uint32_t length);
    static std::uint32_t Bound(std::uint32_t rawLength);

private:
    int m_level;
};

} // namespace DM
