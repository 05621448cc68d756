/*
 * Keeps, for each index block read from a damaged file, only the entries that can be right, and
 * records which index blocks name each signal data block. Enter must run once all block shapes are
 * known; the queries read what it stored. SlotTaken also builds a lookup by first sample on its
 * first call for an index, so each Enter resets that lookup along with the entry.
 */
#include "dm/RepairIndexEntries.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "dm/Block.h"

namespace DM {

void RepairIndexEntries::Clear()
{
    m_indexes.clear();
    m_naming.clear();
}

void RepairIndexEntries::Enter(uint32_t indexId, const uint8_t* entries, uint32_t length)
{
    Entered& entered = m_indexes[indexId];
    // Entering the same index again starts its entry over.
    entered = Entered{};
    Index& index = entered.index;
    std::set<uint32_t> named;
    int64_t previous = 0;
    for (uint32_t at = 0; at + IndexEntry::Size <= length; at += IndexEntry::Size) {
        const IndexEntry entry = IndexEntry::Read(entries + at);
        // Each entry is compared with the entry read just before it, kept or not. With first
        // samples 0, 100, 50, 60, the 50 is dropped but the 60 stands in order, because it follows
        // 50.
        const bool inOrder = !index.any || entry.firstSample > previous;
        previous = entry.firstSample;
        if (!inOrder)
            continue;
        if (!index.any)
            index.firstStart = entry.startTime;
        index.any = true;
        // Set before the shape checks, so the block named here need not be among the kept entries.
        index.lastData = entry.dataBlockId;
        const auto shape = m_shapes.find(entry.dataBlockId);
        // An entry is skipped if its block is not a signal data block, or if this index already
        // named that block.
        if (shape == m_shapes.end() || shape->second.kind != BlockKind::SignalData ||
            !named.insert(entry.dataBlockId).second)
            continue;
        Naming& naming = m_naming[entry.dataBlockId];
        // Once a data block has MaxIndexesPerData namings, further entries for it are left out of
        // both the naming and the kept list.
        if (naming.size() < MaxIndexesPerData) {
            naming.emplace_back(indexId, entry);
            index.kept.push_back(entry);
        }
    }
}

const RepairIndexEntries::Index* RepairIndexEntries::Of(uint32_t indexId) const
{
    const auto found = m_indexes.find(indexId);
    return found != m_indexes.end() ? &found->second.index : nullptr;
}

const RepairIndexEntries::Naming* RepairIndexEntries::NamingOf(uint32_t dataId) const
{
    const auto found = m_naming.find(dataId);
    return found != m_naming.end() ? &found->second : nullptr;
}

const IndexEntry* RepairIndexEntries::EntryOf(uint32_t dataId, uint32_t indexId) const
{
    const Naming* naming = NamingOf(dataId);
    if (naming == nullptr)
        return nullptr;
    for (const auto& [index, entry] : *naming)
        if (index == indexId)
            return &entry;
    return nullptr;
}

uint32_t RepairIndexEntries::EntryTimeOf(uint32_t dataId, uint32_t indexId) const
{
    const IndexEntry* entry = EntryOf(dataId, indexId);
    return entry != nullptr ? entry->timeBlockId : 0;
}

bool RepairIndexEntries::Pairs(uint32_t dataId, uint32_t timeBlockId) const
{
    const Naming* naming = NamingOf(dataId);
    return naming != nullptr && std::any_of(naming->begin(), naming->end(), [&](const auto& named) {
               return named.second.timeBlockId == timeBlockId;
           });
}

bool RepairIndexEntries::SlotTaken(uint32_t indexId, uint32_t dataId, int64_t firstSample) const
{
    const auto found = m_indexes.find(indexId);
    if (found == m_indexes.end() || found->second.index.kept.empty())
        return false;
    const std::vector<IndexEntry>& kept = found->second.index.kept;
    std::map<int64_t, size_t>& byFirstSample = found->second.byFirstSample;
    if (byFirstSample.empty())
        for (size_t i = 0; i < kept.size(); ++i)
            byFirstSample.emplace(kept[i].firstSample, i);
    // upper_bound finds the first entry past firstSample, so stepping back once gives the entry
    // that starts at or before it. A second try is made only when that entry names dataId itself.
    auto it = byFirstSample.upper_bound(firstSample);
    for (int tries = 0; tries < 2 && it != byFirstSample.begin(); ++tries) {
        --it;
        const IndexEntry& entry = kept[it->second];
        if (entry.dataBlockId == dataId)
            continue;
        const auto data = m_shapes.find(entry.dataBlockId);
        const auto time = m_shapes.find(entry.timeBlockId);
        // Only an entry whose own blocks agree with it holds its samples.
        if (data == m_shapes.end() || data->second.kind != BlockKind::SignalData || data->second.owner != indexId ||
            time == m_shapes.end() || time->second.stamps < 1 ||
            (time->second.kind == BlockKind::SignalTime && time->second.owner != entry.dataBlockId))
            return false;
        // It holds the stamps of its time block, and no more than reach the
        // next entry kept: an entry dropped between them does not lengthen it.
        auto span = static_cast<uint64_t>(time->second.stamps);
        if (const auto next = std::next(it); next != byFirstSample.end())
            span = std::min(span, static_cast<uint64_t>(next->first) - static_cast<uint64_t>(entry.firstSample));
        // Worked example: an entry at 100 has 50 stamps, and the next kept entry starts at 130, so
        // the span is 30. Sample 120 lies 20 in, which is taken. Sample 135 lies 35 in, which is
        // not.
        return static_cast<uint64_t>(firstSample) - static_cast<uint64_t>(entry.firstSample) < span;
    }
    return false;
}

} // namespace DM
