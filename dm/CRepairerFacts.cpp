// Stages of the repair from the time blocks to the orphans: the copy of each
// time block to keep, what each time block says of its data blocks, the data
// blocks that can be placed, and the time blocks no data block uses.

#include "dm/CRepairer.h"

#include <algorithm>
#include <tuple>

#include "dm/ByteOrder.h"
#include "dm/IndexEntry.h"
#include "dm/SignalStoreValues.h"
#include "dm/StampOrder.h"
#include "dm/TimeBlockHeader.h"
#include "dm/VaryingSamples.h"

namespace DM {

namespace {

void DescribeStamps(CRepairer::Fact& fact, const uint8_t* stamps)
{
    const OrderedStamps ordered = FindOrderedStamps(stamps, fact.count, 0, EndOfStampTime);
    fact.inOrder = ordered.count;
    fact.minStep = ordered.minStep;
    fact.firstStamp = ordered.count > 0 ? ordered.first : static_cast<int64_t>(LoadLE64(stamps)) & StampTimeMask;
    fact.lastStamp = ordered.count > 0 ? ordered.last : fact.firstStamp;
}

} // namespace

uint32_t CRepairer::TimeCopyScore(const Block& time, uint8_t kind)
{
    TimeBlockHeader header;
    if (TimeBlockHeader::Parse(time.GetData(), time.GetLength(), header) != 0 || header.stampCount < 1)
        return 0;
    // The data block, or the first of a shared time block's list, names the
    // signal, whose record bounds its times.
    uint32_t dataId = header.ownerId;
    Block list(0, 0, 0);
    if (kind == BlockKind::SharedTime) {
        dataId = 0;
        if (m_output.ReadBlock(header.ownerId, list) == Result::Success &&
            list.GetKind() == BlockKind::SharedTimeList && list.GetLength() >= 4)
            dataId = LoadLE32(list.GetData());
    }
    int64_t count = header.stampCount;
    int64_t low = 0, high = EndOfStampTime;
    Block data(0, 0, 0);
    if (dataId != 0 && m_output.ReadBlock(dataId, data) == Result::Success && data.GetKind() == BlockKind::SignalData &&
        data.GetLength() >= 4) {
        const uint32_t indexId = OwnerOf(dataId, data);
        // An own time block counts no more samples than its data block holds.
        if (kind == BlockKind::SignalTime)
            count = HeldSamples(indexId, data, count);
        const auto record = m_signalRecords.find(indexId);
        if (record != m_signalRecords.end() && !record->second.contested && record->second.minTime >= 0) {
            low = record->second.minTime;
            if (m_damagedWasClosed && record->second.maxTime > low)
                high = record->second.maxTime;
        }
    }
    return FindOrderedStamps(time.GetData() + header.headerLength, static_cast<uint32_t>(count), low, high).count;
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
    uint32_t bestScore = TimeCopyScore(current, kind);
    std::unique_ptr<Block> best;
    try {
        for (const Copy& copy : others) {
            if (!ValidateHeader(copy.position) || m_work->GetKind() != kind)
                continue;
            const uint32_t score = TimeCopyScore(*m_work, kind);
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
    const ResultCode written = WriteSalvaged(kind);
    m_work.reset();
    return written;
}

void CRepairer::EnterFact(const Fact& fact)
{
    m_timeFacts.emplace(fact.dataBlockId, fact);
}

bool CRepairer::ChooseFact(uint32_t dataId, int64_t values, Fact& chosen)
{
    // The time blocks that name the data block: damage to one's owner word
    // may make it name the wrong one. The one its index entry pairs it with
    // holds its stamps; else one with a stamp for each of its values; else,
    // as the time merge leaves them, a shared one before a plain one and of
    // two shared ones the lower list id. A plain time block serves one data
    // block only.
    const auto [begin, end] = m_timeFacts.equal_range(dataId);
    const auto paired = m_timeOfData.find(dataId);
    const auto rank = [&](const Fact& fact) {
        return std::tuple(paired != m_timeOfData.end() && paired->second == fact.timeBlockId,
                          values >= 0 && values == fact.count, fact.listId != 0,
                          fact.listId == 0 ? 0 : -static_cast<int64_t>(fact.listId));
    };
    const Fact* best = nullptr;
    for (auto it = begin; it != end; ++it) {
        const Fact& fact = it->second;
        if (fact.listId == 0 && m_ownTimeBlockUsers.count(fact.timeBlockId) != 0)
            continue;
        if (best == nullptr || rank(fact) > rank(*best))
            best = &fact;
    }
    if (best != nullptr) {
        chosen = *best;
        return true;
    }
    return FactFromEntry(dataId, chosen) &&
           (chosen.listId != 0 || m_ownTimeBlockUsers.count(chosen.timeBlockId) == 0);
}

void CRepairer::EnterTimeFacts(uint32_t timeBlockId, const uint8_t* data, uint32_t length, bool shared)
{
    TimeBlockHeader header;
    if (TimeBlockHeader::Parse(data, length, header) != 0 || header.stampCount < 1)
        return;
    Fact fact;
    fact.timeBlockId = timeBlockId;
    fact.firstSample = header.firstSample;
    fact.count = static_cast<uint32_t>(header.stampCount);
    fact.found = fact.count;
    DescribeStamps(fact, data + header.headerLength);
    if (!shared) {
        fact.dataBlockId = header.ownerId;
        EnterFact(fact);
        return;
    }
    Block list(0, 0, 0);
    if (m_output.ReadBlock(header.ownerId, list) != Result::Success || list.GetKind() != BlockKind::SharedTimeList)
        return;
    fact.listId = header.ownerId;
    const uint8_t* ids = list.GetData();
    for (uint32_t i = 0; i + 4 <= list.GetLength(); i += 4) {
        fact.dataBlockId = LoadLE32(ids + i);
        EnterFact(fact);
    }
}

void CRepairer::EnterIndexEntries(uint32_t indexId, const Block& index)
{
    for (uint32_t at = 0; at + IndexEntry::Size <= index.GetLength(); at += IndexEntry::Size) {
        const IndexEntry read = IndexEntry::Read(index.GetData() + at);
        const auto [entry, added] = m_indexOfData.emplace(read.dataBlockId, indexId);
        if (!added && entry->second != indexId)
            entry->second = 0;
        m_timeOfData[read.dataBlockId] = read.timeBlockId;
    }
}

bool CRepairer::FactFromEntry(uint32_t dataId, Fact& fact)
{
    const auto paired = m_timeOfData.find(dataId);
    if (paired == m_timeOfData.end())
        return false;
    const auto kind = m_salvagedKinds.find(paired->second);
    Block time(0, 0, 0);
    TimeBlockHeader header;
    if (kind == m_salvagedKinds.end() ||
        (kind->second != BlockKind::SignalTime && kind->second != BlockKind::SharedTime) ||
        m_output.ReadBlock(paired->second, time) != Result::Success ||
        TimeBlockHeader::Parse(time.GetData(), time.GetLength(), header) != 0 || header.stampCount < 1)
        return false;
    fact = Fact{};
    fact.timeBlockId = paired->second;
    fact.dataBlockId = dataId;
    fact.firstSample = header.firstSample;
    fact.count = static_cast<uint32_t>(header.stampCount);
    fact.found = fact.count;
    // A shared block keeps serving its list; this signal's samples get an
    // own time block should any stamp have to go.
    fact.listId = kind->second == BlockKind::SharedTime ? header.ownerId : 0;
    DescribeStamps(fact, time.GetData() + header.headerLength);
    return true;
}

uint32_t CRepairer::OwnerOf(uint32_t dataId, const Block& data) const
{
    // One flipped bit of the owner word may name another signal's index: the
    // one index whose entries name the data block outweighs it.
    const auto named = m_indexOfData.find(dataId);
    return named != m_indexOfData.end() && named->second != 0 ? named->second : LoadLE32(data.GetData());
}

ResultCode CRepairer::TimeFactStep(bool& stageEnded, int& percent)
{
    uint32_t id = 0;
    uint8_t kind = 0;
    if (!WalkSalvaged(stageEnded, percent, 77, 3, id, kind))
        return Result::Success;
    if (kind == BlockKind::SignalIndex) {
        Block index(0, 0, 0);
        const ResultCode code = m_output.ReadBlock(id, index);
        if (code == Result::Success)
            EnterIndexEntries(id, index);
        return code;
    }
    if (kind != BlockKind::SignalTime && kind != BlockKind::SharedTime)
        return Result::Success;
    ResultCode code = ChooseTimeCopy(id, kind);
    if (code != Result::Success)
        return code;
    Block block(0, 0, 0);
    code = m_output.ReadBlock(id, block);
    if (code != Result::Success)
        return code;
    EnterTimeFacts(id, block.GetData(), block.GetLength(), kind == BlockKind::SharedTime);
    return Result::Success;
}

ResultCode CRepairer::DataBlockStep(bool& stageEnded, int& percent)
{
    uint32_t id = 0;
    uint8_t kind = 0;
    if (!WalkSalvaged(stageEnded, percent, 80, 5, id, kind) || kind != BlockKind::SignalData)
        return Result::Success;
    Block block(0, 0, 0);
    const ResultCode code = m_output.ReadBlock(id, block);
    if (code != Result::Success)
        return code;
    Fact fact;
    if (block.GetLength() < 4) {
        (void)m_output.FreeBlockInFile(id);
        return Result::Success;
    }
    const uint32_t indexId = OwnerOf(id, block);
    const int64_t values = ValuesHeld(indexId, block);
    bool placed = ChooseFact(id, values, fact);
    if (placed) {
        fact.dataLength = block.GetLength();
        // A sample is a value with its stamp: stamps past the values, and
        // bytes past the samples (a block that grew), are none.
        if (values >= 0)
            fact.found = static_cast<uint32_t>(std::min<int64_t>(values, fact.count));
        // A writer saves its blocks one at a time and may append to a pair
        // between two writes, so a killed one can leave a time block that
        // counts samples its data block never received. Those samples are
        // missing, and the gap after the ones held is filled as any other.
        if (values >= 0 && values < fact.count)
            placed = values > 0 && EndFactAt(fact, values);
    }
    if (!placed) {
        // Without its stamps a data block cannot be placed, and its values
        // are no samples. Freeing it only saves space in the output; a block
        // left behind is unreferenced.
        (void)m_output.FreeBlockInFile(id);
        return Result::Success;
    }
    m_salvagedTimeBlocks.erase(fact.timeBlockId);
    m_salvagedTimeBlocks.erase(fact.listId);
    if (fact.listId == 0)
        m_ownTimeBlockUsers.insert(fact.timeBlockId);
    m_foundSamples += fact.found;
    m_factsPerIndex[indexId].push_back(fact);
    return Result::Success;
}

int64_t CRepairer::ValuesHeld(uint32_t indexId, const Block& data) const
{
    const auto record = m_signalRecords.find(indexId);
    if (record == m_signalRecords.end() || !record->second.shapeKnown || record->second.contested)
        return -1;
    const uint8_t* values = data.GetData() + 4;
    const uint32_t length = data.GetLength() - 4;
    if (record->second.varying)
        return CountVaryingSamples(values, length, UINT32_MAX);
    return length / record->second.sampleSize;
}

int64_t CRepairer::HeldSamples(uint32_t indexId, const Block& data, int64_t count) const
{
    const int64_t values = ValuesHeld(indexId, data);
    return values < 0 ? count : std::min(count, values);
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
