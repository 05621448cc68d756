// Locked, cached access of a signal to the blocks of its data signal, with
// the time offset applied, and the searches and scans built on it.

#include "signals/CSignal.h"

#include "dm/Signal.h"
#include "dm/StampView.h"
#include "signals/CSignalTypePlugin.h"
#include "signals/SignalDataType.h"
#include "signals/TickCount.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// The value output for a missing sample, for a sample without value, and when no block is cached.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Boolean and alarm signals are searched byte by byte for edges in FindNearestEdge, and
// UpdateValueRange gives them a fixed range of 0 to 1.
bool IsEdgeType(std::int32_t type)
{
    return type == SDT_BOOL || type == SDT_ALARM;
}

// The time of a stored stamp without the no-value bit.
std::int64_t Masked(std::int64_t stamp)
{
    return stamp & CSignal::TimeMask;
}

// Nearer to origin; a tie keeps the first.
bool IsNearer(std::int64_t candidate, std::int64_t current, std::int64_t origin)
{
    // Equal distances keep current: with origin 100, current 90 and candidate 110 both are 10
    // away, so 90 stays.
    return std::llabs(candidate - origin) < std::llabs(current - origin);
}

} // namespace

// Only the time part is shifted; the no-value flag is carried over. A stamp flagged as without
// value at time 500 with offset 20 leaves as time 520, still flagged.
std::int64_t CSignal::ShiftOut(std::int64_t stamp, std::int64_t offset)
{
    return (Masked(stamp) + offset) | (stamp & NoValueBit);
}

// Clears only the block data and its splits. Afterwards GetValueText gives empty text and
// ReadCachedSample gives NaN. m_times and m_timesKey stay, keyed by the stamp pointer, so they are
// copied again only for a different block.
void CSignal::ResetBlockCache()
{
    m_cachedData = nullptr;
    m_cachedLength = 0;
    m_cachedCount = 0;
    m_sampleLengths.clear();
    m_sampleOffsets.clear();
}

void CSignal::CacheBlock(const std::uint8_t* data, std::uint32_t length, std::int64_t count)
{
    m_cachedData = data;
    m_cachedLength = length;
    m_cachedCount = count;
    // Splits of the block before never describe this one, whatever its count.
    m_sampleLengths.clear();
    m_sampleOffsets.clear();
}

// m_lockDepth counts the levels this thread holds, so that Unlock releases the storage's read
// blocks and the cache only when the outermost level ends.
void CSignal::EnterSampleLock()
{
    m_sampleLock.Lock();
    ++m_lockDepth;
}

void CSignal::ClearSampleOutputs(std::wstring* text, double* value)
{
    if (text)
        text->clear();
    if (value)
        *value = kNaN;
}

// The time is set even for a sample without value; text and value then keep what the caller
// cleared them to. i indexes the cached block, so CacheBlock must have stored the block that holds
// sample i.
void CSignal::ReadCachedSample(int i, std::int64_t stamp, std::int64_t offset, std::int64_t* sampleTime,
                               std::wstring* text, double* value)
{
    if (sampleTime)
        *sampleTime = ShiftOut(stamp, offset);
    if (stamp & NoValueBit)
        return;
    if (text)
        GetValueText(*text, i, true);
    if (value)
        *value = m_cachedData ? m_plugin->GetValue(m_cachedData, i) : kNaN;
}

// Uses the offset the property holds now, on the calling thread, and drops the storage's error
// code.
int CSignal::LockBlock(std::int64_t* time, std::int64_t* blockEnd, const void** data, const std::int64_t** times,
                       std::int64_t* firstIndex)
{
    DM::ResultCode readError = DM::Result::Success;
    return LockBlockAt(GetTimeOffset(), time, blockEnd, data, times, firstIndex, readError);
}

