/*
 * MaxStoredSize equals the raw length, so Compress answers 0 only when given less capacity than
 * that.
 */
#pragma once
// Stores payloads as they are (compressor id 0).

#include "dm/ICompression.h"

namespace DM {

class NoCompression : public ICompression {
public:
    bool Decompress(std::uint8_t* destination, std::uint32_t rawLength, const std::uint8_t* source,
                    std::uint32_t storedLength) override;
    std::uint32_t Compress(std::uint8_t* destination, std::uint32_t capacity, const std::uint8_t* source,
                           std::uint32_t rawLength) override;
    std::uint32_t MaxStoredSize(std::uint32_t rawLength) override;
};

} // namespace DM
