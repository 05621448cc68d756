// Which index block each "Signal" record of the damaged file holds. A record
// names its index three ways: its "DirBlockId", and the data blocks its
// "DataBlockId" and "TimeBlockId" lead to, whose owner words and index
// entries name their index; its first time names where its index starts.
// Damage to any one of these must not hand a record another signal's
// samples, so the records and indexes are matched by how many references
// agree, the strongest first, and where two want one equally neither takes
// it, unless the stamps an index shares with another signal's tie it to
// one of them.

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

CRepairer::SampleShape ClaimedShape(const CRepairer::SampleShape& declared, int64_t type)
{
    return declared.known ? declared : ShapeOfType(type);
}

} // namespace

const std::vector<CRepairer::EntryGroup>& CRepairer::EntryGroupsOf(uint32_t indexId)
{
    const auto known = m_entryGroups.find(indexId);
    if (known != m_entryGroups.end())
        return known->second;
    std::map<std::tuple<uint32_t, int64_t, bool>, uint32_t> counts;
    if (const RepairIndexEntries::Index* entries = m_entries.Of(indexId))
        for (const IndexEntry& entry : entries->kept) {
            const auto data = m_shapes.find(entry.dataBlockId);
            const auto time = m_shapes.find(entry.timeBlockId);
            if (data == m_shapes.end() || data->second.kind != BlockKind::SignalData || data->second.length < 4 ||
                time == m_shapes.end() || time->second.kind == BlockKind::SignalData)
                continue;
            ++counts[{data->second.length - 4, time->second.stamps, MayHoldFewerValues(*entries, entry)}];
        }
    std::vector<EntryGroup>& groups = m_entryGroups[indexId];
    for (const auto& [key, count] : counts)
        groups.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), count});
    return groups;
}

bool CRepairer::MayHoldFewerValues(const RepairIndexEntries::Index& entries, const IndexEntry& entry) const
{
    // What a killed writer leaves anywhere, and in a closed file a signal
    // sharing another's stamps in its last block.
    return !m_damagedWasClosed || &entry == &entries.kept.back();
}

