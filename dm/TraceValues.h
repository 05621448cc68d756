#pragma once
// Process-wide values of the trace container and its maintenance thread.

#include <cstdint>

namespace DM {

// Source slots of a trace; a loaded "Trace" record may use higher ones.
inline std::uint32_t SourceSlotCount = 16;
// Milliseconds between two maintenance cycles.
inline std::uint32_t MaintenancePeriod = 500;
// Each cycle trims the blocks nobody holds to this share of the cache limit.
inline double UnlockedMemoryFactor = 0.8;
// The XML block of the "Trace" record in every file.
constexpr std::uint32_t TraceRecordBlockId = 1;

} // namespace DM
