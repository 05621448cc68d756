// Rows of samples for several signals of a source: cut into runs that end
// where a data block of any of them would close, so that signals sharing a
// time base close their pairs on the same sample, as single appends do.

#include "dm/SourceRef.h"

#include <algorithm>
#include <vector>

#include "dm/SampleColumn.h"
#include "dm/Signal.h"
#include "dm/Source.h"

namespace DM {

namespace {

struct Target {
    Signal* signal;
    const uint8_t* values;
    const uint8_t* noValue;
    uint32_t sampleSize;
};

} // namespace

ResultCode SourceRef::AddSampleRows(std::span<const SampleColumn> columns, const int64_t* times, uint32_t rows)
{
    std::vector<Target> targets;
    targets.reserve(columns.size());
    for (const SampleColumn& column : columns) {
        Signal* signal = source->GetSignal(column.slot);
        if (signal == nullptr)
            return Result::BadLink;
        if (signal->IsVaryingSize())
            return Result::WrongSampleSize;
        targets.push_back({signal, static_cast<const uint8_t*>(column.values), column.noValue,
                           signal->GetSampleSize()});
    }
    // Each row reaches a time base before the signals that read its stamps.
    std::stable_partition(targets.begin(), targets.end(),
                          [](const Target& target) { return !target.signal->IsTimeDependent(); });

    for (uint32_t done = 0; done < rows;) {
        uint32_t run = rows - done;
        for (const Target& target : targets)
            run = std::min(run, target.signal->SamplesBeforeBlockEnds());
        for (const Target& target : targets) {
            const ResultCode code =
                target.signal->AddSamples(target.values + uint64_t{done} * target.sampleSize, run, times + done,
                                          target.noValue ? target.noValue + done : nullptr);
            if (code != Result::Success)
                return code;
        }
        done += run;
    }
    return Result::Success;
}

} // namespace DM
