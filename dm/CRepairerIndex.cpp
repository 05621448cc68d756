// The index stage of the repair: every signal's blocks put in order, each
// keeping the samples whose stamps stand among its neighbours, numbered
// where the stamps leave room for the numbers, gaps filled, and the index
// written again.

#include "dm/CRepairer.h"

#include <absl/numeric/int128.h>
#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <tuple>

#include "dm/ByteOrder.h"
#include "dm/IndexEntry.h"
#include "dm/Leb128.h"
#include "dm/SignalCompressors.h"
#include "dm/SignalStoreValues.h"
#include "dm/StampOrder.h"
#include "dm/TimeBlockHeader.h"
#include "dm/TraceValues.h"
#include "dm/VaryingSamples.h"

namespace DM {

namespace {

constexpr int64_t MaxFillerSamples = 65536;
// The largest fixed sample size of the value data types.
constexpr uint32_t FillerSampleSize = 10;

using Fact = CRepairer::Fact;

// a * b / c without 64-bit overflow; c > 0 and the result fits.
int64_t MulDiv(int64_t a, int64_t b, int64_t c)
{
    return static_cast<int64_t>(absl::int128(a) * b / c);
}

int64_t EndSample(const Fact& fact)
{
    return fact.firstSample + fact.count;
}

// How many samples fit in [from, to) at the smallest step either block
// shows; a nanosecond apart when neither shows one.
int64_t RoomFor(int64_t from, int64_t to, int64_t step)
{
    if (step == std::numeric_limits<int64_t>::max() || step < 1)
        step = 1;
    return to > from ? (to - from) / step : 0;
}

// The least first stamp among the placed blocks whose first-sample number is
// greater than a given one: a tree of minimums over the numbers the blocks
// may have, the highest first, so that a lookup costs a logarithm.
class FirstStampAfterNumber {
public:
    explicit FirstStampAfterNumber(const std::vector<Fact>& facts)
    {
        for (const Fact& fact : facts)
            m_numbers.push_back(fact.firstSample);
        std::sort(m_numbers.begin(), m_numbers.end());
        m_numbers.erase(std::unique(m_numbers.begin(), m_numbers.end()), m_numbers.end());
        m_tree.assign(m_numbers.size() + 1, std::numeric_limits<int64_t>::max());
    }

    void Place(const Fact& fact)
    {
        const auto rank = static_cast<size_t>(std::lower_bound(m_numbers.begin(), m_numbers.end(), fact.firstSample) -
                                              m_numbers.begin());
        for (size_t i = m_numbers.size() - rank; i < m_tree.size(); i += i & (~i + 1))
            m_tree[i] = std::min(m_tree[i], fact.firstStamp);
    }

    // The largest value for none.
    int64_t After(int64_t number) const
    {
        const auto above = static_cast<size_t>(m_numbers.end() -
                                               std::upper_bound(m_numbers.begin(), m_numbers.end(), number));
        int64_t least = std::numeric_limits<int64_t>::max();
        for (size_t i = above; i > 0; i -= i & (~i + 1))
            least = std::min(least, m_tree[i]);
        return least;
    }

private:
    std::vector<int64_t> m_numbers;
    std::vector<int64_t> m_tree;
};

} // namespace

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
    FactList& facts = m_factsPerIndex[indexId];
    // By number, and blocks that name the same one by their stamps: the
    // order then puts each where its stamps and its neighbours agree.
    std::sort(facts.begin(), facts.end(), [](const Fact& a, const Fact& b) {
        return std::tie(a.firstSample, a.firstStamp, a.dataBlockId) < std::tie(b.firstSample, b.firstStamp, b.dataBlockId);
    });
    uint64_t kept = 0;
    ResultCode code = Result::Success;
    // A shared time block whose list lost a block serves it as a time block
    // of its own, so that the copy's list names each of its blocks.
    for (Fact& fact : facts)
        if (fact.outsideItsList && (code = TakeOwnTimeBlock(fact)) != Result::Success)
            return code;
    const Bounds bounds = BoundsOf(indexId, facts);
    code = OrderFacts(indexId, facts, bounds);
    if (code == Result::Success)
        code = NumberFacts(indexId, facts, bounds);
    if (code != Result::Success)
        return code;
    Block index(indexId, BlockKind::SignalIndex, CompressorId::Zlib);
    uint8_t* entries = index.Resize(static_cast<uint32_t>(facts.size() * IndexEntry::Size));
    for (const Fact& fact : facts) {
        IndexEntry{fact.firstStamp, fact.firstSample, fact.timeBlockId, fact.dataBlockId}.Write(entries);
        entries += IndexEntry::Size;
        if (!fact.filler)
            kept += fact.withValue;
    }
    code = m_output.WriteBlock(index);
    if (code == Result::Success)
        m_rebuiltIndexes[indexId] = kept;
    return code;
}

