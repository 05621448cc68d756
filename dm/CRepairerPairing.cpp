// The data-block stage of the repair: each data block goes to the index its
// references agree on and takes the time block that its references and its
// values agree on. Where they disagree, or two candidates remain that say
// different things, the block is not placed and its samples count as found
// and not recovered: a sample under the wrong signal or at the wrong stamp
// is worse than one reported lost.

#include "dm/CRepairer.h"

#include <algorithm>
#include <tuple>

#include "dm/ByteOrder.h"
#include "dm/VaryingSamples.h"

namespace DM {

namespace {

// The whole samples of a shape in a data block's values.
CRepairer::HeldValues ValuesIn(const uint8_t* values, uint32_t length, const CRepairer::SampleShape& shape)
{
    if (!shape.varying)
        return {length / shape.size, length % shape.size == 0};
    size_t consumed = 0;
    const int64_t count = CountVaryingSamples(values, length, INT64_MAX, &consumed);
    return {count, consumed == length};
}

} // namespace

CRepairer::SampleShape CRepairer::ShapeOfIndex(uint32_t indexId) const
{
    const auto record = m_signalRecords.find(indexId);
    return record != m_signalRecords.end() ? record->second.shape : SampleShape{};
}

CRepairer::HeldValues CRepairer::ValuesUnder(uint32_t dataId, const SampleShape& shape)
{
    const auto found = m_shapes.find(dataId);
    if (!shape.known || found == m_shapes.end() || found->second.kind != BlockKind::SignalData ||
        found->second.length < 4)
        return {};
    if (!shape.varying)
        return ValuesIn(nullptr, found->second.length - 4, shape);
    const auto counted = m_varyingValues.find(dataId);
    if (counted != m_varyingValues.end())
        return counted->second;
    HeldValues held{0, false};
    Block data(0, 0, 0);
    if (m_output.ReadBlock(dataId, data) == Result::Success && data.GetLength() >= 4)
        held = ValuesIn(data.GetData() + 4, data.GetLength() - 4, shape);
    m_varyingValues[dataId] = held;
    return held;
}

uint32_t CRepairer::IndexSupport(uint32_t dataId, uint32_t indexId) const
{
    const auto shape = m_shapes.find(dataId);
    uint32_t support = shape != m_shapes.end() && shape->second.owner == indexId ? 1 : 0;
    const RepairIndexEntries::Naming* naming = m_entries.NamingOf(dataId);
    if (naming == nullptr)
        return support;
    for (const auto& [index, entry] : *naming) {
        if (index != indexId)
            continue;
        ++support;
        // The entry pairs it with a time block that names it as well.
        const uint32_t time = entry.timeBlockId;
        const auto [begin, end] = m_timeFacts.equal_range(dataId);
        const auto timeShape = m_shapes.find(time);
        const bool named = (timeShape != m_shapes.end() && timeShape->second.kind == BlockKind::SignalTime &&
                            timeShape->second.owner == dataId) ||
                           std::any_of(begin, end, [time](const auto& fact) { return fact.second.timeBlockId == time; });
        support += named ? 1 : 0;
    }
    return support;
}

uint32_t CRepairer::IndexOfData(uint32_t dataId) const
{
    std::vector<uint32_t> candidates;
    const auto shape = m_shapes.find(dataId);
    if (shape != m_shapes.end() && shape->second.owner != 0)
        candidates.push_back(shape->second.owner);
    const RepairIndexEntries::Naming* naming = m_entries.NamingOf(dataId);
    if (naming != nullptr)
        for (const auto& [index, entry] : *naming)
            candidates.push_back(index);
    // An owner word naming a block that the file does not hold and that no
    // record names is one damaged word: it does not outweigh as much support
    // for an index that the file holds.
    const auto rank = [&](uint32_t id) {
        return std::pair(IndexSupport(dataId, id), IsSalvagedIndex(id) || m_namedIds.count(id) != 0);
    };
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    // Nor does an index that only the owner word names, where its own
    // entries already give the samples an entry of another index numbers
    // the block with to blocks of their own.
    const IndexEntry* numbered = naming != nullptr && !naming->empty() ? &naming->front().second : nullptr;
    if (numbered != nullptr)
        std::erase_if(candidates, [&](uint32_t id) {
            return m_entries.EntryOf(dataId, id) == nullptr && m_entries.SlotTaken(id, dataId, numbered->firstSample);
        });
    uint32_t best = 0;
    std::pair<uint32_t, bool> bestRank{0, false};
    bool tied = false;
    for (uint32_t candidate : candidates) {
        const auto candidateRank = rank(candidate);
        if (candidateRank > bestRank) {
            best = candidate;
            bestRank = candidateRank;
            tied = false;
        } else if (candidateRank == bestRank) {
            tied = true;
        }
    }
    return tied ? 0 : best;
}

bool CRepairer::ServedElsewhere(uint32_t dataId, uint32_t timeBlockId) const
{
    const auto data = m_shapes.find(dataId);
    if (data == m_shapes.end() || data->second.kind != BlockKind::SignalData)
        return true;
    const auto [begin, end] = m_timeFacts.equal_range(dataId);
    const RepairIndexEntries::Naming* naming = m_entries.NamingOf(dataId);
    if (naming == nullptr)
        return false;
    for (const auto& [index, entry] : *naming)
        if (const uint32_t time = entry.timeBlockId;
            time != timeBlockId &&
            std::any_of(begin, end, [time](const auto& fact) { return fact.second.timeBlockId == time; }))
            return true;
    return false;
}

bool CRepairer::FactFromEntry(uint32_t dataId, uint32_t indexId, const HeldValues& held, Fact& fact)
{
    const IndexEntry* entry = m_entries.EntryOf(dataId, indexId);
    const auto time = m_shapes.find(entry != nullptr ? entry->timeBlockId : 0);
    if (time == m_shapes.end())
        return false;
    if (time->second.kind == BlockKind::SharedTime)
        return SharedFactFromEntry(*entry, held, fact);
    // One damaged word may make a time block name the wrong data block. Its
    // index entry still pairs it with its own, but only a time block whose
    // named data block has a time block of its own can be taken this way.
    const uint32_t timeId = entry->timeBlockId;
    if (time->second.kind != BlockKind::SignalTime || time->second.owner == dataId ||
        m_ownTimeBlockUsers.count(timeId) != 0 || !ServedElsewhere(time->second.owner, timeId) ||
        !DescribeTimeBlock(timeId, fact))
        return false;
    fact.dataBlockId = dataId;
    return true;
}

bool CRepairer::SharedFactFromEntry(const IndexEntry& entry, const HeldValues& held, Fact& fact)
{
    if (m_timesOfWholeLists.count(entry.timeBlockId) != 0 || !held.whole || !DescribeTimeBlock(entry.timeBlockId, fact) ||
        fact.listId == 0 || fact.stampsDamaged || held.values != fact.count || fact.leadingStamp != entry.startTime)
        return false;
    // The entry numbers the block where its time block may have lost its number.
    fact.firstSample = entry.firstSample;
    fact.dataBlockId = entry.dataBlockId;
    fact.outsideItsList = true;
    return true;
}

CRepairer::Choice CRepairer::ChooseFact(uint32_t dataId, uint32_t indexId, const HeldValues& held, Fact& chosen)
{
    std::vector<Fact> candidates;
    const auto [begin, end] = m_timeFacts.equal_range(dataId);
    for (auto it = begin; it != end; ++it)
        if (it->second.listId != 0 || m_ownTimeBlockUsers.count(it->second.timeBlockId) == 0)
            candidates.push_back(it->second);
    Fact paired;
    const bool fromEntry = candidates.empty() && FactFromEntry(dataId, indexId, held, paired);
    if (fromEntry)
        candidates.push_back(paired);
    if (candidates.empty())
        return Choice::None;
    // A time block that names the data block and that its index entry pairs
    // it with is its own: where it holds fewer stamps than the block holds
    // values, damage took stamps. So is a killed writer's, whose block's
    // last values came after its stamps. Any other with fewer stamps than
    // values belongs to samples of another shape.
    const uint32_t entryTime = m_entries.EntryTimeOf(dataId, indexId);
    const auto score = [&](const Fact& fact) {
        const bool own = fact.timeBlockId == entryTime;
        if (held.values > fact.count && (fromEntry || (!own && !IsKilledWritersPair(indexId, fact, held))))
            return -1;
        return (own ? 2 : 0) + (held.values == fact.count ? 1 : 0);
    };
    // Of candidates that say the same, the time merge leaves a shared one,
    // and of two shared ones the lower list.
    const auto preferred = [](const Fact& a, const Fact& b) {
        return std::tuple(a.listId == 0, a.listId, a.timeBlockId) < std::tuple(b.listId == 0, b.listId, b.timeBlockId);
    };
    const auto sameStamps = [](const Fact& a, const Fact& b) {
        return a.count == b.count && a.firstStamp == b.firstStamp && a.lastStamp == b.lastStamp &&
               a.firstSample == b.firstSample;
    };
    const Fact* best = &candidates.front();
    bool undecided = false;
    for (const Fact& fact : candidates) {
        if (&fact == best)
            continue;
        if (score(fact) > score(*best)) {
            best = &fact;
            undecided = false;
        } else if (score(fact) == score(*best)) {
            if (!sameStamps(fact, *best))
                undecided = true;
            else if (preferred(fact, *best))
                best = &fact;
        }
    }
    chosen = *best;
    return undecided || score(*best) < 0 ? Choice::Undecided : Choice::Chosen;
}

ResultCode CRepairer::ChooseDataCopy(uint32_t id, const SampleShape& shape, uint32_t stamps, HeldValues& held)
{
    const uint32_t owner = OwnerWordOf(id);
    try {
        for (const Copy& copy : OtherCopies(id)) {
            if (!ValidateHeader(copy.position) || m_work->GetKind() != BlockKind::SignalData ||
                m_work->GetLength() < 4 || LoadLE32(m_work->GetData()) != owner)
                continue;
            const HeldValues values = ValuesIn(m_work->GetData() + 4, m_work->GetLength() - 4, shape);
            if (!values.whole || values.values != stamps)
                continue;
            m_varyingValues.erase(id);
            m_fromEarlierCopies.insert(id);
            const ResultCode code = WriteSalvaged(BlockKind::SignalData);
            m_work.reset();
            if (code == Result::Success)
                held = values;
            return code;
        }
    } catch (const FileException&) {
        m_work.reset();
        return Result::RepairReadFailed;
    }
    m_work.reset();
    return Result::Success;
}

bool CRepairer::MayEndBeforeItsStamps(uint32_t indexId, const Fact& fact, int64_t values) const
{
    // A writer saves its blocks one at a time and may append to a pair
    // between two writes, so a killed one can leave a time block that
    // counts samples its data block never received, and a data block that
    // only an earlier copy of holds still came before its time block's last
    // save. Closed properly, the writer's blocks were all saved: only a
    // signal sharing another's stamps may end before them, in its last
    // block, where its record, saved at the close, ends it too.
    if (!m_damagedWasClosed || m_fromEarlierCopies.count(fact.dataBlockId) != 0)
        return true;
    const auto record = m_signalRecords.find(indexId);
    const RepairIndexEntries::Index* entries = m_entries.Of(indexId);
    int64_t end = 0;
    return fact.listId != 0 && record != m_signalRecords.end() &&
           !__builtin_add_overflow(fact.firstSample, values, &end) && record->second.samples == end &&
           (entries == nullptr || !entries->any || entries->lastData == fact.dataBlockId);
}

bool CRepairer::StartsAsItsEntrySays(uint32_t indexId, const Fact& fact) const
{
    const IndexEntry* entry = m_entries.EntryOf(fact.dataBlockId, indexId);
    return entry == nullptr || entry->startTime == fact.leadingStamp;
}

bool CRepairer::HoldsSamplesOf(uint32_t indexId, Fact& fact, const HeldValues& held)
{
    // A data block serves its signal only with whole samples, one for each
    // stamp. Bytes that came into it or went out of it shift the values
    // after them, and which ones cannot be told.
    if (!held.whole || held.values == 0)
        return false;
    if (held.values == fact.count)
        return true;
    // A time block that only an earlier copy of holds has its stamps'
    // values; so has a killed writer's, up to a stamp that damage took.
    if (held.values > fact.count && !fact.stampsDamaged) {
        if (m_fromEarlierCopies.count(fact.timeBlockId) != 0)
            return true;
        const int64_t kept = KilledWritersSamples(indexId, fact, held);
        const uint32_t withValue = fact.withValue;
        if (kept < 1 || (kept < fact.count && !EndFactAt(fact, kept)))
            return false;
        fact.cutAtGap = withValue - fact.withValue;
        return true;
    }
    // A time block whose stamps show damage may have lost or gained some
    // there: the stamps before the damage still have their values, where
    // the first is the one the block's index entry starts it at.
    if (fact.stampsDamaged)
        return fact.orderedPrefix > 0 && StartsAsItsEntrySays(indexId, fact) &&
               EndFactAt(fact, std::min<int64_t>(held.values, fact.orderedPrefix));
    // Samples whose values were never saved are missing, and the gap after
    // the ones held is filled as any other.
    return held.values < fact.count && MayEndBeforeItsStamps(indexId, fact, held.values) &&
           EndFactAt(fact, held.values);
}

void CRepairer::CountLost(const Fact& fact, const HeldValues& held)
{
    m_foundSamples += held.values >= 0 ? std::min<int64_t>(fact.withValue, held.values) : fact.withValue;
}

void CRepairer::CountUnplaced(uint32_t dataId, uint32_t indexId, const Fact* candidate, const HeldValues& held)
{
    // The damaged file serves the block with the time block its index
    // entry pairs it with, of its own index where it has one, else of any:
    // unless that one serves another data block, whose stamps they are.
    const IndexEntry* entry = m_entries.EntryOf(dataId, indexId);
    const RepairIndexEntries::Naming* naming = m_entries.NamingOf(dataId);
    if (entry == nullptr && naming != nullptr && !naming->empty())
        entry = &naming->front().second;
    const auto time = m_shapes.find(entry != nullptr ? entry->timeBlockId : 0);
    const bool ofAnother =
        time == m_shapes.end() ||
        (time->second.kind == BlockKind::SignalTime && time->second.owner != dataId &&
         !ServedElsewhere(time->second.owner, entry->timeBlockId)) ||
        (time->second.kind == BlockKind::SharedTime && m_timesOfWholeLists.count(entry->timeBlockId) != 0);
    Fact served;
    if (!ofAnother && DescribeTimeBlock(entry->timeBlockId, served))
        CountLost(served, held);
    else if (candidate != nullptr)
        CountLost(*candidate, held);
}

ResultCode CRepairer::DataBlockStep(bool& stageEnded, int& percent)
{
    uint32_t id = 0;
    uint8_t kind = 0;
    if (!WalkSalvaged(stageEnded, percent, 80, 5, id, kind) || kind != BlockKind::SignalData)
        return Result::Success;
    const auto shape = m_shapes.find(id);
    const uint32_t indexId = shape != m_shapes.end() && shape->second.length >= 4 ? IndexOfData(id) : 0;
    HeldValues held = ValuesUnder(id, ShapeOfIndex(indexId));
    Fact fact;
    const Choice choice = shape != m_shapes.end() && shape->second.length >= 4 ? ChooseFact(id, indexId, held, fact)
                                                                               : Choice::None;
    bool placed = choice == Choice::Chosen && indexId != 0;
    if (placed && held.values >= 0 && (!held.whole || held.values != fact.count)) {
        const ResultCode code = ChooseDataCopy(id, ShapeOfIndex(indexId), fact.count, held);
        if (code != Result::Success)
            return code;
    }
    if (placed && held.values >= 0)
        placed = HoldsSamplesOf(indexId, fact, held);
    // An index that only the owner word names keeps the samples that its
    // own blocks give.
    if (placed && m_entries.EntryTimeOf(id, indexId) == 0 && m_entries.SlotTaken(indexId, id, fact.firstSample))
        placed = false;
    if (!placed) {
        // Without stamps a data block cannot be placed, and its values are
        // no samples; with stamps that cannot be trusted they are lost.
        // Freeing it only saves space in the output; a block left behind is
        // unreferenced.
        CountUnplaced(id, indexId, choice != Choice::None ? &fact : nullptr, held);
        (void)m_output.FreeBlockInFile(id);
        return Result::Success;
    }
    fact.dataLength = shape->second.length;
    m_salvagedTimeBlocks.erase(fact.timeBlockId);
    m_salvagedTimeBlocks.erase(fact.listId);
    if (fact.listId == 0)
        m_ownTimeBlockUsers.insert(fact.timeBlockId);
    m_foundSamples += fact.withValue + fact.cutAtGap;
    m_factsPerIndex[indexId].push_back(fact);
    return Result::Success;
}

} // namespace DM