int CSignal::LockBlockAt(std::int64_t offset, std::int64_t* time, std::int64_t* blockEnd, const void** data,
                         const std::int64_t** times, std::int64_t* firstIndex, DM::ResultCode& readError)
{
    // The requested time is turned into stored time: a request for 1000 with offset 200 looks up
    // the block holding stored time 800.
    std::int64_t t = *time - offset;
    // The lock is taken before the read. On success it stays held until the caller's Unlock; on
    // failure it is released here.
    EnterSampleLock();
    const std::uint8_t* blockData = nullptr;
    std::uint32_t length = 0;
    DM::StampView stamps;
    std::int64_t first = -1;
    std::int64_t count = 0;
    readError = m_data->FindBlockByTime(t, blockData, length, stamps, first, count);
    if (readError != DM::Result::Success || count <= 0) {
        // The storage let go of what this thread held, an outer lock's block too.
        ResetBlockCache();
        Unlock();
        return 0;
    }
    CacheBlock(blockData, length, count);
    // A table page or a drawing locks the same block several times in a row:
    // its stamps are copied once.
    const TimesKey key{stamps.Data(), first, count, stamps[count], offset};
    // The key holds the stamp pointer, the first index, the count, the end stamp and the offset;
    // any difference forces a new copy. The key is cleared before resizing, so a copy that stops
    // partway is never taken as current.
    if (key != m_timesKey) {
        m_timesKey = TimesKey{};
        m_times.resize(static_cast<std::size_t>(count) + 1);
        for (std::int64_t i = 0; i <= count; ++i)
            m_times[static_cast<std::size_t>(i)] = offset == 0 ? stamps[i] : ShiftOut(stamps[i], offset);
        m_timesKey = key;
    }
    *time = Masked(m_times[0]);
    *blockEnd = Masked(m_times[static_cast<std::size_t>(count)]);
    *data = blockData;
    *times = m_times.data();
    *firstIndex = first;
    // A positive count means the caller holds a lock level and must call Unlock. The data and
    // times pointers hold only until that Unlock.
    return static_cast<int>(count);
}

// Does nothing when this thread holds no level. After a failed LockBlockAt, which has already
// unlocked, a caller's Unlock therefore has no effect.
void CSignal::Unlock()
{
    if (!m_sampleLock.IsOwnedByCurrentThread())
        return;
    if (m_lockDepth == 1) {
        // After a failed read the storage let go already and says so.
        (void)m_data->ReleaseReadBlocks();
        ResetBlockCache();
    }
    --m_lockDepth;
    m_sampleLock.Unlock();
}

// Outputs are cleared first, so a miss leaves empty text, NaN and time 0. FindBlockBySample moves
// first to the block's first index, and the sample counts only when index lies in [first, first +
// count).
bool CSignal::GetSampleAt(std::int64_t index, std::int64_t* sampleTime, std::wstring* text, double* value)
{
    ClearSampleOutputs(text, value);
    if (sampleTime)
        *sampleTime = 0;
    EnterSampleLock();
    std::int64_t first = index;
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    DM::StampView stamps;
    std::int64_t count = 0;
    bool found = false;
    // A negative index is a miss without any read.
    if (index >= 0) {
        if (m_data->FindBlockBySample(first, data, length, stamps, count) != 0 || count <= 0) {
            ResetBlockCache();
        } else {
            CacheBlock(data, length, count);
            if (first <= index && index < first + count) {
                const int i = static_cast<int>(index - first);
                ReadCachedSample(i, stamps[i], GetTimeOffset(), sampleTime, text, value);
                found = true;
            }
        }
    }
    Unlock();
    return found;
}

// The range check below is half-open, so a time equal to the end stamp would never match. For a
// non-event stream, that exact end time is answered by the last sample.
bool CSignal::FindSample(std::int64_t time, std::int64_t* index, std::int64_t* sampleTime, std::wstring* text,
                         double* value)
{
    if (time == GetEndTime() && !m_data->IsEventStream()) {
        const std::int64_t last = m_data->GetSampleCount() - 1;
        if (index)
            *index = last;
        return GetSampleAt(last, sampleTime, text, value);
    }
    ClearSampleOutputs(text, value);
    if (index)
        *index = -1;
    const std::int64_t offset = GetTimeOffset();
    const std::int64_t t = time - offset;
    EnterSampleLock();
    std::int64_t blockTime = t;
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    DM::StampView stamps;
    std::int64_t first = -1;
    std::int64_t count = 0;
    bool found = false;
    if (m_data->FindBlockByTime(blockTime, data, length, stamps, first, count) != 0 || count <= 0) {
        ResetBlockCache();
    } else {
        CacheBlock(data, length, count);
        if (t >= Masked(stamps[0]) && t < Masked(stamps[count])) {
            // A binary search for m with stamps[m] ≤ t < stamps[m + 1]. With stamps 0, 10, 20, 30
            // (count 3) and t 15, the first probe m = 1 gives 10 ≤ 15 < 20, so mid is 1.
            std::int64_t lo = 0;
            std::int64_t hi = count - 1;
            std::int64_t mid = -1;
            while (lo <= hi) {
                const std::int64_t m = (lo + hi) / 2;
                if (t < Masked(stamps[m])) {
                    hi = m - 1;
                } else if (t >= Masked(stamps[m + 1])) {
                    lo = m + 1;
                } else {
                    mid = m;
                    break;
                }
            }
            // Event streams have samples only at their stamps.
            if (mid >= 0 && (!m_data->IsEventStream() || Masked(stamps[mid]) == t)) {
                if (index)
                    *index = first + mid;
                ReadCachedSample(static_cast<int>(mid), stamps[mid], offset, sampleTime, text, value);
                found = true;
            }
        }
    }
    Unlock();
    return found;
}