void CRepairer::FindTraceEnd()
{
    m_traceEnd = EndOfStampTime;
    int64_t firstStart = EndOfStampTime, lastStart = -1;
    std::vector<int64_t> spans;
    for (const auto& [id, facts] : m_factsPerIndex)
        for (const Fact& fact : facts)
            if (fact.inOrder > 0) {
                firstStart = std::min(firstStart, fact.firstStamp);
                lastStart = std::max(lastStart, fact.firstStamp);
                spans.push_back(fact.lastStamp - fact.firstStamp);
            }
    if (spans.empty())
        return;
    // Damaged stamps lie years away, so the room is generous: past the last
    // start, eight times the blocks' middle span, twice the span of the
    // starts and a day, all short of the end of time.
    constexpr int64_t Day = 86'400'000'000'000;
    std::nth_element(spans.begin(), spans.begin() + static_cast<std::ptrdiff_t>(spans.size() / 2), spans.end());
    const int64_t room = (EndOfStampTime - lastStart) / 4;
    m_traceEnd = lastStart + 8 * std::min(spans[spans.size() / 2], room / 8) +
                 2 * std::min(lastStart - firstStart, room / 2) + std::min(Day, room) + 1;
}

CRepairer::Bounds CRepairer::BoundsOf(uint32_t indexId, const std::vector<Fact>& facts)
{
    const int64_t soundEnd = m_traceEnd;
    Bounds bounds{0, soundEnd, false};
    const auto found = m_signalRecords.find(indexId);
    if (found == m_signalRecords.end())
        return bounds;
    const SignalRecord& record = found->second;
    // A record is saved when the signal changes, not with its samples: only
    // the close of a file saved its last time, and only a record that counts
    // about the samples the blocks hold (damage may have cut a few) was
    // saved then.
    uint64_t held = 0;
    for (const Fact& fact : facts)
        held += fact.count;
    const auto counted = static_cast<uint64_t>(std::max<int64_t>(record.samples, 0));
    const bool final = m_damagedWasClosed && record.samples >= 0 &&
                       (counted > held ? counted - held : held - counted) <= held / 100;
    int64_t high =
        final && record.maxTime > record.minTime && record.maxTime <= EndOfStampTime ? record.maxTime : soundEnd;
    // Its last time bounds them unless it cuts stamps that go on in step
    // with those before it, short of the record's own count of samples: one
    // damaged digit of it must not cut sound stamps.
    if (high != soundEnd && record.minTime >= 0 && record.minTime < high) {
        uint64_t before = 0;
        int64_t lastBefore = record.minTime, firstFrom = EndOfStampTime;
        for (const Fact& fact : facts) {
            if (fact.lastStamp < high) {
                before += fact.inOrder;
                lastBefore = std::max(lastBefore, fact.lastStamp);
            } else if (fact.firstStamp >= high) {
                firstFrom = std::min(firstFrom, fact.firstStamp);
            } else {
                before += StampsWithin(fact, record.minTime, high);
                StampsAround(fact, high, lastBefore, firstFrom);
            }
        }
        const int64_t step = before > 1 ? (lastBefore - record.minTime) / static_cast<int64_t>(before - 1) : 0;
        if (before < counted && (firstFrom - lastBefore) / 16 <= std::max<int64_t>(step, 1))
            high = soundEnd;
    }
    if (record.minTime < 0 || record.minTime >= high)
        return bounds;
    // The record's times bound the stamps where they agree with the blocks:
    // those that start inside them must hold most samples, since the record
    // may be as damaged as any block.
    uint64_t inside = 0, outside = 0;
    for (const Fact& fact : facts)
        (fact.firstStamp >= record.minTime && fact.firstStamp < high ? inside : outside) += fact.inOrder;
    if (inside == 0 || outside * 2 > inside)
        return bounds;
    return {record.minTime, high, true};
}

