#pragma once

#include <atomic>
#include <cstdint>

// Process-wide values of the stored-signal layer.
namespace DM {

// A data block that has reached this length is closed after the sample that
// reached it.
inline uint32_t DataBlockTarget = 1048576;
// Signal slots of a new data source.
inline uint32_t SignalSlotCount = 512;
// How many signals of the process may keep their append blocks pinned.
inline uint32_t PinnedSignalLimit = 512; // the initial SignalSlotCount
// Signals of all open traces that currently hold pinned blocks.
inline std::atomic<uint32_t> PinnedSignalCount{0};
// Milliseconds per maintenance cycle spent merging time blocks; 0 is off.
inline uint32_t TimeMergeBudget = 20;

// Slots a file may name: a link id keeps 16 bits of signal slot and 8 bits of
// source slot, and higher numbers would only make loading allocate wildly.
constexpr uint32_t SignalSlotLimit = 65536;
constexpr uint32_t SourceSlotLimit = 256;

// Largest stamp a sample may carry; bit 62 above it marks a sample without value.
constexpr int64_t MaxSampleTime = 0x3FFFFFFFFFFFFFFF;
constexpr int64_t NoValueFlag = 0x4000000000000000;
constexpr int64_t StampTimeMask = ~NoValueFlag;

} // namespace DM