// Reads only the block cached by the last lock. For varying-size data the sample splits are made
// on first use and reused until CacheBlock clears them; a mismatched split count makes them again.
std::wstring& CSignal::GetValueText(std::wstring& out, int index, bool showControlCharacters)
{
    if (!m_cachedData) {
        out.clear();
        return out;
    }
    const bool varying = m_data->IsVaryingSize();
    if (varying && m_sampleOffsets.size() != static_cast<std::size_t>(m_cachedCount)) {
        if (m_data->SplitSamples(m_cachedData, m_cachedLength, m_cachedCount, m_sampleLengths, m_sampleOffsets) !=
                0 ||
            m_sampleOffsets.size() != static_cast<std::size_t>(m_cachedCount)) {
            // A block that does not split has no texts.
            m_sampleLengths.clear();
            m_sampleOffsets.clear();
            out.clear();
            return out;
        }
    }
    m_plugin->FormatValue(out, m_cachedData, index, showControlCharacters,
                          varying ? m_sampleLengths.data() : nullptr, varying ? m_sampleOffsets.data() : nullptr);
    return out;
}

// The time is masked. A miss gives found false, time 0 and a NaN value.
CSignal::Sample CSignal::SampleAt(std::int64_t index)
{
    Sample sample;
    std::int64_t time = 0;
    sample.found = GetSampleAt(index, &time, nullptr, &sample.value);
    sample.time = Masked(time);
    return sample;
}

// Inclusive on both ends: origin 1000 with window 50 accepts 950 through 1050.
bool CSignal::WithinWindow(std::int64_t origin, std::int64_t result, std::int64_t window) const
{
    return window == UnlimitedWindow || (result >= origin - window && result <= origin + window);
}

// Finds the nearest change of a one-byte value around origin. The search starts at the sample
// holding origin. Forward, the result is the stamp of the first later sample with another byte.
// Backward, it is the stamp of the sample after the first earlier differing one, where the current
// value began. The nearer result wins, and the forward one wins a tie. A sample without value ends
// that direction. Passing the deadline while moving between blocks gives false, even if a result
// was already found.
bool CSignal::FindNearestEdge(std::int64_t* time, std::int64_t window, int flags, DWORD deadline)
{
    if (!IsEdgeType(GetDataType()))
        return false;
    const std::int64_t origin = *time;
    std::int64_t blockTime = origin;
    std::int64_t blockEnd = 0;
    const void* data = nullptr;
    const std::int64_t* times = nullptr;
    std::int64_t first = 0;
    // The times come back shifted by the offset, so they compare directly with origin.
    int count = LockBlock(&blockTime, &blockEnd, &data, &times, &first);
    if (count <= 0)
        return false;
    int start = -1;
    for (int k = 0; k < count; ++k) {
        if (Masked(times[k]) <= origin && origin < Masked(times[k + 1])) {
            start = k;
            break;
        }
    }
    // There is no edge when origin lies outside the block or on a sample without value.
    if (start < 0 || (times[start] & NoValueBit)) {
        Unlock();
        return false;
    }
    const std::uint8_t value = static_cast<const std::uint8_t*>(data)[start];
    bool held = true;
    bool atStart = true;
    bool found = false;
    std::int64_t result = 0;

    if (flags & SearchForward) {
        int j = start + 1;
        while (true) {
            if (j < count) {
                if (times[j] & NoValueBit)
                    break;
                if (static_cast<const std::uint8_t*>(data)[j] != value) {
                    result = Masked(times[j]);
                    found = true;
                    break;
                }
                ++j;
                continue;
            }
            if (GetTickCount() > deadline) {
                Unlock();
                return false;
            }
            // The next block is looked up at this block's end stamp. atStart records that the lock
            // has left the origin block.
            std::int64_t next = Masked(times[count]);
            Unlock();
            atStart = false;
            count = LockBlock(&next, &blockEnd, &data, &times, &first);
            if (count <= 0) {
                // Nothing is locked now, so the backward search is skipped and the final Unlock is
                // not called.
                held = false;
                break;
            }
            j = 0;
        }
    }

    if (flags & SearchBackward) {
        // The backward search needs the origin block again, because start still indexes it.
        if (!atStart) {
            if (held)
                Unlock();
            blockTime = origin;
            count = LockBlock(&blockTime, &blockEnd, &data, &times, &first);
            held = count > 0;
        }
        int j = start - 1;
        while (held) {
            if (j >= 0) {
                if (times[j] & NoValueBit)
                    break;
                if (static_cast<const std::uint8_t*>(data)[j] != value) {
                    const std::int64_t candidate = Masked(times[j + 1]);
                    if (!found || IsNearer(candidate, result, origin)) {
                        result = candidate;
                        found = true;
                    }
                    break;
                }
                --j;
                continue;
            }
            if (GetTickCount() > deadline) {
                Unlock();
                return false;
            }
            const std::int64_t blockStart = Masked(times[0]);
            // One nanosecond before the block's first stamp reaches the previous block.
            std::int64_t before = blockStart - 1;
            Unlock();
            count = LockBlock(&before, &blockEnd, &data, &times, &first);
            held = count > 0;
            // A time before the first block finds the first block again.
            if (held && Masked(times[0]) >= blockStart)
                break;
            j = count - 1;
        }
    }
    // Releases the level still held from whichever direction ran last.
    if (held)
        Unlock();
    if (!found || !WithinWindow(origin, result, window))
        return false;
    *time = result;
    return true;
}