ResultCode CRepairer::OrderFacts(uint32_t indexId, std::vector<Fact>& facts, const Bounds& bounds)
{
    // Each block keeps what stands in order within the signal's times.
    std::vector<Fact> sound;
    for (Fact& fact : facts) {
        uint32_t kept = fact.count;
        if (fact.inOrder < fact.count || fact.firstStamp < bounds.low || fact.lastStamp >= bounds.high) {
            const ResultCode code = FitFact(indexId, fact, bounds.low, bounds.high, kept);
            if (code != Result::Success)
                return code;
        }
        if (kept > 0)
            sound.push_back(fact);
        else
            DropFactBlocks(fact);
    }
    // Neighbours in sample order that overlap in time: where the stamps of
    // one reach into the other's for a few of its samples only, those few
    // are the damaged ones.
    for (size_t i = 0; i + 1 < sound.size(); ++i) {
        const ResultCode code = SeparateNeighbours(indexId, sound[i], sound[i + 1], bounds);
        if (code != Result::Success)
            return code;
    }
    sound.erase(std::remove_if(sound.begin(), sound.end(), [&](const Fact& f) {
                    if (f.count == 0)
                        DropFactBlocks(f);
                    return f.count == 0;
                }),
                sound.end());
    // The heaviest chain of blocks, in sample order, whose stamps rise from
    // block to block: there numbers and stamps agree.
    // The heaviest chain ending before a stamp is read off a staircase of
    // chain ends: last stamps ascending, weights rising with them, so that
    // the blocks cost a logarithm each and not all blocks before them.
    const size_t n = sound.size();
    std::vector<uint64_t> weight(n);
    std::vector<size_t> before(n, n);
    std::map<int64_t, std::pair<uint64_t, size_t>> ends;
    for (size_t i = 0; i < n; ++i) {
        weight[i] = sound[i].count;
        auto below = ends.lower_bound(sound[i].firstStamp);
        if (below != ends.begin()) {
            --below;
            weight[i] += below->second.first;
            before[i] = below->second.second;
        }
        auto after = ends.upper_bound(sound[i].lastStamp);
        if (after != ends.begin() && std::prev(after)->second.first >= weight[i])
            continue;
        ends[sound[i].lastStamp] = {weight[i], i};
        after = ends.upper_bound(sound[i].lastStamp);
        while (after != ends.end() && after->second.first <= weight[i])
            after = ends.erase(after);
    }
    std::vector<bool> inChain(n, false);
    if (n > 0) {
        size_t end = static_cast<size_t>(std::max_element(weight.begin(), weight.end()) - weight.begin());
        for (; end != n; end = before[end])
            inChain[end] = true;
    }
    // The placed blocks stand in stamp order, each fitted between its
    // neighbours' stamps: keyed by their first stamps.
    std::map<int64_t, Fact> placed;
    FirstStampAfterNumber numbered(sound);
    for (size_t i = 0; i < n; ++i)
        if (inChain[i]) {
            placed.emplace(sound[i].firstStamp, sound[i]);
            numbered.Place(sound[i]);
        }
    // Any other block has a wrong number or wrong stamps: it goes where its
    // stamps or its number put it, whichever keeps more of it. Its number
    // puts it before the first placed block, in stamp order, whose number
    // is greater.
    for (size_t i = 0; i < n; ++i) {
        if (inChain[i])
            continue;
        Fact& fact = sound[i];
        const auto byTime = placed.upper_bound(fact.firstStamp);
        const int64_t numberStamp = numbered.After(fact.firstSample);
        const auto byNumber =
            numberStamp == std::numeric_limits<int64_t>::max() ? placed.end() : placed.find(numberStamp);
        const auto window = [&](std::map<int64_t, Fact>::const_iterator at) {
            return std::pair{at != placed.begin() ? std::prev(at)->second.lastStamp + 1 : bounds.low,
                             at != placed.end() ? at->second.firstStamp : bounds.high};
        };
        Block time(0, 0, 0);
        TimeBlockHeader header;
        ResultCode code = m_output.ReadBlock(fact.timeBlockId, time);
        if (code != Result::Success)
            return code;
        if (TimeBlockHeader::Parse(time.GetData(), time.GetLength(), header) != 0 || header.stampCount < fact.count) {
            DropFactBlocks(fact);
            continue;
        }
        const uint8_t* stamps = time.GetData() + header.headerLength;
        const auto [timeLow, timeHigh] = window(byTime);
        const auto [numberLow, numberHigh] = window(byNumber);
        const bool timeWins = FindOrderedStamps(stamps, fact.count, timeLow, timeHigh).count >=
                              FindOrderedStamps(stamps, fact.count, numberLow, numberHigh).count;
        uint32_t kept = 0;
        code = FitFact(indexId, fact, timeWins ? timeLow : numberLow, timeWins ? timeHigh : numberHigh, kept);
        if (code != Result::Success)
            return code;
        if (kept == 0) {
            DropFactBlocks(fact);
            continue;
        }
        placed.emplace(fact.firstStamp, fact);
        numbered.Place(fact);
    }
    facts.clear();
    for (const auto& [stamp, fact] : placed)
        facts.push_back(fact);
    return Result::Success;
}

