// Stages of the repair from the time blocks to the orphans: the copy of each
// time block to keep, what each time block says of its data blocks, and the
// time blocks no data block uses.

#include "dm/CRepairer.h"

#include <algorithm>
#include <set>

#include "dm/ByteOrder.h"
#include "dm/IndexEntry.h"
#include "dm/SignalStoreValues.h"
#include "dm/StampOrder.h"
#include "dm/TimeBlockHeader.h"

namespace DM {

namespace {

void DescribeStamps(CRepairer::Fact& fact, const uint8_t* stamps)
{
    const OrderedStamps ordered = FindOrderedStamps(stamps, fact.count, 0, EndOfStampTime);
    fact.inOrder = ordered.count;
    fact.minStep = ordered.minStep;
    fact.firstStamp = ordered.count > 0 ? ordered.first : static_cast<int64_t>(LoadLE64(stamps)) & StampTimeMask;
    fact.lastStamp = ordered.count > 0 ? ordered.last : fact.firstStamp;
    fact.withValue = CountStampsWithValue(stamps, fact.count);
}

} // namespace

uint32_t CRepairer::FirstOfList(uint32_t listId)
{
    const auto known = m_firstOfList.find(listId);
    if (known != m_firstOfList.end())
        return known->second;
    Block list(0, 0, 0);
    uint32_t first = 0;
    if (m_output.ReadBlock(listId, list) == Result::Success && list.GetKind() == BlockKind::SharedTimeList &&
        list.GetLength() >= 4)
        first = LoadLE32(list.GetData());
    m_firstOfList[listId] = first;
    return first;
}

std::pair<uint32_t, bool> CRepairer::TimeCopyScore(const Block& time, uint8_t kind)
{
    TimeBlockHeader header;
    if (TimeBlockHeader::Parse(time.GetData(), time.GetLength(), header) != 0 || header.stampCount < 1)
        return {0, false};
    // The data block, or the first of a shared time block's list, names the
    // signal, whose record bounds its times.
    const uint32_t dataId = kind == BlockKind::SharedTime ? FirstOfList(header.ownerId) : header.ownerId;
    int64_t count = header.stampCount;
    int64_t low = 0, high = EndOfStampTime;
    bool exact = false;
    const uint32_t indexId = dataId != 0 ? IndexOfData(dataId) : 0;
    if (indexId != 0) {
        // An own time block counts no more samples than its data block
        // holds, and one with a stamp for each of them is its own.
        const HeldValues held = ValuesUnder(dataId, ShapeOfIndex(indexId));
        if (kind == BlockKind::SignalTime && held.values >= 0) {
            count = std::min(count, held.values);
            exact = held.whole && held.values == header.stampCount;
        }
        const auto record = m_signalRecords.find(indexId);
        if (record != m_signalRecords.end() && record->second.minTime >= 0) {
            low = record->second.minTime;
            if (m_damagedWasClosed && record->second.maxTime > low)
                high = record->second.maxTime;
        }
    }
    return {FindOrderedStamps(time.GetData() + header.headerLength, static_cast<uint32_t>(count), low, high).count,
            exact};
}

ResultCode CRepairer::ChooseTimeCopy(uint32_t id, uint8_t kind)
{
    const std::vector<Copy> others = OtherCopies(id);
    if (others.empty())
        return Result::Success;
    Block current(0, 0, 0);
    const ResultCode code = m_output.ReadBlock(id, current);
    if (code != Result::Success)
        return code;
    auto bestScore = TimeCopyScore(current, kind);
    std::unique_ptr<Block> best;
    try {
        for (const Copy& copy : others) {
            if (!ValidateHeader(copy.position) || m_work->GetKind() != kind)
                continue;
            const auto score = TimeCopyScore(*m_work, kind);
            if (score > bestScore) {
                bestScore = score;
                best = std::move(m_work);
            }
        }
    } catch (const FileException&) {
        return Result::RepairReadFailed;
    }
    m_work.reset();
    if (!best)
        return Result::Success;
    m_work = std::move(best);
    m_fromEarlierCopies.insert(id);
    const ResultCode written = WriteSalvaged(kind);
    m_work.reset();
    return written;
}

void CRepairer::EnterFact(const Fact& fact)
{
    // A data block that many time blocks name is named by damage: a few
    // candidates are all a choice needs, and more would only cost memory.
    // The one an index entry pairs it with is kept whatever came before:
    // where its stamps fit, it serves.
    constexpr size_t MaxTimeBlocksPerData = 8;
    if (m_timeFacts.count(fact.dataBlockId) < MaxTimeBlocksPerData ||
        m_entries.Pairs(fact.dataBlockId, fact.timeBlockId))
        m_timeFacts.emplace(fact.dataBlockId, fact);
}

bool CRepairer::DescribeTimeBlock(uint32_t timeBlockId, Fact& fact)
{
    Block time(0, 0, 0);
    TimeBlockHeader header;
    if (m_output.ReadBlock(timeBlockId, time) != Result::Success ||
        TimeBlockHeader::Parse(time.GetData(), time.GetLength(), header) != 0 || header.stampCount < 1)
        return false;
    fact = Fact{};
    fact.timeBlockId = timeBlockId;
    fact.firstSample = header.firstSample;
    fact.count = static_cast<uint32_t>(std::min<int64_t>(header.stampCount, UINT32_MAX));
    if (time.GetKind() == BlockKind::SharedTime)
        fact.listId = header.ownerId;
    else
        fact.dataBlockId = header.ownerId;
    DescribeStamps(fact, time.GetData() + header.headerLength);
    fact.stampsDamaged = fact.inOrder < fact.count || (time.GetLength() - header.headerLength) % 8 != 0;
    fact.orderedPrefix = LeadingOrderedStamps(time.GetData() + header.headerLength, fact.count);
    fact.leadingStamp = static_cast<int64_t>(LoadLE64(time.GetData() + header.headerLength)) & StampTimeMask;
    return true;
}

bool CRepairer::EndFactAt(Fact& fact, int64_t count)
{
    Block time(0, 0, 0);
    TimeBlockHeader header;
    if (m_output.ReadBlock(fact.timeBlockId, time) != Result::Success ||
        TimeBlockHeader::Parse(time.GetData(), time.GetLength(), header) != 0 || header.stampCount < count)
        return false;
    fact.count = static_cast<uint32_t>(count);
    DescribeStamps(fact, time.GetData() + header.headerLength);
    return true;
}

void CRepairer::EnterSharedTimeFacts()
{
    // The data blocks index entries pair with each time block.
    std::map<uint32_t, std::vector<uint32_t>> pairedWith;
    for (const auto& [dataId, naming] : m_entries.AllNaming())
        for (const auto& [indexId, entry] : naming)
            pairedWith[entry.timeBlockId].push_back(dataId);
    for (const auto& [listId, candidates] : m_sharedTimesOfList) {
        Block list(0, 0, 0);
        if (m_output.ReadBlock(listId, list) != Result::Success || list.GetKind() != BlockKind::SharedTimeList)
            continue;
        const uint32_t named = list.GetLength() / 4;
        std::vector<uint32_t> ids;
        for (uint32_t at = 0; at + 4 <= list.GetLength(); at += 4) {
            const uint32_t id = LoadLE32(list.GetData() + at);
            const auto shape = m_shapes.find(id);
            if (shape != m_shapes.end() && shape->second.kind == BlockKind::SignalData)
                ids.push_back(id);
        }
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        // Of several shared time blocks naming one list, only one can be
        // its: the one index entries pair with more of the list's blocks.
        const auto entriesOf = [&](const Fact& candidate) {
            const auto paired = pairedWith.find(candidate.timeBlockId);
            return paired == pairedWith.end()
                       ? std::ptrdiff_t{0}
                       : std::count_if(paired->second.begin(), paired->second.end(),
                                       [&](uint32_t id) { return std::binary_search(ids.begin(), ids.end(), id); });
        };
        const Fact* chosen = candidates.size() == 1 ? &candidates.front() : nullptr;
        if (candidates.size() > 1) {
            std::ptrdiff_t best = 0;
            for (const Fact& candidate : candidates) {
                const std::ptrdiff_t entries = entriesOf(candidate);
                if (entries > best) {
                    best = entries;
                    chosen = &candidate;
                } else if (entries == best) {
                    chosen = nullptr;
                }
            }
        }
        if (chosen == nullptr)
            continue;
        // Where each entry of the list names a data block of its own, one
        // that no index entry pairs with another time block, and the list
        // names each block that index entries pair with its time block, the
        // list is whole, and its time block serves no other.
        const auto pairedElsewhere = [&](uint32_t id) {
            const RepairIndexEntries::Naming* naming = m_entries.NamingOf(id);
            return naming != nullptr && std::any_of(naming->begin(), naming->end(), [&](const auto& named) {
                       return named.second.timeBlockId != chosen->timeBlockId;
                   });
        };
        const auto paired = pairedWith.find(chosen->timeBlockId);
        const bool namesPaired =
            paired == pairedWith.end() || std::all_of(paired->second.begin(), paired->second.end(), [&](uint32_t id) {
                return std::binary_search(ids.begin(), ids.end(), id);
            });
        if (named > 0 && list.GetLength() % 4 == 0 && ids.size() == named && namesPaired &&
            std::none_of(ids.begin(), ids.end(), pairedElsewhere))
            m_timesOfWholeLists.insert(chosen->timeBlockId);
        Fact fact = *chosen;
        for (uint32_t id : ids) {
            fact.dataBlockId = id;
            EnterFact(fact);
        }
    }
    m_sharedTimesOfList.clear();
}

ResultCode CRepairer::TimeFactStep(bool& stageEnded, int& percent)
{
    uint32_t id = 0;
    uint8_t kind = 0;
    if (!WalkSalvaged(stageEnded, percent, 77, 3, id, kind) ||
        (kind != BlockKind::SignalTime && kind != BlockKind::SharedTime))
        return Result::Success;
    const ResultCode code = ChooseTimeCopy(id, kind);
    if (code != Result::Success)
        return code;
    Fact fact;
    if (!DescribeTimeBlock(id, fact))
        return Result::Success;
    if (kind == BlockKind::SignalTime) {
        EnterFact(fact);
        return Result::Success;
    }
    const auto list = m_salvagedKinds.find(fact.listId);
    if (list != m_salvagedKinds.end() && list->second == BlockKind::SharedTimeList)
        m_sharedTimesOfList[fact.listId].push_back(fact);
    return Result::Success;
}

ResultCode CRepairer::OrphanStep(bool& stageEnded, int& percent)
{
    if (m_salvagedTimeBlocks.empty()) {
        stageEnded = true;
        return Result::Success;
    }
    const uint32_t id = *m_salvagedTimeBlocks.begin();
    m_salvagedTimeBlocks.erase(m_salvagedTimeBlocks.begin());
    ++m_progress;
    percent = StagePercent(85, 5);
    return m_output.FreeBlockInFile(id);
}

} // namespace DM