// For other types, the plug-in judges each run of three consecutive samples a, b, c and may report
// a change time. The search walks forward from the sample k holding origin, then backward, and
// keeps the nearer result. A feature of −1 from the backward walk is ignored. The deadline is
// checked every 10000 steps; running out ends a walk, but results found so far still count. Each
// SampleAt takes and releases the lock on its own.
bool CSignal::FindNearestValueChange(std::int64_t* time, std::int64_t window, DWORD deadline)
{
    if (IsEdgeType(GetDataType()))
        return FindNearestEdge(time, window, SearchForward | SearchBackward, deadline);
    const std::int64_t origin = *time;
    const bool unlimited = window == UnlimitedWindow;
    std::int64_t k = -1;
    std::int64_t foundTime = 0;
    if (!FindSample(origin, &k, &foundTime, nullptr, nullptr) || (foundTime & NoValueBit))
        return false;
    bool found = false;
    std::int64_t result = 0;

    Sample a = SampleAt(k);
    Sample b = SampleAt(k + 1);
    // With a limited window the walk stops once a lies at or beyond origin + window.
    for (std::int64_t i = k + 1; unlimited || a.time < origin + window; ++i) {
        if (i % 10000 == 0 && GetTickCount() > deadline)
            break;
        const Sample c = SampleAt(i + 1);
        // The walk ends at the last sample, or when the middle sample has no value (NaN).
        if (!c.found || std::isnan(b.value))
            break;
        std::int64_t feature = 0;
        if (m_plugin->FindValueChange(a.value, a.time, b.value, b.time, c.value, c.time, &feature)) {
            result = feature;
            found = true;
            break;
        }
        a = b;
        b = c;
    }

    // The backward walk starts with b at sample k and c at k + 1, and steps a down from k − 1.
    Sample c = SampleAt(k + 1);
    b = SampleAt(k);
    for (std::int64_t i = k; unlimited || c.time > origin - window;) {
        if (i % 10000 == 0 && GetTickCount() > deadline)
            break;
        --i;
        a = SampleAt(i);
        if (!a.found || std::isnan(b.value))
            break;
        std::int64_t feature = 0;
        if (m_plugin->FindValueChange(a.value, a.time, b.value, b.time, c.value, c.time, &feature)) {
            if (feature != -1 && (!found || IsNearer(feature, result, origin))) {
                result = feature;
                found = true;
            }
            break;
        }
        c = b;
        b = a;
    }
    if (!found || !WithinWindow(origin, result, window))
        return false;
    *time = result;
    return true;
}

