/*
 * Spends a steady-clock budget on time-merge steps, round-robin over the source slots. The trace
 * lock is taken afresh for each step, so other threads can get in between steps.
 */
#include "dm/TimeMergeTurns.h"

#include <chrono>

#include "dm/ITraceContext.h"
#include "dm/Source.h"

namespace DM {

uint32_t RunTimeMergeTurns(ITraceContext& trace, const std::vector<std::unique_ptr<Source>>& sources,
                           int32_t& sourceHint, uint32_t budgetMs)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(budgetMs);
    uint32_t steps = 0;
    while (Clock::now() < end) {
        TraceLockGuard lock(trace);
        const size_t n = sources.size();
        Source* chosen = nullptr;
        for (size_t i = 0; i < n && chosen == nullptr; ++i) {
            // A negative hint starts at slot 0, and a hint past the end wraps. With four slots,
            // hint 3 and slot 3 empty, slot 0 runs and the hint becomes 1.
            const size_t s = (static_cast<size_t>(sourceHint < 0 ? 0 : sourceHint) + i) % n;
            if (sources[s]) {
                chosen = sources[s].get();
                sourceHint = static_cast<int32_t>(s + 1);
            }
        }
        // Also reached at once when there are no slots, as the loop above then never runs.
        if (chosen == nullptr)
            break;
        chosen->TimeMergeStep();
        ++steps;
    }
    return steps;
}

} // namespace DM
