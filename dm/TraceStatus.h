#pragma once
// Status snapshot of an open trace, filled from its block store.

#include <cstdint>
#include <string>

namespace DM {

struct TraceStatus {
    bool fileOpen = false;
    std::int64_t freeBytes = 0;
    std::int64_t untrackedBytes = 0;
    bool readOnly = false;
    std::int32_t errorState = 0;
    std::wstring message;  // system text of the last file error, else the error text
    std::uint64_t memoryLimit = 0;
    std::uint64_t unlockedBytes = 0;
    std::uint64_t unlockedModifiedBytes = 0;
    std::int64_t fileLength = 0;
    // Blocks read from the file (and decompressed) into the cache so far.
    std::uint64_t blocksLoaded = 0;
    // Stamps whose order readers checked so far: each stamp of a cached time
    // block once, until bytes among its checked stamps change.
    std::uint64_t stampsChecked = 0;
    // A block did not read, or its contents were found damaged: damage in
    // the file itself, unlike a failed write.
    bool damaged = false;
};

} // namespace DM