// Grows the range observed over the whole signal. m_observedProgress is the index of the next
// sample to scan. Edge types get a fixed 0 to 1 and always answer false. Other types scan block by
// block from the progress index, skip samples without value, and report a changed minimum or
// maximum to the plug-in.
bool CSignal::UpdateValueRange()
{
    const std::int64_t count = m_data->GetSampleCount();
    if (IsEdgeType(GetDataType())) {
        // Once samples beyond the progress index exist, the range is set to 0 and 1 and progress
        // jumps to the last index.
        if (m_observedProgress < count - 1) {
            m_observedMin = 0.0;
            m_observedMax = 1.0;
            m_observedProgress = count - 1;
        }
        return false;
    }
    const double oldMin = m_observedMin;
    const double oldMax = m_observedMax;
    // Its reads replace the block an outer lock of this thread cached.
    if (m_sampleLock.IsOwnedByCurrentThread())
        ResetBlockCache();
    const DWORD start = GetTickCount();
    // Blocks are scanned until GetTickCount moves on from its first reading, so one call takes
    // about one tick; the rest waits for the next timer tick.
    do {
        // A plug-in without a value range marks the scan as finished at once.
        if (!m_plugin->HasValueRange())
            m_observedProgress = count;
        if (m_observedProgress >= count)
            break;
        std::int64_t first = m_observedProgress;
        const std::uint8_t* data = nullptr;
        std::uint32_t length = 0;
        DM::StampView stamps;
        std::int64_t blockCount = 0;
        const DM::ResultCode code = m_data->FindBlockBySample(first, data, length, stamps, blockCount);
        // Refused while another signal's error waits to be reported: the
        // next refresh tries again.
        if (code == DM::Result::EarlierError)
            break;
        if (code != DM::Result::Success || blockCount <= 0) {
            // The scan ends for the life of the signal.
            m_observedProgress = std::numeric_limits<std::int64_t>::max();
            break;
        }
        // The block may start before the progress index: with first 1000 and progress 1050,
        // scanning starts at block index 50.
        for (std::int64_t i = m_observedProgress - first; i < blockCount; ++i) {
            if (stamps[i] & NoValueBit)
                continue;
            const double v = m_plugin->GetRawValue(data, static_cast<int>(i));
            if (v < m_observedMin)
                m_observedMin = v;
            if (v > m_observedMax)
                m_observedMax = v;
        }
        m_observedProgress = first + blockCount;
        // The block read above is held: releasing it cannot fail.
        (void)m_data->ReleaseReadBlocks();
    } while (GetTickCount() == start);
    const bool changed = m_observedMin != oldMin || m_observedMax != oldMax;
    if (changed)
        m_plugin->SetDataRange(m_observedMin, m_observedMax);
    return changed;
}

// Widens the caller's minimum and maximum with the valued samples between from and to, walking
// block by block with the offset applied. Answers true when the window was covered or the data
// ended. Answers false when the deadline passed, after widening the bounds with the observed
// whole-signal range.
bool CSignal::GetValueRangeInTimeRange(std::int64_t from, std::int64_t to, double* minimum, double* maximum,
                                       DWORD deadline)
{
    if (!m_plugin->HasValueRange())
        return true;
    std::int64_t t = from;
    while (true) {
        std::int64_t blockTime = t;
        std::int64_t blockEnd = 0;
        const void* data = nullptr;
        const std::int64_t* times = nullptr;
        std::int64_t first = 0;
        const int count = LockBlock(&blockTime, &blockEnd, &data, &times, &first);
        if (count <= 0)
            return true;
        // When all the block's samples lie between from and to, each sample is taken without the
        // per-sample test.
        const bool whole = Masked(times[0]) > from && times[count - 1] < to;
        for (int i = 0; i < count; ++i) {
            if (times[i] & NoValueBit)
                continue;
            const std::int64_t stamp = Masked(times[i]);
            // A sample before from counts when its value still holds at from.
            if (whole || (stamp >= from && stamp < to) || (stamp < from && Masked(times[i + 1]) >= from)) {
                const double v = m_plugin->GetRawValue(data, i);
                if (v < *minimum)
                    *minimum = v;
                if (v > *maximum)
                    *maximum = v;
            }
        }
        Unlock();
        // A block ending at or after to covers the rest of the window.
        if (blockEnd >= to)
            return true;
        // The next block is looked up at this block's end stamp.
        t = blockEnd;
        if (GetTickCount() >= deadline) {
            // The window is unfinished: what was seen of the whole signal stands in.
            if (m_observedMin < *minimum)
                *minimum = m_observedMin;
            if (m_observedMax > *maximum)
                *maximum = m_observedMax;
            return false;
        }
    }
}
