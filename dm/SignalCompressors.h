#pragma once

#include <cstdint>

#include "dm/ICompression.h"
#include "dm/StorageSettings.h"

// Compressors of new signal-store blocks: general (data, index, list, XML)
// and time-coded (time blocks).
namespace DM {

inline uint8_t GeneralCompressor()
{
    if (StoreUncompressed)
        return CompressorId::None;
    return UseSnappy ? CompressorId::Snappy : CompressorId::Zlib;
}
inline uint8_t TimeCompressor()
{
    if (StoreUncompressed)
        return CompressorId::None;
    return UseSnappy ? CompressorId::TimeSnappy : CompressorId::TimeZlib;
}

} // namespace DM
