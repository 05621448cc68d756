#pragma once
// Reads every sample of a trace's stored signals, block by block, as the
// viewer's lookups hand them out, and counts what each signal claims against
// what could be read.

#include <cstdint>
#include <functional>
#include <vector>

namespace DM {
class Signal;
class Trace;
} // namespace DM

struct SignalReadCount {
    std::int64_t claimed = 0;
    // Samples handed out by a lookup, each counted once.
    std::int64_t read = 0;
    // Of those, the samples without value.
    std::int64_t withoutValue = 0;
    // Of those, the most that stand in time order together within the
    // times the signal claims.
    std::int64_t inOrder = 0;
    // Lookups that failed; a failure costs the samples of its block only.
    int failedBlocks = 0;
    unsigned firstFailure = 0;  // the first failed lookup's storage code
};

// failed is told of each failed lookup with its storage code before the next
// one, so that a caller can report it as the viewer does.
SignalReadCount ReadEverySample(DM::Trace& trace, DM::Signal& signal, const std::function<void(unsigned)>& failed);
