#pragma once

#include <cstdint>

namespace DM {

// Value data types whose samples alone tell them: video frames are the only
// samples of 10 bytes, and a BLOB shows any samples of varying size as they
// are stored.
inline constexpr uint32_t VideoType = 18;
inline constexpr uint32_t BlobType = 20;

// The stored sample size of a value data type: 0 for types whose samples
// vary in size (BLOB and the strings), -1 for a code that names no type.
int32_t SampleSizeOfType(uint32_t type);

} // namespace DM
