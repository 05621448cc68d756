#pragma once

#include <cstdint>

namespace DM {

// One 24-byte entry of a signal's index block: where a data block and its
// time block start, by time and by sample.
struct IndexEntry {
    static constexpr uint32_t Size = 24;

    int64_t startTime = 0;
    int64_t firstSample = 0;
    uint32_t timeBlockId = 0;
    uint32_t dataBlockId = 0;

    static IndexEntry Read(const uint8_t* p);
    void Write(uint8_t* p) const;

    // Offsets of the id fields, for updating one entry in place.
    static constexpr uint32_t TimeBlockIdOffset = 16;
    static constexpr uint32_t DataBlockIdOffset = 20;
};

} // namespace DM