uint32_t CRepairer::StampsWithin(const Fact& fact, int64_t low, int64_t high)
{
    Block time(0, 0, 0);
    TimeBlockHeader header;
    if (m_output.ReadBlock(fact.timeBlockId, time) != Result::Success ||
        TimeBlockHeader::Parse(time.GetData(), time.GetLength(), header) != 0 || header.stampCount < fact.count)
        return 0;
    return FindOrderedStamps(time.GetData() + header.headerLength, fact.count, low, high).count;
}

void CRepairer::StampsAround(const Fact& fact, int64_t at, int64_t& lastBefore, int64_t& firstFrom)
{
    Block time(0, 0, 0);
    TimeBlockHeader header;
    if (m_output.ReadBlock(fact.timeBlockId, time) != Result::Success ||
        TimeBlockHeader::Parse(time.GetData(), time.GetLength(), header) != 0 || header.stampCount < fact.count)
        return;
    const uint8_t* stamps = time.GetData() + header.headerLength;
    for (uint32_t i = 0; i < fact.count; ++i) {
        const int64_t stamp = static_cast<int64_t>(LoadLE64(stamps + 8 * static_cast<uint64_t>(i))) & StampTimeMask;
        if (stamp < at)
            lastBefore = std::max(lastBefore, stamp);
        else
            firstFrom = std::min(firstFrom, stamp);
    }
}

