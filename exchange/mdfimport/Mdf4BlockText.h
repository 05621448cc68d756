#pragma once
// The text of a block: TX and MD blocks as their text (MD as its XML, not
// parsed), any other block as a hexadecimal dump of its data section.

#include "exchange/mdfimport/CMdf4Block.h"

#include <string>

namespace MDF4 {

// Dumps stop after this many bytes, so that a huge data block cannot turn
// into gigabytes of text; the dump then ends with "...".
inline constexpr std::uint64_t kMaxDumpBytes = 65536;

std::wstring GetBlockText(const CMdf4Block& block);

} // namespace MDF4
