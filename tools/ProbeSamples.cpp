#include "ProbeSamples.h"

#include "dm/Block.h"
#include "dm/BlockManager.h"
#include "dm/IndexEntry.h"
#include "dm/Signal.h"
#include "dm/StampView.h"
#include "dm/SignalStoreValues.h"
#include "dm/Trace.h"

#include <algorithm>

namespace {

// The first sample of every entry of the signal's index, in stored order;
// empty when the index block cannot be read.
std::vector<std::int64_t> EntryStarts(DM::Trace& trace, const DM::Signal& signal)
{
    std::vector<std::int64_t> starts;
    DM::BlockManager& blocks = trace.GetBlockManager();
    DM::Block* index = nullptr;
    if (blocks.AccessBlock(signal.GetIndexBlockId(), index, DM::AccessMode::Read) != DM::Result::Success)
        return starts;
    for (std::uint32_t at = 0; at + DM::IndexEntry::Size <= index->GetLength(); at += DM::IndexEntry::Size)
        starts.push_back(DM::IndexEntry::Read(index->GetData() + at).firstSample);
    blocks.ReleaseBlock(index, DM::AccessMode::Read, false);
    return starts;
}

} // namespace

SignalReadCount ReadEverySample(DM::Trace& trace, DM::Signal& signal, const std::function<void(unsigned)>& failed)
{
    SignalReadCount result;
    result.claimed = signal.GetSampleCount();
    std::vector<std::int64_t> starts = EntryStarts(trace, signal);
    starts.push_back(0);
    std::sort(starts.begin(), starts.end());
    // The smallest last stamp of an ordered run of each length so far: its
    // size ends as the most samples that can stand in time order.
    std::vector<std::int64_t> runEnds;
    const std::int64_t begin = signal.GetMinTime();
    const std::int64_t end = signal.GetMaxTime();
    // Every lookup starts where the samples read so far end, or, after a
    // failure, at the next entry's first sample.
    std::int64_t next = 0;
    while (next < result.claimed) {
        std::int64_t first = next;
        const std::uint8_t* data = nullptr;
        std::uint32_t length = 0;
        DM::StampView stamps;
        std::int64_t count = 0;
        const DM::ResultCode code = signal.FindBlockBySample(first, data, length, stamps, count);
        if (code != DM::Result::Success || count <= 0 || first + count <= next) {
            ++result.failedBlocks;
            if (result.firstFailure == 0)
                result.firstFailure = code;
            (void)signal.ReleaseReadBlocks();
            if (failed)
                failed(code);
            const auto later = std::upper_bound(starts.begin(), starts.end(), next);
            if (later == starts.end())
                break;
            next = *later;
            continue;
        }
        for (std::int64_t k = next - first; k < count; ++k) {
            const std::int64_t stamp = stamps[k] & DM::StampTimeMask;
            ++result.read;
            if ((stamps[k] & DM::NoValueFlag) != 0)
                ++result.withoutValue;
            if (stamp < begin || stamp >= end)
                continue;
            const auto place = std::lower_bound(runEnds.begin(), runEnds.end(), stamp);
            if (place == runEnds.end())
                runEnds.push_back(stamp);
            else
                *place = stamp;
        }
        next = first + count;
    }
    (void)signal.ReleaseReadBlocks();
    result.inOrder = static_cast<std::int64_t>(runEnds.size());
    return result;
}