ResultCode CRepairer::SeparateNeighbours(uint32_t indexId, Fact& earlier, Fact& later, const Bounds& bounds)
{
    if (earlier.count == 0 || later.count == 0 || earlier.lastStamp < later.firstStamp)
        return Result::Success;
    const uint32_t earlierKeeps = StampsWithin(earlier, bounds.low, later.firstStamp);
    const uint32_t laterKeeps = StampsWithin(later, earlier.lastStamp + 1, bounds.high);
    const uint32_t earlierLoses = earlier.count - earlierKeeps;
    const uint32_t laterLoses = later.count - laterKeeps;
    uint32_t kept = 0;
    if (earlierLoses < laterLoses && earlierLoses * 2 < earlier.count) {
        const ResultCode code = FitFact(indexId, earlier, bounds.low, later.firstStamp, kept);
        if (kept == 0)
            earlier.count = 0;
        return code;
    }
    if (laterLoses < earlierLoses && laterLoses * 2 < later.count) {
        const ResultCode code = FitFact(indexId, later, earlier.lastStamp + 1, bounds.high, kept);
        if (kept == 0)
            later.count = 0;
        return code;
    }
    return Result::Success;
}

ResultCode CRepairer::FitFact(uint32_t indexId, Fact& fact, int64_t low, int64_t high, uint32_t& kept)
{
    kept = 0;
    Block time(0, 0, 0);
    TimeBlockHeader header;
    const ResultCode code = m_output.ReadBlock(fact.timeBlockId, time);
    if (code != Result::Success)
        return code;
    if (TimeBlockHeader::Parse(time.GetData(), time.GetLength(), header) != 0 || header.stampCount < fact.count)
        return Result::Success;
    const uint8_t* stamps = time.GetData() + header.headerLength;
    std::vector<uint32_t> positions;
    const OrderedStamps ordered = FindOrderedStamps(stamps, fact.count, low, high, &positions);
    if (ordered.count == 0)
        return Result::Success;
    // Samples that stand from the block's start on keep their blocks as
    // they are; the index ends the block after them.
    uint32_t prefix = 0;
    while (prefix < positions.size() && positions[prefix] == prefix)
        ++prefix;
    if (prefix < positions.size() && !ShapeOfIndex(indexId).known) {
        // Without the sample size the values cannot be picked out of the
        // data block: only the samples before the first stamp out of
        // place can stay.
        positions.resize(prefix);
    }
    if (positions.empty())
        return Result::Success;
    if (prefix == positions.size()) {
        fact.count = prefix;
    } else {
        const ResultCode written = KeepSamples(indexId, fact, stamps, positions);
        if (written != Result::Success)
            return written;
    }
    kept = fact.count;
    std::vector<uint8_t> keptStamps(8 * static_cast<size_t>(fact.count));
    for (uint32_t i = 0; i < fact.count; ++i)
        StoreLE64(keptStamps.data() + 8 * i, LoadLE64(stamps + 8 * static_cast<uint64_t>(positions[i])));
    const OrderedStamps result = FindOrderedStamps(keptStamps.data(), fact.count, low, high);
    fact.inOrder = result.count;
    fact.firstStamp = result.first;
    fact.lastStamp = result.last;
    fact.minStep = result.minStep;
    fact.withValue = CountStampsWithValue(keptStamps.data(), fact.count);
    return Result::Success;
}

