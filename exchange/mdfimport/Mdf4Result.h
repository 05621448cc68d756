#pragma once
// Result codes of the MDF4 reading layer. They stay inside the importer; the
// user sees the filter's coded messages instead.

#include <cstdint>

namespace MDF4 {

using Result = std::uint32_t;

inline constexpr Result Ok = 0;
inline constexpr Result FileError = 1;           // the system reported a file error
inline constexpr Result NotMdf = 2;              // under 64 bytes or unknown identification
inline constexpr Result UnsupportedVersion = 3;  // major version is not 4
inline constexpr Result FormatError = 4;         // sizes, links or markers do not add up
inline constexpr Result BlockTooLong = 5;        // a block (or inflated block) above kMaxBlockLength
inline constexpr Result UnsupportedBlock = 6;    // a list or HL kind this reader does not know
inline constexpr Result UnsupportedZip = 7;      // a DZ zip type above 1
inline constexpr Result NoInvalidation = 8;      // no invalidation data in this stream
inline constexpr Result NothingToDo = 9;         // not open, offset 0, or no block

// No block, and no block inflated from a DZ, may be longer than 100 MiB.
inline constexpr std::uint64_t kMaxBlockLength = 0x6400000;
inline constexpr std::uint64_t kBlockHeaderSize = 24;

} // namespace MDF4
