#pragma once
// One compressor of block payloads, chosen per block by the compressor id in
// its header. Compressors are process-wide objects and are never deleted
// through this interface.

#include <cstdint>

namespace DM {

class ICompression {
public:
    // True when destination holds exactly rawLength bytes of valid output.
    virtual bool Decompress(std::uint8_t* destination, std::uint32_t rawLength, const std::uint8_t* source,
                            std::uint32_t storedLength) = 0;
    // Stored length written; 0 means failure. capacity is MaxStoredSize(rawLength).
    virtual std::uint32_t Compress(std::uint8_t* destination, std::uint32_t capacity, const std::uint8_t* source,
                                   std::uint32_t rawLength) = 0;
    virtual std::uint32_t MaxStoredSize(std::uint32_t rawLength) = 0;

protected:
    ~ICompression() = default;
};

// Compressor ids of the block header.
namespace CompressorId {
inline constexpr std::uint8_t None = 0;
inline constexpr std::uint8_t Zlib = 1;
inline constexpr std::uint8_t TimeZlib = 2;
inline constexpr std::uint8_t Snappy = 3;
inline constexpr std::uint8_t TimeSnappy = 4;
} // namespace CompressorId

} // namespace DM
