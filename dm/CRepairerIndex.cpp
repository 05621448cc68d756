// Stages 2 to 5 of the repair: time facts, data blocks, orphaned time blocks
// and the rebuilt signal indexes with their fillers.

#include "dm/CRepairer.h"

#include <absl/numeric/int128.h>
#include <algorithm>
#include <limits>

#include "dm/ByteOrder.h"
#include "dm/IndexEntry.h"
#include "dm/SignalCompressors.h"
#include "dm/SignalStoreValues.h"
#include "dm/TimeBlockHeader.h"
#include "dm/TraceValues.h"
#include "dm/VaryingSamples.h"

namespace DM {

namespace {

constexpr int64_t MaxFillerSamples = 65536;
// The largest fixed sample size of the value data types.
constexpr uint32_t FillerSampleSize = 10;

// a * b / c without 64-bit overflow; c > 0 and the result fits.
int64_t MulDiv(int64_t a, int64_t b, int64_t c)
{
    return static_cast<int64_t>(absl::int128(a) * b / c);
}

using Fact = CRepairer::Fact;

// Numbers a time block may really hold: samples counted from zero, stamps
// from zero and strictly increasing, so at least a nanosecond apart.
bool HoldsTogether(const Fact& fact)
{
    return fact.count > 0 && fact.firstSample >= 0 &&
           fact.firstSample <= std::numeric_limits<int64_t>::max() - fact.count && fact.firstStamp >= 0 &&
           fact.lastStamp >= fact.firstStamp && fact.lastStamp - fact.firstStamp >= int64_t{fact.count} - 1;
}

int64_t EndSample(const Fact& fact)
{
    return fact.firstSample + fact.count;
}

// The samples missing before a signal's first block need stamps of their
// own between zero and the block's first stamp.
bool FitsFirst(const Fact& fact)
{
    return fact.firstSample <= fact.firstStamp;
}

// Whether next can follow previous: later samples at later times, with
// room for a stamp of each sample missing between them.
bool Follows(const Fact& previous, const Fact& next)
{
    return next.firstSample >= EndSample(previous) && next.firstStamp > previous.lastStamp &&
           next.firstSample - EndSample(previous) <= next.firstStamp - previous.lastStamp - 1;
}

} // namespace

void CRepairer::DropFact(FactSet& facts, const Fact& fact)
{
    // Freeing only saves space in the output; its answer does not matter.
    (void)m_output.FreeBlockInFile(fact.dataBlockId);
    if (fact.listId == 0)
        (void)m_output.FreeBlockInFile(fact.timeBlockId);
    facts.erase(fact);
}

void CRepairer::DropContradictingFacts(FactSet& facts)
{
    std::vector<Fact> ordered;
    std::vector<Fact> broken;
    for (const Fact& fact : facts)
        (HoldsTogether(fact) ? ordered : broken).push_back(fact);
    for (const Fact& fact : broken)
        DropFact(facts, fact);
    // Walked in sample order, a block that cannot follow the last one kept
    // is out of place itself, unless the last one kept is: that one is
    // dropped instead when the block fits where it stood and the next block
    // follows the block but not the last one kept.
    std::vector<Fact> kept;
    for (size_t i = 0; i < ordered.size(); ++i) {
        const Fact& fact = ordered[i];
        if (kept.empty() ? FitsFirst(fact) : Follows(kept.back(), fact)) {
            kept.push_back(fact);
            continue;
        }
        const bool fitsInstead =
            !kept.empty() && (kept.size() == 1 ? FitsFirst(fact) : Follows(kept[kept.size() - 2], fact));
        const Fact* next = i + 1 < ordered.size() ? &ordered[i + 1] : nullptr;
        if (fitsInstead && next != nullptr && Follows(fact, *next) && !Follows(kept.back(), *next)) {
            DropFact(facts, kept.back());
            kept.back() = fact;
        } else {
            DropFact(facts, fact);
        }
    }
}

void CRepairer::EnterFact(const Fact& fact)
{
    const auto it = m_timeFacts.find(fact.dataBlockId);
    if (it == m_timeFacts.end()) {
        m_timeFacts.emplace(fact.dataBlockId, fact);
        return;
    }
    // A plain time block gives way to a shared one; of two shared ones the
    // lower list id wins.
    const Fact& existing = it->second;
    if (existing.listId == 0 || (fact.listId != 0 && fact.listId < existing.listId))
        it->second = fact;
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
    const uint8_t* stamps = data + header.headerLength;
    fact.firstStamp = static_cast<int64_t>(LoadLE64(stamps)) & StampTimeMask;
    fact.lastStamp = static_cast<int64_t>(LoadLE64(stamps + 8 * (header.stampCount - 1))) & StampTimeMask;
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

ResultCode CRepairer::TimeFactStep(bool& stageEnded, int& percent)
{
    uint32_t id = 0;
    uint8_t kind = 0;
    if (!WalkSalvaged(stageEnded, percent, 75, id, kind))
        return Result::Success;
    if (kind == BlockKind::Xml)
        CollectRecordFacts(id);
    if (kind != BlockKind::SignalTime && kind != BlockKind::SharedTime)
        return Result::Success;
    Block block(0, 0, 0);
    const ResultCode code = m_output.ReadBlock(id, block);
    if (code != Result::Success)
        return code;
    EnterTimeFacts(id, block.GetData(), block.GetLength(), kind == BlockKind::SharedTime);
    return Result::Success;
}

ResultCode CRepairer::DataBlockStep(bool& stageEnded, int& percent)
{
    uint32_t id = 0;
    uint8_t kind = 0;
    if (!WalkSalvaged(stageEnded, percent, 80, id, kind) || kind != BlockKind::SignalData)
        return Result::Success;
    Block block(0, 0, 0);
    const ResultCode code = m_output.ReadBlock(id, block);
    if (code != Result::Success)
        return code;
    const auto found = m_timeFacts.find(id);
    Fact fact;
    uint32_t indexId = 0;
    // Samples name their signal's index block, whether they can be placed
    // or not; an id that names a block of another kind is damage.
    if (block.GetLength() >= 4) {
        const uint32_t owner = LoadLE32(block.GetData());
        const auto kindOfOwner = m_salvagedKinds.find(owner);
        if (owner != 0 && (kindOfOwner == m_salvagedKinds.end() || kindOfOwner->second == BlockKind::SignalIndex))
            m_signalTraces.insert(owner);
    }
    bool placed = block.GetLength() >= 4 && found != m_timeFacts.end();
    if (placed) {
        fact = found->second;
        indexId = LoadLE32(block.GetData());
        // A writer saves its blocks one at a time and may append to a pair
        // between two writes, so a killed one can leave a time block that
        // counts samples its data block never received. Those samples are
        // missing, and the gap after the ones held is filled as any other.
        const int64_t held = HeldSamples(indexId, block, fact);
        if (held < fact.count)
            placed = held > 0 && EndFactAt(fact, held);
    }
    if (!placed) {
        // Without its stamps a data block cannot be placed. Freeing it only
        // saves space in the output; a block left behind is unreferenced.
        (void)m_output.FreeBlockInFile(id);
        return Result::Success;
    }
    m_salvagedTimeBlocks.erase(fact.timeBlockId);
    m_salvagedTimeBlocks.erase(fact.listId);
    m_factsPerIndex[indexId].insert(fact);
    return Result::Success;
}

int64_t CRepairer::HeldSamples(uint32_t indexId, const Block& data, const Fact& fact) const
{
    const auto shape = m_shapes.find(indexId);
    if (shape == m_shapes.end() || (!shape->second.varying && shape->second.size == 0))
        return fact.count;
    const uint8_t* values = data.GetData() + 4;
    const uint32_t length = data.GetLength() - 4;
    if (shape->second.varying)
        return CountVaryingSamples(values, length, fact.count);
    return std::min<int64_t>(fact.count, length / shape->second.size);
}

bool CRepairer::EndFactAt(Fact& fact, int64_t count)
{
    Block time(0, 0, 0);
    TimeBlockHeader header;
    if (m_output.ReadBlock(fact.timeBlockId, time) != Result::Success ||
        TimeBlockHeader::Parse(time.GetData(), time.GetLength(), header) != 0 || header.stampCount < count)
        return false;
    const uint8_t* stamps = time.GetData() + header.headerLength;
    fact.count = static_cast<uint32_t>(count);
    fact.lastStamp = static_cast<int64_t>(LoadLE64(stamps + 8 * (count - 1))) & StampTimeMask;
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

ResultCode CRepairer::IndexStep(bool& stageEnded, int& percent)
{
    if (m_progress >= m_indexIds.size()) {
        stageEnded = true;
        return Result::Success;
    }
    const uint32_t id = m_indexIds[m_progress++];
    percent = StagePercent(90, 5);
    return RebuildIndex(id);
}

ResultCode CRepairer::RebuildIndex(uint32_t indexId)
{
    FactSet& facts = m_factsPerIndex[indexId];
    // A block whose numbers contradict its neighbours or itself is dropped
    // like a damaged one, so that the index counts only samples it can give.
    DropContradictingFacts(facts);
    int64_t expectedSample = 0;
    int64_t expectedStart = 0;
    for (auto it = facts.begin(); it != facts.end();) {
        const int64_t gap = it->firstSample - expectedSample;
        if (gap > 0) {
            // The missing samples lay between the previous block's last
            // stamp and this block's first one; they are spread evenly over
            // that time, never before zero, in fillers of at most 65536.
            Gap fill;
            fill.start = expectedStart != 0 ? expectedStart : it->firstStamp - gap;
            fill.span = it->firstStamp - fill.start;
            fill.samples = gap;
            fill.firstSample = expectedSample;
            // No more can be missing, over all gaps, than the file could
            // have held the stamps of: a block beyond that is dropped.
            if (gap > m_fillerBudget) {
                const Fact dropped = *it++;
                DropFact(facts, dropped);
                continue;
            }
            m_fillerBudget -= gap;
            for (int64_t done = 0; done < gap; done += MaxFillerSamples) {
                const auto count = static_cast<uint32_t>(std::min(gap - done, MaxFillerSamples));
                Fact filler;
                const ResultCode code = MakeFiller(indexId, fill, done, count, filler);
                if (code != Result::Success)
                    return code;
                facts.insert(filler);
            }
        }
        expectedSample = EndSample(*it);
        expectedStart = it->lastStamp + 1;
        ++it;
    }
    Block index(indexId, BlockKind::SignalIndex, CompressorId::Zlib);
    uint8_t* entries = index.Resize(static_cast<uint32_t>(facts.size() * IndexEntry::Size));
    for (const Fact& fact : facts) {
        IndexEntry{fact.firstStamp, fact.firstSample, fact.timeBlockId, fact.dataBlockId}.Write(entries);
        entries += IndexEntry::Size;
    }
    const ResultCode code = m_output.WriteBlock(index);
    if (code == Result::Success)
        m_rebuiltIndexes.insert(indexId);
    return code;
}

int64_t CRepairer::Gap::Stamp(int64_t i) const
{
    return start + MulDiv(i, span, samples);
}

void CRepairer::Gap::WriteStamps(int64_t first, uint32_t count, uint8_t* out) const
{
    // Stamp(first + i), stepped on by the quotient and remainder of
    // span / samples instead of a wide division per stamp.
    const absl::int128 reached = absl::int128(first) * span;
    int64_t offset = static_cast<int64_t>(reached / samples);
    auto rest = static_cast<uint64_t>(reached % samples);
    const int64_t step = span / samples;
    const auto stepRest = static_cast<uint64_t>(span % samples);
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0) {
            offset += step;
            rest += stepRest;
            if (rest >= static_cast<uint64_t>(samples)) {
                ++offset;
                rest -= static_cast<uint64_t>(samples);
            }
        }
        StoreLE64(out + 8 * i, static_cast<uint64_t>((start + offset) | NoValueFlag));
    }
}

ResultCode CRepairer::AssignFillerId(uint32_t& id)
{
    while (true) {
        Block probe(0, 0, 0);
        const ResultCode code = m_output.AssignNewId(probe);
        if (code != Result::Success)
            return code;
        id = probe.GetId();
        if (id != TraceRecordBlockId && m_namedIds.count(id) == 0 && m_factsPerIndex.count(id) == 0)
            return Result::Success;
    }
}

ResultCode CRepairer::MakeFiller(uint32_t owner, const Gap& gap, int64_t offset, uint32_t count, Fact& filler)
{
    uint32_t dataId = 0;
    uint32_t timeId = 0;
    ResultCode code = AssignFillerId(dataId);
    if (code != Result::Success || (code = AssignFillerId(timeId)) != Result::Success)
        return code;
    Block data(dataId, BlockKind::SignalData, GeneralCompressor());
    uint8_t* bytes = data.Resize(4 + count * FillerSampleSize);
    std::fill(bytes, bytes + data.GetLength(), 0);
    StoreLE32(bytes, owner);
    if ((code = m_output.WriteBlock(data)) != Result::Success)
        return code;

    Block time(timeId, BlockKind::SignalTime, GeneralCompressor());
    uint8_t* stamps = time.Resize(TimeBlockHeader::Length + 8 * (count + 1));
    StoreLE32(stamps, data.GetId());
    StoreLE64(stamps + 4, static_cast<uint64_t>(gap.firstSample + offset));
    // The trailing word holds the end of the filler's span: the next
    // filler's first stamp, or the salvaged block's.
    gap.WriteStamps(offset, count + 1, stamps + TimeBlockHeader::Length);
    // Evenly spread stamps become a few repeated words under the time coder,
    // while deflating them as they stand takes a long match search per
    // block. Stamps the coder would not give back keep the general
    // compressor.
    if (time.GetCompressorId() == CompressorId::Zlib && TimeCompression::KeepsStamps(stamps, time.GetLength()))
        time.SetCompressorId(CompressorId::TimeZlib);
    if ((code = m_output.WriteBlock(time)) != Result::Success)
        return code;

    filler = Fact{gap.Stamp(offset), gap.firstSample + offset, time.GetId(), data.GetId(), 0, count,
                  gap.Stamp(offset + count)};
    return Result::Success;
}

} // namespace DM
