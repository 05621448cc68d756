#pragma once
// Byte offsets of the fields of the 40-byte file header and of the 20-byte
// header of a block, as the file layer of the block manager reads them.

#include <cstdint>

namespace DM::FileLayout {

// File header.
inline constexpr std::uint32_t HeaderDirectoryPosition = 8;
inline constexpr std::uint32_t HeaderHighestId = 16;
inline constexpr std::uint32_t HeaderFreeBytes = 20;
inline constexpr std::uint32_t HeaderUntrackedBytes = 28;
inline constexpr std::uint32_t HeaderChecksum = 36;

// Block header.
inline constexpr std::uint32_t BlockId = 2;
inline constexpr std::uint32_t BlockKindField = 6;
inline constexpr std::uint32_t BlockCompressor = 7;
inline constexpr std::uint32_t BlockStoredLength = 8;
inline constexpr std::uint32_t BlockRawLength = 12;
inline constexpr std::uint32_t BlockChecksum = 16;

} // namespace DM::FileLayout