std::pair<uint32_t, uint32_t> CRepairer::EntryAgreement(uint32_t indexId, const SampleShape& shape)
{
    if (!shape.known)
        return {0, 0};
    const auto key = std::tuple(indexId, shape.varying, shape.size);
    const auto known = m_agreements.find(key);
    if (known != m_agreements.end())
        return known->second;
    uint32_t agree = 0, disagree = 0;
    // More values than stamps, or bytes past the last value, come from
    // samples of another shape; fewer only where a block may hold them.
    const auto vote = [&](const HeldValues& held, int64_t stamps, bool mayHoldFewer, uint32_t count) {
        if (held.whole && held.values == stamps)
            agree += count;
        else if (!held.whole || held.values > stamps || !mayHoldFewer)
            disagree += count;
    };
    if (shape.varying) {
        // Each block's samples are counted once, whatever the records ask.
        if (const RepairIndexEntries::Index* entries = m_entries.Of(indexId))
            for (const IndexEntry& entry : entries->kept) {
                const HeldValues held = ValuesUnder(entry.dataBlockId, shape);
                const auto time = m_shapes.find(entry.timeBlockId);
                if (held.values >= 0 && time != m_shapes.end() && time->second.kind != BlockKind::SignalData)
                    vote(held, time->second.stamps, MayHoldFewerValues(*entries, entry), 1);
            }
    } else {
        // Blocks of one length and stamp count say the same of every size.
        for (const EntryGroup& group : EntryGroupsOf(indexId))
            vote({group.length / shape.size, group.length % shape.size == 0}, group.stamps, group.mayHoldFewer,
                 group.count);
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

uint32_t CRepairer::LongestOtherData(uint32_t indexId, uint32_t dataId)
{
    if (!m_longestDataKnown) {
        for (const auto& [id, shape] : m_shapes) {
            if (shape.kind != BlockKind::SignalData || shape.length < 4)
                continue;
            Longest& longest = m_longestData[shape.owner];
            if (shape.length > longest.length) {
                longest.second = longest.length;
                longest.length = shape.length;
                longest.id = id;
            } else if (shape.length > longest.second) {
                longest.second = shape.length;
            }
        }
        m_longestDataKnown = true;
    }
    const auto found = m_longestData.find(indexId);
    if (found == m_longestData.end())
        return 0;
    return found->second.id == dataId ? found->second.second : found->second.length;
}

bool CRepairer::FullWhenClosed(uint32_t dataId)
{
    // A writer moves on from a pair once its data block is full, and a
    // close saves only the open pair in a signal's record: a block as long
    // as the longest of its signal's others was full, and a record of a
    // closed file never names it.
    const auto shape = m_shapes.find(dataId);
    if (!m_damagedWasClosed || shape == m_shapes.end() || shape->second.kind != BlockKind::SignalData)
        return false;
    const uint32_t longest = LongestOtherData(shape->second.owner, dataId);
    return longest > 0 && shape->second.length >= longest;
}

std::set<std::pair<bool, uint32_t>> CRepairer::ShapesHeldBy(uint32_t indexId)
{
    // The one of varying size, and each size a block holds exactly one
    // sample of for each stamp.
    std::set<std::pair<bool, uint32_t>> shapes{{true, 0}};
    for (const EntryGroup& group : EntryGroupsOf(indexId))
        if (group.stamps > 0 && group.length > 0 && group.length % group.stamps == 0 &&
            group.length / group.stamps <= UINT32_MAX)
            shapes.insert({false, static_cast<uint32_t>(group.length / group.stamps)});
    return shapes;
}

void CRepairer::FindTies()
{
    // The indexes whose entries pair a data block with each shared time
    // block; the sources whose records name each index, and of records that
    // name none, by their first time and shape.
    for (const auto& [dataId, naming] : m_entries.AllNaming())
        for (const auto& [index, entry] : naming) {
            const auto time = m_shapes.find(entry.timeBlockId);
            if (time != m_shapes.end() && time->second.kind == BlockKind::SharedTime)
                m_indexesOfSharedTime[entry.timeBlockId].insert(index);
        }
    for (const RecordRefs& refs : m_records) {
        const SampleShape shape = ClaimedShape(refs.declared, refs.type);
        if (IsSalvagedIndex(refs.named)) {
            // A record of a shape the index's blocks do not hold names it
            // by damage.
            const auto [agree, disagree] = EntryAgreement(refs.named, shape);
            if (!shape.known || agree > 0 || disagree < 2)
                m_sourcesNaming[refs.named].insert(refs.sourceId);
        } else if (shape.known)
            m_sourcesWithoutIndex[{refs.record.minTime, shape.varying, shape.size}].insert(refs.sourceId);
    }
}

void CRepairer::AddSourcesOf(uint32_t indexId, std::set<uint32_t>& sources)
{
    const auto naming = m_sourcesNaming.find(indexId);
    if (naming != m_sourcesNaming.end()) {
        sources.insert(naming->second.begin(), naming->second.end());
        return;
    }
    // An index no record names is one of those a record without an index
    // could hold: one that starts at its first time and holds its shape.
    const RepairIndexEntries::Index* entries = m_entries.Of(indexId);
    if (entries == nullptr || !entries->any)
        return;
    for (const auto& [varying, size] : ShapesHeldBy(indexId)) {
        const auto fitting = m_sourcesWithoutIndex.find({entries->firstStart, varying, size});
        if (fitting != m_sourcesWithoutIndex.end() &&
            EntryAgreement(indexId, SampleShape{true, varying, size}).first > 0)
            sources.insert(fitting->second.begin(), fitting->second.end());
    }
}

uint32_t CRepairer::TiedSource(uint32_t indexId)
{
    const auto known = m_tiedSources.find(indexId);
    if (known != m_tiedSources.end())
        return known->second;
    // The index shares its stamps with the signals of one source: the
    // signals whose indexes pair their blocks with its shared time blocks.
    std::set<uint32_t> sources;
    std::set<uint32_t> times;
    if (const RepairIndexEntries::Index* entries = m_entries.Of(indexId))
        for (const IndexEntry& entry : entries->kept)
            if (m_indexesOfSharedTime.count(entry.timeBlockId) != 0)
                times.insert(entry.timeBlockId);
    std::set<uint32_t> partners;
    for (uint32_t time : times) {
        for (uint32_t other : m_indexesOfSharedTime.at(time))
            if (other != indexId && partners.insert(other).second)
                AddSourcesOf(other, sources);
        if (sources.size() > 1)
            break;
    }
    return m_tiedSources[indexId] = sources.size() == 1 ? *sources.begin() : 0;
}

std::vector<CRepairer::Claim> CRepairer::ClaimsOfRecords()
{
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
        // A block full when the file was closed is none.
        if (!FullWhenClosed(refs.dataId)) {
            std::set<uint32_t> ofData{OwnerWordOf(refs.dataId)};
            if (const RepairIndexEntries::Naming* naming = m_entries.NamingOf(refs.dataId))
                for (const auto& [index, entry] : *naming)
                    ofData.insert(index);
            for (uint32_t index : ofData)
                add(index, 1);
        }
        // A time block of its own names its data block; a shared one serves
        // several signals and tells nothing of this one.
        const auto time = m_shapes.find(refs.timeId);
        if (time != m_shapes.end() && time->second.kind == BlockKind::SignalTime && !FullWhenClosed(time->second.owner))
            add(OwnerWordOf(time->second.owner), 1);
        for (auto& [index, weight] : support) {
            const RepairIndexEntries::Index* entries = m_entries.Of(index);
            if (entries != nullptr && entries->any && entries->firstStart == refs.record.minTime)
                ++weight;
        }
        // An index whose blocks hold samples of the record's shape counts
        // once more; one whose blocks all hold samples of another not at all.
        const SampleShape shape = ClaimedShape(refs.declared, refs.type);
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
    return claims;
}

void CRepairer::MatchClaims(const std::vector<Claim>& claims, std::map<uint32_t, std::vector<size_t>>& contenders)
{
    // Level by level, the strongest first: a record and an index that only
    // want each other at a level are matched; an index two records want
    // equally, and a record that wants two equally, are taken by none, but
    // for an index whose shared stamps tie it to the source of just one of
    // the records that want it.
    std::set<size_t> doneRecords;
    std::set<uint32_t> doneIndexes;
    for (size_t begin = 0; begin < claims.size();) {
        size_t end = begin;
        while (end < claims.size() && claims[end].support == claims[begin].support)
            ++end;
        std::map<size_t, uint32_t> perRecord;
        std::map<uint32_t, std::vector<size_t>> perIndex;
        std::vector<Claim> open;
        for (size_t i = begin; i < end; ++i)
            if (doneRecords.count(claims[i].record) == 0 && doneIndexes.count(claims[i].index) == 0) {
                open.push_back(claims[i]);
                ++perRecord[claims[i].record];
                perIndex[claims[i].index].push_back(claims[i].record);
            }
        std::map<uint32_t, size_t> tieWinners;
        for (const auto& [index, records] : perIndex) {
            if (records.size() < 2)
                continue;
            const uint32_t tied = TiedSource(index);
            std::vector<size_t> ofTied;
            for (size_t record : records)
                if (tied != 0 && m_records[record].sourceId == tied && perRecord[record] == 1)
                    ofTied.push_back(record);
            if (ofTied.size() == 1)
                tieWinners[index] = ofTied.front();
        }
        for (const Claim& claim : open) {
            const size_t wanting = perIndex[claim.index].size();
            if (const auto winner = tieWinners.find(claim.index); winner != tieWinners.end()) {
                if (winner->second == claim.record) {
                    m_records[claim.record].resolved = claim.index;
                    doneRecords.insert(claim.record);
                }
                doneIndexes.insert(claim.index);
                continue;
            }
            if (perRecord[claim.record] == 1 && wanting == 1)
                m_records[claim.record].resolved = claim.index;
            if (wanting > 1 && m_contestedIndexes.insert(claim.index).second)
                contenders[claim.index] = perIndex[claim.index];
            if (wanting > 1 || perRecord[claim.record] == 1)
                doneIndexes.insert(claim.index);
            if (perRecord[claim.record] > 1 || wanting == 1)
                doneRecords.insert(claim.record);
        }
        begin = end;
    }
}

void CRepairer::GiveTiedIndexes()
{
    // An index that no record names goes to the one record of the source its
    // shared stamps tie it to that holds none and whose shape its blocks
    // hold: records of that source by their shape.
    std::map<std::tuple<uint32_t, bool, uint32_t>, std::vector<size_t>> waiting;
    std::set<uint32_t> held;
    for (size_t r = 0; r < m_records.size(); ++r) {
        const RecordRefs& refs = m_records[r];
        const SampleShape shape = ClaimedShape(refs.declared, refs.type);
        if (refs.resolved != 0)
            held.insert(refs.resolved);
        else if (shape.known)
            waiting[{refs.sourceId, shape.varying, shape.size}].push_back(r);
    }
    if (waiting.empty())
        return;
    std::map<size_t, std::vector<uint32_t>> offers;
    for (const auto& [id, kind] : m_salvagedKinds) {
        if (kind != BlockKind::SignalIndex || held.count(id) != 0 || m_sourcesNaming.count(id) != 0 ||
            m_contestedIndexes.count(id) != 0)
            continue;
        const uint32_t source = TiedSource(id);
        if (source == 0)
            continue;
        std::vector<size_t> fitting;
        for (const auto& [varying, size] : ShapesHeldBy(id)) {
            const auto records = waiting.find({source, varying, size});
            if (records == waiting.end() || EntryAgreement(id, SampleShape{true, varying, size}).first == 0)
                continue;
            // Two are as many as it takes to leave it open.
            const size_t taken = std::min<size_t>(records->second.size(), 2);
            fitting.insert(fitting.end(), records->second.begin(),
                           records->second.begin() + static_cast<std::ptrdiff_t>(taken));
            if (fitting.size() > 1)
                break;
        }
        if (fitting.size() == 1)
            offers[fitting.front()].push_back(id);
    }
    for (const auto& [record, indexes] : offers)
        if (indexes.size() == 1)
            m_records[record].resolved = indexes.front();
}

void CRepairer::SettleContests(const std::map<uint32_t, std::vector<size_t>>& contenders)
{
    // An index two records wanted equally goes to the one left without an
    // index, where each other took another.
    for (const auto& [index, records] : contenders) {
        std::vector<size_t> without;
        for (size_t record : records)
            if (m_records[record].resolved == 0)
                without.push_back(record);
        if (without.size() == 1) {
            m_records[without.front()].resolved = index;
            m_contestedIndexes.erase(index);
        }
    }
}

void CRepairer::ResolveRecords()
{
    FindTies();
    std::map<uint32_t, std::vector<size_t>> contenders;
    MatchClaims(ClaimsOfRecords(), contenders);
    GiveTiedIndexes();
    SettleContests(contenders);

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
