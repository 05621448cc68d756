#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Walks the samples of a varying-size data block: each is a LEB128 length
// followed by that many bytes. Nothing here reads past the given length.
namespace DM {

// Splits count samples: sizes[i] is sample i's length, offsets[i] the offset
// (from data) of its first byte. Answers 11 for no data with count > 0, 3 when
// the bytes end before count samples (the vectors then hold those that fit).
unsigned SplitVaryingSamples(const uint8_t* data, size_t length, int64_t count, std::vector<uint32_t>& sizes,
                             std::vector<uint32_t>& offsets);

// Number of whole samples in the bytes, at most maxCount; consumed, when
// given, receives the bytes they take.
int64_t CountVaryingSamples(const uint8_t* data, size_t length, int64_t maxCount, size_t* consumed = nullptr);

} // namespace DM
