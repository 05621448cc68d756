// Which index block each "Signal" record of the damaged file holds. A record
// names its index three ways: its "DirBlockId", and the data blocks its
// "DataBlockId" and "TimeBlockId" lead to, whose owner words and index
// entries name their index; its first time names where its index starts.
// Damage to any one of these must not hand a record another signal's
// samples, so the records and indexes are matched by how many references
// agree, the strongest first, and where two want one equally neither takes
// it.

#include "dm/CRepairer.h"

#include <algorithm>
#include <set>

#include "dm/TypeSampleSize.h"

namespace DM {

namespace {

// The shape a value data type gives its samples; not known for a lost type
// or one that names no type.
CRepairer::SampleShape ShapeOfType(int64_t type)
{
    const int32_t size = type >= 0 && type <= UINT32_MAX ? SampleSizeOfType(static_cast<uint32_t>(type)) : -1;
    CRepairer::SampleShape shape;
    shape.known = size >= 0;
    shape.varying = size == 0;
    shape.size = size > 0 ? static_cast<uint32_t>(size) : 0;
    return shape;
}

} // namespace

std::pair<uint32_t, uint32_t> CRepairer::EntryAgreement(uint32_t indexId, const SampleShape& shape)
{
    const auto key = std::tuple(indexId, shape.known, shape.varying, shape.size);
    const auto known = m_agreements.find(key);
    if (known != m_agreements.end())
        return known->second;
    uint32_t agree = 0, disagree = 0;
    const auto entries = m_indexEntries.find(indexId);
    if (entries == m_indexEntries.end())
        return {agree, disagree};
    const std::vector<IndexEntry>& kept = entries->second.kept;
    for (const IndexEntry& entry : kept) {
        const HeldValues held = ValuesUnder(entry.dataBlockId, shape);
        const auto time = m_shapes.find(entry.timeBlockId);
        if (held.values < 0 || time == m_shapes.end() || time->second.kind == BlockKind::SignalData)
            continue;
        // Fewer values than stamps is what a killed writer leaves, and in a
        // closed file a signal sharing another's stamps in its last block;
        // more, or bytes past the last value, come from samples of another
        // shape.
        if (held.whole && held.values == time->second.stamps)
            ++agree;
        else if (!held.whole || held.values > time->second.stamps || (m_damagedWasClosed && &entry != &kept.back()))
            ++disagree;
    }
    return m_agreements[key] = {agree, disagree};
}

void CRepairer::ResolveRecordShape(RecordRefs& refs, uint32_t indexId)
{
    // A shape the record no longer gives is taken where its type and the
    // index's blocks agree on it.
    SampleShape shape = refs.declared;
    if (!shape.known) {
        shape = ShapeOfType(refs.type);
        if (shape.known && IsSalvagedIndex(indexId) && EntryAgreement(indexId, shape).first == 0)
            shape = SampleShape{};
    }
    refs.record.shape = shape;
}

void CRepairer::ResolveRecords()
{
    struct Claim {
        size_t record;
        uint32_t index;
        uint32_t support;
    };
    std::vector<Claim> claims;
    for (size_t r = 0; r < m_records.size(); ++r) {
        const RecordRefs& refs = m_records[r];
        std::map<uint32_t, uint32_t> support;
        const auto add = [&](uint32_t id, uint32_t weight) {
            if (IsSalvagedIndex(id))
                support[id] += weight;
        };
        add(refs.named, 2);
        // Its "DataBlockId" is one reference, however many of the block's
        // owner word and the entries naming it agree on where the block
        // belongs: they tell whose block it is, not whose record this is.
        std::set<uint32_t> ofData{OwnerWordOf(refs.dataId)};
        const auto naming = m_entriesNaming.find(refs.dataId);
        if (naming != m_entriesNaming.end())
            for (const auto& [index, entry] : naming->second)
                ofData.insert(index);
        for (uint32_t index : ofData)
            add(index, 1);
        // A time block of its own names its data block; a shared one serves
        // several signals and tells nothing of this one.
        const auto time = m_shapes.find(refs.timeId);
        if (time != m_shapes.end() && time->second.kind == BlockKind::SignalTime)
            add(OwnerWordOf(time->second.owner), 1);
        for (auto& [index, weight] : support) {
            const IndexEntries& entries = m_indexEntries[index];
            if (entries.any && entries.firstStart == refs.record.minTime)
                ++weight;
        }
        // An index whose blocks hold samples of the record's shape counts
        // once more.
        const SampleShape shape = refs.declared.known ? refs.declared : ShapeOfType(refs.type);
        for (auto& [index, weight] : support) {
            if (!shape.known) {
                claims.push_back({r, index, weight});
                continue;
            }
            const auto [agree, disagree] = EntryAgreement(index, shape);
            if (agree > 0 || disagree < 2)
                claims.push_back({r, index, weight + (agree > disagree ? 1 : 0)});
        }
    }
    std::stable_sort(claims.begin(), claims.end(), [](const Claim& a, const Claim& b) { return a.support > b.support; });

    // Level by level, the strongest first: a record and an index that only
    // want each other at a level are matched; an index two records want
    // equally, and a record that wants two equally, are taken by none.
    std::set<size_t> doneRecords;
    std::set<uint32_t> doneIndexes;
    for (size_t begin = 0; begin < claims.size();) {
        size_t end = begin;
        while (end < claims.size() && claims[end].support == claims[begin].support)
            ++end;
        std::map<size_t, uint32_t> perRecord;
        std::map<uint32_t, uint32_t> perIndex;
        std::vector<Claim> open;
        for (size_t i = begin; i < end; ++i)
            if (doneRecords.count(claims[i].record) == 0 && doneIndexes.count(claims[i].index) == 0) {
                open.push_back(claims[i]);
                ++perRecord[claims[i].record];
                ++perIndex[claims[i].index];
            }
        for (const Claim& claim : open) {
            if (perRecord[claim.record] == 1 && perIndex[claim.index] == 1)
                m_records[claim.record].resolved = claim.index;
            if (perIndex[claim.index] > 1)
                m_contestedIndexes.insert(claim.index);
            if (perIndex[claim.index] > 1 || perRecord[claim.record] == 1)
                doneIndexes.insert(claim.index);
            if (perRecord[claim.record] > 1 || perIndex[claim.index] == 1)
                doneRecords.insert(claim.record);
        }
        begin = end;
    }

    // A named index that the file no longer holds was the record's own,
    // lost with the damage: its data blocks still name it.
    std::map<uint32_t, uint32_t> namingLost;
    for (const RecordRefs& refs : m_records)
        if (refs.resolved == 0 && refs.named != 0 && m_salvagedKinds.count(refs.named) == 0)
            ++namingLost[refs.named];
    for (RecordRefs& refs : m_records) {
        if (refs.resolved == 0 && refs.named != 0 && namingLost[refs.named] == 1)
            refs.resolved = refs.named;
        ResolveRecordShape(refs, refs.resolved);
        if (refs.resolved != 0)
            m_signalRecords[refs.resolved] = refs.record;
    }
}

} // namespace DM
