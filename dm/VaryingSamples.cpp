/*
 * Walks LEB128-prefixed samples with one step, NextSample, which checks each length prefix and the
 * body it announces against the bytes left before the caller moves past the body.
 */
#include "dm/VaryingSamples.h"

#include "dm/Leb128.h"

namespace DM {

namespace {

// Reads the sample at pos; answers false when it runs past length.
bool NextSample(const uint8_t* data, size_t length, size_t& pos, uint32_t& size)
{
    // For the bytes 03 41 42 43 at pos 0, used is 1 and size 3; the 3 bytes after the prefix fit,
    // so pos moves to 1, the body's offset, and the caller then adds 3.
    const size_t used = DecodeLeb128(data + pos, length - pos, size);
    if (used == 0 || size > length - pos - used)
        return false;
    pos += used;
    return true;
}

} // namespace

unsigned SplitVaryingSamples(const uint8_t* data, size_t length, int64_t count, std::vector<uint32_t>& sizes,
                             std::vector<uint32_t>& offsets)
{
    sizes.clear();
    offsets.clear();
    if (data == nullptr || count <= 0)
        return count > 0 ? 11 : 0;
    size_t pos = 0;
    for (int64_t i = 0; i < count; ++i) {
        uint32_t size = 0;
        if (!NextSample(data, length, pos, size))
            return 3;
        sizes.push_back(size);
        offsets.push_back(static_cast<uint32_t>(pos));
        pos += size;
    }
    return 0;
}

int64_t CountVaryingSamples(const uint8_t* data, size_t length, int64_t maxCount, size_t* consumed)
{
    size_t pos = 0;
    int64_t n = 0;
    uint32_t size = 0;
    while (data != nullptr && n < maxCount && NextSample(data, length, pos, size)) {
        pos += size;
        ++n;
    }
    // Only whole samples count toward consumed; a trailing sample cut short adds nothing.
    if (consumed != nullptr)
        *consumed = pos;
    return n;
}

} // namespace DM
