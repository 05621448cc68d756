#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace DM {

class ITraceContext;
class Source;

// Runs time-merge steps for up to budgetMs milliseconds of steady-clock
// time, one source per turn under the trace lock, starting at the source slot
// sourceHint and leaving it at the slot after the last one served. A budget
// of 0 merges nothing. Answers the number of steps run.
uint32_t RunTimeMergeTurns(ITraceContext& trace, const std::vector<std::unique_ptr<Source>>& sources,
                           int32_t& sourceHint, uint32_t budgetMs);

} // namespace DM
