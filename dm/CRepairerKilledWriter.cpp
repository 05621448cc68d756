// The one rule of the repair that keeps a data block whose values run past
// the stamps of its time block: the pair a killed writer's last save left
// unequal. Everywhere else such a pair is damage, since a stamp cut from a
// time block or a value repeated in a data block looks the same, and its
// values would stand at stamps that are not theirs.

#include "dm/CRepairer.h"

#include <algorithm>

#include "dm/ByteOrder.h"
#include "dm/SignalStoreValues.h"
#include "dm/TimeBlockHeader.h"
#include "dm/VaryingSamples.h"

namespace DM {

// A writer saves a data block and its time block apart, in no set order, and
// goes on appending to both between the two writes. Killed, it leaves the
// pair its last save was writing unequal: the data block's newest values
// past the stamps its time block was saved with. Such a pair keeps the
// samples of its stamps where all of these hold:
//  1. the writer never closed the file: a close saves every block in full;
//  2. the time block is the data block's own: it names the block, serves no
//     shared-time list, and no index entry pairs the block with another;
//  3. its stamps stand in order;
//  4. it is its signal's last pair, or the one before it where the last
//     starts right after this block's values: the last save can have
//     written the whole block and the next pair, but not yet its stamps;
//  5. the block's values before its last one are shorter than the longest
//     other block of its signal: the writer closes a pair at that length;
//  6. where the stamps step regularly, a gap of twice the step is a stamp
//     lost to damage, not a pause: only the samples before it are kept.
bool CRepairer::IsKilledWritersPair(uint32_t indexId, const Fact& fact, const HeldValues& held)
{
    const auto time = m_shapes.find(fact.timeBlockId);
    const uint32_t entryTime = m_entries.EntryTimeOf(fact.dataBlockId, indexId);
    return !m_damagedWasClosed && fact.listId == 0 && time != m_shapes.end() &&
           time->second.kind == BlockKind::SignalTime && time->second.owner == fact.dataBlockId &&
           (entryTime == 0 || entryTime == fact.timeBlockId) && !fact.stampsDamaged && held.whole &&
           held.values > fact.count && AmongLastPairs(indexId, fact, held.values) &&
           !LongerThanItsSignalCloses(indexId, fact.dataBlockId, held.values);
}

int64_t CRepairer::KilledWritersSamples(uint32_t indexId, const Fact& fact, const HeldValues& held)
{
    return IsKilledWritersPair(indexId, fact, held) ? StampsBeforeGap(fact) : -1;
}

bool CRepairer::AmongLastPairs(uint32_t indexId, const Fact& fact, int64_t values)
{
    if (!m_pairStartsKnown) {
        // Where each data block's own time blocks start it, by the index its
        // owner word names.
        for (const auto& [dataId, candidate] : m_timeFacts)
            if (candidate.listId == 0 && candidate.dataBlockId == dataId)
                m_pairStarts[OwnerWordOf(dataId)].emplace(candidate.firstSample, dataId);
        m_pairStartsKnown = true;
    }
    const auto starts = m_pairStarts.find(indexId);
    if (starts == m_pairStarts.end())
        return true;
    uint32_t laterData = 0;
    int64_t laterStart = 0;
    for (auto it = starts->second.upper_bound({fact.firstSample, UINT32_MAX}); it != starts->second.end(); ++it) {
        if (it->second == fact.dataBlockId)
            continue;
        if (laterData != 0 && laterData != it->second)
            return false;
        if (laterData == 0)
            laterStart = it->first;
        laterData = it->second;
    }
    int64_t end = 0;
    return laterData == 0 || (!__builtin_add_overflow(fact.firstSample, values, &end) && laterStart == end);
}

bool CRepairer::LongerThanItsSignalCloses(uint32_t indexId, uint32_t dataId, int64_t values)
{
    const uint32_t longest = LongestOtherData(indexId, dataId);
    const SampleShape shape = ShapeOfIndex(indexId);
    if (longest == 0 || !shape.known || values < 1)
        return false;
    uint64_t beforeLast = 4;
    if (!shape.varying) {
        beforeLast += static_cast<uint64_t>(values - 1) * shape.size;
    } else {
        Block data(0, 0, 0);
        size_t consumed = 0;
        if (m_output.ReadBlock(dataId, data) != Result::Success || data.GetLength() < 4)
            return false;
        (void)CountVaryingSamples(data.GetData() + 4, data.GetLength() - 4, values - 1, &consumed);
        beforeLast += consumed;
    }
    return beforeLast >= longest;
}

int64_t CRepairer::StampsBeforeGap(const Fact& fact)
{
    Block time(0, 0, 0);
    TimeBlockHeader header;
    if (m_output.ReadBlock(fact.timeBlockId, time) != Result::Success ||
        TimeBlockHeader::Parse(time.GetData(), time.GetLength(), header) != 0 || header.stampCount < fact.count)
        return fact.count;
    const uint8_t* stamps = time.GetData() + header.headerLength;
    const auto stamp = [stamps](uint32_t i) {
        return static_cast<int64_t>(LoadLE64(stamps + 8 * static_cast<uint64_t>(i))) & StampTimeMask;
    };
    if (fact.count < 3)
        return fact.count;
    int64_t step = INT64_MAX;
    for (uint32_t i = 1; i < fact.count; ++i)
        step = std::min(step, stamp(i) - stamp(i - 1));
    uint32_t steps = 0, firstGap = 0, gaps = 0;
    for (uint32_t i = 1; i < fact.count; ++i) {
        const int64_t difference = stamp(i) - stamp(i - 1);
        if (difference == step) {
            ++steps;
        } else if (step < INT64_MAX / 2 && difference == 2 * step) {
            firstGap = gaps++ == 0 ? i : firstGap;
        } else {
            return fact.count;
        }
    }
    return gaps > 0 && gaps < steps ? firstGap : fact.count;
}

} // namespace DM