ResultCode CRepairer::KeepSamples(uint32_t indexId, Fact& fact, const uint8_t* stamps,
                                  const std::vector<uint32_t>& positions)
{
    Block data(0, 0, 0);
    ResultCode code = m_output.ReadBlock(fact.dataBlockId, data);
    if (code != Result::Success)
        return code;
    const SampleShape shape = ShapeOfIndex(indexId);
    const uint8_t* values = data.GetData() + 4;
    const uint32_t length = data.GetLength() - 4;
    std::vector<uint8_t> kept(data.GetData(), data.GetData() + 4);
    if (shape.varying) {
        std::vector<uint32_t> sizes, offsets;
        (void)SplitVaryingSamples(values, length, fact.count, sizes, offsets);
        for (uint32_t p : positions) {
            if (p >= sizes.size())
                break;
            uint8_t prefix[MaxLeb128Size];
            kept.insert(kept.end(), prefix, prefix + EncodeLeb128(sizes[p], prefix));
            kept.insert(kept.end(), values + offsets[p], values + offsets[p] + sizes[p]);
        }
    } else {
        for (uint32_t p : positions) {
            const uint64_t at = uint64_t{p} * shape.size;
            if (at + shape.size > length)
                break;
            kept.insert(kept.end(), values + at, values + at + shape.size);
        }
    }
    Block rewritten(fact.dataBlockId, BlockKind::SignalData, GeneralCompressor());
    std::copy(kept.begin(), kept.end(), rewritten.Resize(static_cast<uint32_t>(kept.size())));
    if ((code = m_output.WriteBlock(rewritten)) != Result::Success)
        return code;
    // A shared time block still serves the other signals of its list: this
    // one gets a time block of its own.
    uint32_t timeId = fact.timeBlockId;
    if (fact.listId != 0 && (code = AssignFreshId(timeId)) != Result::Success)
        return code;
    std::vector<uint8_t> keptStamps(8 * positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
        StoreLE64(keptStamps.data() + 8 * i, LoadLE64(stamps + 8 * static_cast<uint64_t>(positions[i])));
    code = WriteTimeBlock(timeId, fact.dataBlockId, fact.firstSample, keptStamps.data(),
                          static_cast<uint32_t>(positions.size()));
    if (code != Result::Success)
        return code;
    fact.timeBlockId = timeId;
    fact.listId = 0;
    fact.count = static_cast<uint32_t>(positions.size());
    fact.dataLength = static_cast<uint32_t>(kept.size());
    return Result::Success;
}

ResultCode CRepairer::WriteTimeBlock(uint32_t id, uint32_t dataId, int64_t firstSample, const uint8_t* stamps,
                                     uint32_t count)
{
    Block time(id, BlockKind::SignalTime, GeneralCompressor());
    uint8_t* payload = time.Resize(TimeBlockHeader::Length + 8 * (count + 1));
    StoreLE32(payload, dataId);
    StoreLE64(payload + 4, static_cast<uint64_t>(firstSample));
    std::copy(stamps, stamps + 8 * static_cast<size_t>(count), payload + TimeBlockHeader::Length);
    StoreLE64(payload + TimeBlockHeader::Length + 8 * static_cast<size_t>(count), 0);
    // Stamps the time coder would not give back keep the general compressor.
    if (time.GetCompressorId() == CompressorId::Zlib && TimeCompression::KeepsStamps(payload, time.GetLength()))
        time.SetCompressorId(CompressorId::TimeZlib);
    return m_output.WriteBlock(time);
}

void CRepairer::DropFactBlocks(const Fact& fact)
{
    // Freeing only saves space in the output; its answer does not matter.
    (void)m_output.FreeBlockInFile(fact.dataBlockId);
    if (fact.listId == 0)
        (void)m_output.FreeBlockInFile(fact.timeBlockId);
}

ResultCode CRepairer::NumberFacts(uint32_t indexId, std::vector<Fact>& facts, const Bounds& bounds)
{
    std::vector<Fact> numbered;
    int64_t expected = 0;
    for (Fact& fact : facts) {
        const Fact* previous = numbered.empty() ? nullptr : &numbered.back();
        // A gap in the numbers stands only where the stamps leave room for
        // the samples missing there; before the first block only the
        // record's first time does.
        const int64_t step = std::min(fact.minStep, previous ? previous->minStep : fact.minStep);
        const int64_t room = previous ? RoomFor(previous->lastStamp + 1, fact.firstStamp, step)
                             : bounds.lowFromRecord ? RoomFor(bounds.low, fact.firstStamp, step)
                                                    : 0;
        int64_t gap = fact.firstSample - expected;
        if (gap < 0 || gap > room || gap > m_fillerBudget)
            gap = 0;
        const bool renumbered = fact.firstSample != expected + gap;
        fact.firstSample = expected + gap;
        if (renumbered || fact.listId != 0) {
            const ResultCode code = RenumberTimeBlock(fact, renumbered);
            if (code != Result::Success)
                return code;
        }
        if (gap > 0) {
            // The missing samples lay between the previous block's last
            // stamp and this block's first one; they are spread evenly over
            // that time, in fillers of at most 65536.
            Gap fill;
            fill.start = previous ? previous->lastStamp + 1 : fact.firstStamp - gap;
            fill.span = fact.firstStamp - fill.start;
            fill.samples = gap;
            fill.firstSample = expected;
            m_fillerBudget -= gap;
            for (int64_t done = 0; done < gap; done += MaxFillerSamples) {
                const auto count = static_cast<uint32_t>(std::min(gap - done, MaxFillerSamples));
                Fact filler;
                const ResultCode code = MakeFiller(indexId, fill, done, count, filler);
                if (code != Result::Success)
                    return code;
                numbered.push_back(filler);
            }
        }
        expected = EndSample(fact);
        numbered.push_back(fact);
    }
    facts = std::move(numbered);
    return Result::Success;
}

ResultCode CRepairer::RenumberTimeBlock(Fact& fact, bool renumbered)
{
    // The signals of a shared time block number it alike unless damage took
    // samples of one of them; that one gets a time block of its own, so that
    // every index entry gives the first sample its time block does.
    if (fact.listId != 0) {
        const auto [agreed, first] = m_sharedFirstSamples.emplace(fact.timeBlockId, fact.firstSample);
        if (!first && agreed->second != fact.firstSample)
            return TakeOwnTimeBlock(fact);
    }
    if (!renumbered)
        return Result::Success;
    Block time(0, 0, 0);
    ResultCode code = m_output.ReadBlock(fact.timeBlockId, time);
    if (code != Result::Success)
        return code;
    TimeBlockHeader header;
    if (TimeBlockHeader::Parse(time.GetData(), time.GetLength(), header) != 0)
        return Result::Success;
    uint8_t* payload = time.Resize(time.GetLength());
    StoreLE64(payload + TimeBlockHeader::OwnerIdOffset(payload) + 4, static_cast<uint64_t>(fact.firstSample));
    return m_output.WriteBlock(time);
}

ResultCode CRepairer::TakeOwnTimeBlock(Fact& fact)
{
    Block time(0, 0, 0);
    ResultCode code = m_output.ReadBlock(fact.timeBlockId, time);
    if (code != Result::Success)
        return code;
    TimeBlockHeader header;
    // The fact was read from this block: it parses.
    if (TimeBlockHeader::Parse(time.GetData(), time.GetLength(), header) != 0 || header.stampCount < fact.count)
        return Result::Success;
    uint32_t timeId = 0;
    if ((code = AssignFreshId(timeId)) != Result::Success)
        return code;
    code = WriteTimeBlock(timeId, fact.dataBlockId, fact.firstSample, time.GetData() + header.headerLength, fact.count);
    if (code == Result::Success) {
        fact.timeBlockId = timeId;
        fact.listId = 0;
        fact.outsideItsList = false;
    }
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

ResultCode CRepairer::AssignFreshId(uint32_t& id)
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
    ResultCode code = AssignFreshId(dataId);
    if (code != Result::Success || (code = AssignFreshId(timeId)) != Result::Success)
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

    filler.firstStamp = gap.Stamp(offset);
    filler.firstSample = gap.firstSample + offset;
    filler.timeBlockId = time.GetId();
    filler.dataBlockId = data.GetId();
    filler.count = count;
    filler.inOrder = count;
    filler.lastStamp = gap.Stamp(offset + count);
    filler.filler = true;
    return Result::Success;
}

} // namespace DM
