/*
 * Chooses the time a dragged or clicked point snaps to. SnapTime turns 7 pixels into a time limit
 * and lets each enabled source offer candidates to one shared Best, which keeps only a strictly
 * closer one. Value changes of selected signals are asked first, then flags, and sample stamps
 * only when nothing else was found. Signals are reached through ISnapSignal, and CSignalSnapSource
 * passes those calls to a document signal.
 */
#include "kelvora-app/flags/FlagSnapping.h"

#include "kelvora-app/flags/CFlagList.h"
#include "signals/CSignal.h"

#include <cstdlib>

namespace {

// Sample stamps are compared with bit 62 cleared, so that bit never enters a distance.
constexpr std::int64_t kTimeMask = ~0x4000000000000000LL;

struct Best {
    // Starts at the largest value below bit 62, so the first candidate offered under it replaces
    // it.
    std::int64_t distance = 0x3FFFFFFFFFFFFFFFLL;
    std::int64_t time = 0;
    bool found = false;

    void Offer(std::int64_t candidate, std::int64_t distance_)
    {
        // Strictly less is what makes an equal distance keep the earlier offer.
        if (distance_ < distance) {
            distance = distance_;
            time = candidate;
            found = true;
        }
    }
};

void SnapToFeatures(const SnapRequest& request, std::int64_t limit, const std::vector<ISnapSignal*>& signals,
                    Best& best)
{
    for (ISnapSignal* signal : signals) {
        std::int64_t time = request.time;
        // The signal moves the time itself within the window; a false answer skips the signal, and
        // the distance is checked again against the limit.
        if (!signal->FindNearestValueChange(&time, limit, request.deadline))
            continue;
        const std::int64_t distance = std::llabs(time - request.time);
        if (distance <= limit)
            best.Offer(time, distance);
    }
}

void SnapToFlags(const SnapRequest& request, std::int64_t limit, const CFlagList& flags, Best& best)
{
    const std::int64_t t = request.time;
    const auto first = flags.LowerBound(t);
    // Walks back from the first flag at or after t through the earlier ones, nearest first; once
    // one lies beyond the limit every earlier one does too, so the walk stops. The moving flag and
    // flags that are not visible time flags are skipped without ending it.
    for (auto it = first; it != flags.begin();) {
        const CFlag* flag = *--it;
        if (flag == request.moving || !flag->IsVisibleTimeFlag())
            continue;
        if (t - flag->GetTime() > limit)
            break;
        best.Offer(flag->GetTime(), t - flag->GetTime());
    }
    // Forward from the same flag for times at or after t; a flag exactly at t gives distance 0.
    for (auto it = first; it != flags.end(); ++it) {
        const CFlag* flag = *it;
        if (flag == request.moving || !flag->IsVisibleTimeFlag())
            continue;
        if (flag->GetTime() - t > limit)
            break;
        best.Offer(flag->GetTime(), flag->GetTime() - t);
    }
    // Every visible shading flag is checked whatever its start, and the moving flag is not skipped
    // here, so a range can snap to its own edge. Example: t = 100, start 90, Diff 20: both ends
    // are 10 away and the end, 110, is offered.
    for (const CFlag* flag : flags) {
        if (flag->GetKind() != FlagKind::Shading || !flag->IsVisible())
            continue;
        const std::int64_t start = flag->GetTime();
        const std::int64_t end = start + flag->GetDiff();
        const std::int64_t toStart = std::llabs(t - start);
        const std::int64_t toEnd = std::llabs(t - end);
        const bool useEnd = toEnd <= toStart;
        const std::int64_t distance = useEnd ? toEnd : toStart;
        if (distance <= limit)
            best.Offer(useEnd ? end : start, distance);
    }
}

void SnapToSamples(const SnapRequest& request, const std::vector<ISnapSignal*>& signals, Best& best)
{
    const std::int64_t t = request.time;
    for (ISnapSignal* signal : signals) {
        // LockBlock gets the range t to t + 1 and answers the block's bounds in the same
        // variables, which must then contain t.
        std::int64_t blockStart = t;
        std::int64_t blockEnd = t + 1;
        const std::int64_t* times = nullptr;
        const int count = signal->LockBlock(&blockStart, &blockEnd, &times);
        // No lock is held on a count of 0 or less, so the signal is left without Unlock.
        if (count <= 0)
            continue;
        if (t >= blockStart && t < blockEnd && times != nullptr) {
            // count + 1 stamps: the last is the one after the block.
            int i = 0;
            // Finds the last stamp at or before t. Example: stamps 10, 20, 30 (count 2) and t = 24
            // give i = 1, before 20 and after 30; 4 is less than 6, so 20 is offered. Samples are
            // offered without the limit.
            while (i + 1 < count && (times[i + 1] & kTimeMask) <= t)
                ++i;
            const std::int64_t before = times[i] & kTimeMask;
            const std::int64_t after = times[i + 1] & kTimeMask;
            const std::int64_t toBefore = std::llabs(t - before);
            const std::int64_t toAfter = std::llabs(after - t);
            if (toAfter <= toBefore)
                best.Offer(after, toAfter);
            else
                best.Offer(before, toBefore);
        }
        signal->Unlock();
    }
}

} // namespace

bool CSignalSnapSource::FindNearestValueChange(std::int64_t* time, std::int64_t window, DWORD deadline)
{
    return m_signal.FindNearestValueChange(time, window, deadline);
}

int CSignalSnapSource::LockBlock(std::int64_t* time, std::int64_t* blockEnd, const std::int64_t** times)
{
    const void* data = nullptr;
    std::int64_t firstIndex = 0;
    // The data pointer and first index are not needed for snapping and are dropped.
    return m_signal.LockBlock(time, blockEnd, &data, times, &firstIndex);
}

void CSignalSnapSource::Unlock()
{
    m_signal.Unlock();
}

std::int64_t SnapTime(const SnapRequest& request, const CFlagList& flags,
                      const std::vector<ISnapSignal*>& selectedSignals)
{
    // With Alt held the time is answered unchanged and no source is asked.
    if (request.altDown)
        return request.time;
    // Seven pixels as ns: at 0.01 pixels per ns the limit is 700 ns; the cast truncates.
    const auto limit = static_cast<std::int64_t>(7.0 / request.timeScale);
    Best best;
    if (request.alignment & AlignToSignalFeatures)
        SnapToFeatures(request, limit, selectedSignals, best);
    if (request.alignment & AlignToFlags)
        SnapToFlags(request, limit, flags, best);
    // Samples are only the fallback: any feature or flag within the limit wins over a nearer
    // sample.
    if ((request.alignment & AlignToSamples) && !best.found)
        SnapToSamples(request, selectedSignals, best);
    return best.found ? best.time : request.time;
}
