#pragma once
// Process-wide tunables of the storage engine: plain variables with their
// initial values, read when a file, block or compressor is made.

#include <cstdint>

namespace DM {

inline const char* FileVersion = "03";
inline std::uint32_t MaxBlockCount = 10'000'000;  // directory entries and blocks counted since open
inline std::uint32_t MaxBlockId = 0xFFFFFFFF;
inline std::uint32_t MaxFreeRanges = 1024;
inline bool UseSnappy = false;                    // write new blocks and the directory with Snappy
inline bool StoreUncompressed = false;            // write them uncompressed instead (test and fuzz inputs)
inline int ZlibLevel = -1;                        // zlib's default level
inline std::uint32_t BlockGranule = 1024;         // capacity step of a block buffer
inline std::uint32_t SaveBatchSize = 1000;        // blocks copied per save pass
inline std::uint32_t SpinCount = 5000;            // spins before a critical section blocks
inline std::uint32_t EncodeThreads = 4;           // blocks compressed at once when several are written
inline std::uint32_t ParallelEncodeBytes = 262144; // payload bytes that are worth one more compressing thread
inline std::uint32_t WriteBatchBytes = 4194304;   // payload bytes collected per batch of such writes
inline std::uint64_t TrimAfterEvictedBytes = 8388608;  // evicted block bytes after which freed memory goes back
// Record copies kept for the repair of a file cut short (BlockManager::KeepNextCopy)
// take at most this many bytes plus a KeptCopyShare-th of the file.
inline std::uint64_t KeptCopyAllowance = 65536;
inline std::uint32_t KeptCopyShare = 16;

// Largest payload a block may hold, raw or stored. Lengths read from a file
// are refused above it before any buffer is sized by them, and the writer
// refuses to produce blocks it could not read back.
inline constexpr std::uint32_t MaxBlockPayload = 256u * 1024u * 1024u;

} // namespace DM
