#include "TraceTestSupport.h"

#include "dm/CRepairer.h"
#include "dm/Compressors.h"
#include "dm/IndexEntry.h"
#include "dm/StorageSettings.h"
#include "dm/TimeBlockHeader.h"
#include "dm/TraceValues.h"
#include "dm/XmlBlock.h"
#include "TestPaths.h"

#include <absl/numeric/int128.h>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace trace_test;
using blockfile_test::ReadAll;
using blockfile_test::WriteAll;

namespace {

class RepairTest : public blockfile_test::ScratchFolder {
protected:
    void TearDown() override
    {
        DM::UseSnappy = false;
        DM::MaintenancePeriod = 500;
        ScratchFolder::TearDown();
    }

    // Runs a whole repair; answers the last Step's code and keeps End's.
    DM::ResultCode Repair(const std::filesystem::path& damaged, const std::filesystem::path& output)
    {
        DM::CRepairer repairer;
        DM::ResultCode code = repairer.Begin(damaged, output);
        if (code != 0)
            return code;
        int last = 0;
        for (int guard = 0; guard < 10'000'000 && (code = repairer.Step(percent)) == 0; ++guard) {
            EXPECT_GE(percent, last) << "progress never goes back";
            EXPECT_LE(percent, 100);
            last = percent;
        }
        endCode = repairer.End();
        return code;
    }

    // A crashed copy of a closed trace, damaged further by the caller.
    std::filesystem::path Crashed(const Bytes& closed, const std::function<void(Bytes&)>& damage = {})
    {
        Bytes file = closed;
        MarkNotClosed(file);
        if (damage)
            damage(file);
        const auto path = Path("damaged.kvtrace");
        WriteAll(path, file);
        return path;
    }

    // Repairs the file into repaired.kvtrace and opens that.
    void RepairAndOpen(const std::filesystem::path& damaged, DM::Trace& trace)
    {
        {
            DM::Trace probe;
            EXPECT_EQ(probe.Open(damaged, false, true), 3u) << "a crashed file asks for repair";
        }
        ASSERT_EQ(Repair(damaged, Path("repaired.kvtrace")), 18u);
        ASSERT_EQ(endCode, 0u);
        EXPECT_EQ(percent, 100);
        ASSERT_EQ(trace.Open(Path("repaired.kvtrace"), false, true), 0u);
    }

    // Live blocks of a closed trace by kind, and the time block of a data block.
    static std::vector<BlockInfo> OfKind(const std::vector<BlockInfo>& blocks, uint8_t kind)
    {
        std::vector<BlockInfo> out;
        std::copy_if(blocks.begin(), blocks.end(), std::back_inserter(out),
                     [&](const BlockInfo& b) { return b.kind == kind; });
        return out;
    }

    // The index entries of a signal, read from the file at path.
    static std::vector<DM::IndexEntry> IndexOf(const std::filesystem::path& path, uint32_t indexId)
    {
        DM::BlockManager blocks;
        EXPECT_EQ(blocks.OpenFile(path, false, true), 0u);
        DM::Block index(0, 0, 0);
        EXPECT_EQ(blocks.ReadBlock(indexId, index), 0u);
        std::vector<DM::IndexEntry> entries;
        for (uint32_t at = 0; at + DM::IndexEntry::Size <= index.GetLength(); at += DM::IndexEntry::Size)
            entries.push_back(DM::IndexEntry::Read(index.GetData() + at));
        EXPECT_EQ(blocks.CloseFile(true), 0u);
        return entries;
    }

    static void ExpectIntact(DM::Signal* signal, uint32_t s, uint32_t size, int64_t count)
    {
        const auto samples = ReadSamples(signal);
        ASSERT_EQ(static_cast<int64_t>(samples.size()), count);
        for (int64_t k = 0; k < count; ++k) {
            ASSERT_EQ(samples[k].stamp, StartTime + k * Period) << k;
            ASSERT_EQ(samples[k].bytes, ValueOf(s, k, size)) << k;
        }
    }

    // Writes a fixed-size and a varying-size signal of total samples, cuts
    // one block of a pair of each to the first half of the pair's samples,
    // leaves the file as a killed writer does and checks its repair.
    void ExpectOnlyThePairedSamples(int64_t total, bool timeAhead, bool lastBlock, bool indexLost);

    int percent = 0;
    DM::ResultCode endCode = 0;
};

// Rewrites blocks of a closed file with what change makes of their payloads.
void RewriteBlocks(const std::filesystem::path& path, const std::vector<BlockInfo>& times,
                       const std::function<Bytes(const Bytes&)>& change)
{
    DM::BlockManager blocks;
    blocks.SetCompressor(DM::CompressorId::TimeZlib, &DM::GetZlibTimeCompression());
    ASSERT_EQ(blocks.OpenFile(path, false, false), 0u);
    for (const auto& t : times) {
        DM::Block time(0, 0, 0);
        ASSERT_EQ(blocks.ReadBlock(t.id, time), 0u);
        const Bytes changed = change(Bytes(time.GetData(), time.GetData() + time.GetLength()));
        DM::Block rewritten(t.id, t.kind, t.compressorId);
        std::memcpy(rewritten.Resize(static_cast<uint32_t>(changed.size())), changed.data(), changed.size());
        ASSERT_EQ(blocks.WriteBlock(rewritten), 0u);
        DM::Block back(0, 0, 0);
        ASSERT_EQ(blocks.ReadBlock(t.id, back), 0u);
        ASSERT_EQ(Bytes(back.GetData(), back.GetData() + back.GetLength()), changed);
    }
    ASSERT_EQ(blocks.CloseFile(false), 0u);
}

// The position of a time block's data block, from the block's payload.
uint32_t DataIdOf(const std::filesystem::path& path, uint32_t timeId)
{
    DM::BlockManager blocks;
    blocks.SetCompressor(DM::CompressorId::TimeZlib, &DM::GetZlibTimeCompression());
    EXPECT_EQ(blocks.OpenFile(path, false, true), 0u);
    DM::Block time(0, 0, 0);
    EXPECT_EQ(blocks.ReadBlock(timeId, time), 0u);
    EXPECT_EQ(blocks.CloseFile(true), 0u);
    return DM::LoadLE32(time.GetData());
}

TEST_F(RepairTest, IntactTraceComesBackWithEveryBlockAndMatchingRecords)
{
    const auto path = Path("intact.kvtrace");
    WriteTrace(path, {8, 1, 10}, 3000);
    const Bytes closed = ReadAll(path);
    DM::Trace trace;
    RepairAndOpen(Crashed(closed), trace);

    const auto before = WalkBlocks(closed);
    const auto after = WalkBlocks(ReadAll(Path("repaired.kvtrace")));
    for (const auto& b : before) {
        const BlockInfo* copy = FindLive(after, b.id);
        ASSERT_NE(copy, nullptr) << b.id;
        EXPECT_EQ(copy->kind, b.kind) << b.id;
    }
    DM::Source* source = trace.GetSource(0);
    ASSERT_NE(source, nullptr);
    const uint32_t sizes[] = {8, 1, 10};
    for (uint32_t s = 0; s < 3; ++s) {
        DM::Signal* signal = source->GetSignal(s);
        ASSERT_NE(signal, nullptr);
        EXPECT_EQ(signal->GetSampleCount(), 3000);
        EXPECT_EQ(signal->GetMinTime(), StartTime);
        EXPECT_EQ(signal->GetMaxTime(), StartTime + 2999 * Period + 1);
        ExpectIntact(signal, s, sizes[s], 3000);
    }
    std::string record;
    ASSERT_EQ(DM::ReadXmlBlockText(trace.GetBlockManager(), source->GetBlockId(), record), 0u);
    EXPECT_EQ(record.find("LastValueSample"), std::string::npos);
    EXPECT_NE(record.find("TimeMergeProgress"), std::string::npos);
}

// A closed trace of a time base of 450 8-byte samples and a signal of
// 2-byte samples sharing its stamps, for the first dependentCount of them.
void WriteSharedTrace(const std::filesystem::path& path, int64_t dependentCount)
{
    const uint32_t savedTarget = DM::DataBlockTarget;
    DM::DataBlockTarget = 804;
    DM::Trace trace;
    DM::Signal* base = CreateWithSignal(trace, path);
    ASSERT_NE(base, nullptr);
    DM::Signal* dependent = nullptr;
    ASSERT_EQ(base->GetSource()->AddSignal(dependent, L"D", 13, 2, false), 0u);
    ASSERT_EQ(base->ShareTimeWith(0), 0u);
    ASSERT_EQ(dependent->ShareTimeWith(0), 0u);
    for (int64_t k = 0; k < 450; ++k) {
        Append(base, 0, k, 1, 8, RegularStamp);
        if (k < dependentCount)
            Append(dependent, 1, k, 1, 2, RegularStamp);
    }
    ASSERT_EQ(trace.Close(), 0u);
    DM::DataBlockTarget = savedTarget;
}

TEST_F(RepairTest, SharedTimeBlocksPlaceTheDataOfEverySignalUsingThem)
{
    const auto path = Path("shared.kvtrace");
    ASSERT_NO_FATAL_FAILURE(WriteSharedTrace(path, 450));
    const Bytes closed = ReadAll(path);
    ASSERT_EQ(OfKind(WalkBlocks(closed), DM::BlockKind::SignalTime).size(), 0u);
    ASSERT_EQ(OfKind(WalkBlocks(closed), DM::BlockKind::SharedTime).size(), 5u);
    DM::Trace trace;
    RepairAndOpen(Crashed(closed), trace);
    ExpectIntact(trace.GetSource(0)->GetSignal(0), 0, 8, 450);
    ExpectIntact(trace.GetSource(0)->GetSignal(1), 1, 2, 450);
    // Every index entry of both came through a shared block.
    std::string record;
    ASSERT_EQ(DM::ReadXmlBlockText(trace.GetBlockManager(), trace.GetSource(0)->GetBlockId(), record), 0u);
    size_t at = 0;
    for (int s = 0; s < 2; ++s) {
        at = record.find("<TimeMergeProgress>", at);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(record.substr(at, 21), "<TimeMergeProgress>5<") << s;
        ++at;
    }
}

// Closed properly, a writer saved all its blocks: only a signal sharing
// another's stamps may hold fewer values than they, at its end, where its
// record, saved at the close, ends it too.
TEST_F(RepairTest, ASignalEndingBeforeTheStampsItSharesKeepsItsSamplesInAClosedFile)
{
    const auto path = Path("shared.kvtrace");
    ASSERT_NO_FATAL_FAILURE(WriteSharedTrace(path, 447));
    ASSERT_NO_FATAL_FAILURE(RepairToTheEnd(path, Path("repaired.kvtrace")));
    DM::Trace trace;
    ASSERT_EQ(trace.Open(Path("repaired.kvtrace"), false, true), 0u);
    ExpectIntact(trace.GetSource(0)->GetSignal(0), 0, 8, 450);
    ExpectIntact(trace.GetSource(0)->GetSignal(1), 1, 2, 447);
    EXPECT_EQ(trace.Close(), 0u);
}

// A copy of a closed trace cut short after its close may hold of a data
// block only an earlier copy, saved before the last values of its time
// block: the samples it holds come back, and the stamps past them are none.
TEST_F(RepairTest, AnEarlierCopyOfADataBlockKeepsItsSamplesInAClosedFile)
{
    constexpr int64_t Total = 500;
    const auto path = Path("earlier.kvtrace");
    {
        const uint32_t savedTarget = DM::DataBlockTarget;
        DM::DataBlockTarget = 804;
        DM::Trace trace;
        DM::Signal* signal = CreateWithSignal(trace, path);
        ASSERT_NE(signal, nullptr);
        Append(signal, 0, 0, Total, 8, RegularStamp);
        ASSERT_EQ(trace.Close(), 0u);
        DM::DataBlockTarget = savedTarget;
    }
    const auto blocks = WalkBlocks(ReadAll(path));
    const DM::IndexEntry second = IndexOf(path, OfKind(blocks, DM::BlockKind::SignalIndex).at(0).id).at(1);
    const BlockInfo* data = FindLive(blocks, second.dataBlockId);
    ASSERT_NE(data, nullptr);
    // The block as it stood after 60 of its samples, saved again: the whole
    // one is lost, and the short one is the earlier copy left freed.
    ASSERT_NO_FATAL_FAILURE(RewriteBlocks(path, {*data}, [](const Bytes& payload) {
        return Bytes(payload.begin(), payload.begin() + 4 + 8 * 60);
    }));
    Bytes file = ReadAll(path);
    for (const BlockInfo& copy : ScanLiveBlocks(file, true)) {
        if (copy.id != second.dataBlockId)
            continue;
        if (copy.magic == DM::FreedBlockMagic)
            DestroyBlock(file, copy);
        else
            DM::StoreLE16(file.data() + copy.position, DM::FreedBlockMagic);
    }
    WriteAll(path, file);

    ASSERT_EQ(Repair(path, Path("repaired.kvtrace")), 18u);
    ASSERT_EQ(endCode, 0u);
    DM::Trace trace;
    ASSERT_EQ(trace.Open(Path("repaired.kvtrace"), false, true), 0u);
    std::vector<Sample> withValue;
    for (const Sample& sample : ReadSamples(trace.GetSource(0)->GetSignal(0)))
        if ((sample.stamp & DM::NoValueFlag) == 0)
            withValue.push_back(sample);
    ASSERT_EQ(withValue.size(), static_cast<size_t>(Total - 40));
    for (size_t i = 0; i < withValue.size(); ++i) {
        const int64_t k = static_cast<int64_t>(i) < second.firstSample + 60 ? static_cast<int64_t>(i)
                                                                            : static_cast<int64_t>(i) + 40;
        ASSERT_EQ(withValue[i].stamp, RegularStamp(k)) << i;
        ASSERT_EQ(withValue[i].bytes, ValueOf(0, k, 8)) << i;
    }
    EXPECT_EQ(trace.Close(), 0u);
}

TEST_F(RepairTest, UncompressedTracesReadAndRepairIntact)
{
    DM::StoreUncompressed = true;
    const auto path = Path("plain.kvtrace");
    WriteTrace(path, {8}, 1000);
    DM::StoreUncompressed = false;
    const Bytes closed = ReadAll(path);
    const auto blocks = WalkBlocks(closed);
    ASSERT_FALSE(OfKind(blocks, DM::BlockKind::SignalTime).empty());
    for (const auto& b : blocks)
        EXPECT_EQ(b.compressorId, 0) << b.id << " kind " << int(b.kind);
    {
        DM::Trace plain;
        ASSERT_EQ(plain.Open(path, false, true), 0u);
        ExpectIntact(plain.GetSource(0)->GetSignal(0), 0, 8, 1000);
    }
    DM::Trace trace;
    RepairAndOpen(Crashed(closed), trace);
    ExpectIntact(trace.GetSource(0)->GetSignal(0), 0, 8, 1000);
}

TEST_F(RepairTest, SnappyBlocksComeOutAsZlib)
{
    DM::UseSnappy = true;
    const auto path = Path("snappy.kvtrace");
    WriteTrace(path, {8}, 1000);
    DM::UseSnappy = false;
    const Bytes closed = ReadAll(path);
    ASSERT_FALSE(OfKind(WalkBlocks(closed), DM::BlockKind::SignalTime).empty());
    EXPECT_EQ(OfKind(WalkBlocks(closed), DM::BlockKind::SignalTime)[0].compressorId, 4);
    DM::Trace trace;
    RepairAndOpen(Crashed(closed), trace);
    for (const auto& b : WalkBlocks(ReadAll(Path("repaired.kvtrace"))))
        EXPECT_TRUE(b.compressorId == 1 || b.compressorId == 2) << b.id << " " << int(b.compressorId);
    ExpectIntact(trace.GetSource(0)->GetSignal(0), 0, 8, 1000);
}

TEST_F(RepairTest, LostFirstTimeBlockIsFilledWithSamplesWithoutValue)
{
    // 8-byte samples in blocks of 100: data payload 4 + 800 reaches the target.
    const auto path = Path("gap.kvtrace");
    WriteTrace(path, {8}, 1000, 804);
    const Bytes closed = ReadAll(path);
    const auto blocks = WalkBlocks(closed);
    const auto times = OfKind(blocks, DM::BlockKind::SignalTime);
    ASSERT_EQ(times.size(), 10u);
    const uint32_t firstData = DataIdOf(path, times[0].id);
    DM::Trace trace;
    RepairAndOpen(Crashed(closed, [&](Bytes& f) { DestroyBlock(f, times[0]); }), trace);

    EXPECT_EQ(FindLive(WalkBlocks(ReadAll(Path("repaired.kvtrace"))), firstData), nullptr)
        << "a data block without its time block is dropped";
    DM::Signal* signal = trace.GetSource(0)->GetSignal(0);
    const auto samples = ReadSamples(signal);
    ASSERT_EQ(samples.size(), 1000u);
    // One filler of 100 samples, 1 ns apart, ending 1 ns before the first
    // salvaged stamp.
    const int64_t salvagedStart = StartTime + 100 * Period;
    for (int64_t k = 0; k < 100; ++k) {
        EXPECT_EQ(samples[k].stamp, (salvagedStart - 100 + k) | DM::NoValueFlag) << k;
        EXPECT_EQ(samples[k].bytes, Bytes(8, 0));
    }
    for (int64_t k = 100; k < 1000; ++k) {
        ASSERT_EQ(samples[k].stamp, StartTime + k * Period);
        ASSERT_EQ(samples[k].bytes, ValueOf(0, k, 8));
    }
    EXPECT_EQ(signal->GetMinTime(), salvagedStart - 100);
}

TEST_F(RepairTest, LongGapsTakeSeveralFillers)
{
    const auto path = Path("long.kvtrace");
    WriteTrace(path, {8}, 70'010, 4 + 8 * 70'000);
    const Bytes closed = ReadAll(path);
    const auto times = OfKind(WalkBlocks(closed), DM::BlockKind::SignalTime);
    ASSERT_EQ(times.size(), 2u);
    const uint32_t indexId = OfKind(WalkBlocks(closed), DM::BlockKind::SignalIndex)[0].id;
    DM::Trace trace;
    RepairAndOpen(Crashed(closed, [&](Bytes& f) { DestroyBlock(f, times[0]); }), trace);
    const auto entries = IndexOf(Path("repaired.kvtrace"), indexId);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].firstSample, 0);
    EXPECT_EQ(entries[1].firstSample, 65536);
    EXPECT_EQ(entries[2].firstSample, 70'000);
    const auto samples = ReadSamples(trace.GetSource(0)->GetSignal(0));
    ASSERT_EQ(samples.size(), 70'010u);
    for (size_t k = 1; k < 70'000; ++k)
        ASSERT_LT(samples[k - 1].stamp & DM::StampTimeMask, samples[k].stamp & DM::StampTimeMask) << k;
    EXPECT_EQ(samples[70'000].stamp, StartTime + 70'000 * Period);
}

TEST_F(RepairTest, FillerStampsAreTimeCoded)
{
    // Three blocks of 100 samples; the middle one is lost. Its filler runs
    // from just after the first block to the third, its evenly spread
    // stamps time coded.
    const auto path = Path("coded.kvtrace");
    WriteTrace(path, {8}, 300, 804);
    const Bytes closed = ReadAll(path);
    const auto times = OfKind(WalkBlocks(closed), DM::BlockKind::SignalTime);
    ASSERT_EQ(times.size(), 3u);
    const uint32_t indexId = OfKind(WalkBlocks(closed), DM::BlockKind::SignalIndex)[0].id;
    DM::Trace trace;
    RepairAndOpen(Crashed(closed, [&](Bytes& f) { DestroyBlock(f, times[1]); }), trace);

    const auto entries = IndexOf(Path("repaired.kvtrace"), indexId);
    ASSERT_EQ(entries.size(), 3u);
    const auto repaired = WalkBlocks(ReadAll(Path("repaired.kvtrace")));
    const BlockInfo* filler = FindLive(repaired, entries[1].timeBlockId);
    ASSERT_NE(filler, nullptr);
    EXPECT_EQ(filler->compressorId, DM::CompressorId::TimeZlib);
    const auto samples = ReadSamples(trace.GetSource(0)->GetSignal(0));
    ASSERT_EQ(samples.size(), 300u);
    const int64_t start = StartTime + 99 * Period + 1;
    const int64_t span = StartTime + 200 * Period - start;
    for (int64_t k = 100; k < 200; ++k) {
        const auto stamp = static_cast<int64_t>(start + absl::int128(k - 100) * span / 100);
        ASSERT_EQ(samples[k].stamp, stamp | DM::NoValueFlag) << k;
    }
}

TEST_F(RepairTest, FillerAcrossALongPauseStaysInOrder)
{
    // Three blocks of 100 samples; the third starts 2^61 ns later, so the
    // filler for a lost second block spans nearly the whole time range.
    const uint32_t savedTarget = DM::DataBlockTarget;
    DM::DataBlockTarget = 804;
    const auto path = Path("pause.kvtrace");
    const int64_t late = int64_t{1} << 61;
    {
        DM::Trace trace;
        DM::Signal* signal = CreateWithSignal(trace, path);
        ASSERT_NE(signal, nullptr);
        Append(signal, 0, 0, 300, 8, [&](int64_t k) { return (k < 200 ? StartTime : late) + k; });
        ASSERT_EQ(trace.Close(), 0u);
    }
    DM::DataBlockTarget = savedTarget;
    const Bytes closed = ReadAll(path);
    const auto times = OfKind(WalkBlocks(closed), DM::BlockKind::SignalTime);
    ASSERT_EQ(times.size(), 3u);
    DM::Trace trace;
    RepairAndOpen(Crashed(closed, [&](Bytes& f) { DestroyBlock(f, times[1]); }), trace);
    const auto samples = ReadSamples(trace.GetSource(0)->GetSignal(0));
    ASSERT_EQ(samples.size(), 300u);
    for (size_t k = 1; k < 300; ++k)
        ASSERT_LT(samples[k - 1].stamp & DM::StampTimeMask, samples[k].stamp & DM::StampTimeMask) << k;
    EXPECT_EQ(samples[100].stamp, (StartTime + 100) | DM::NoValueFlag);
    EXPECT_EQ(samples[200].stamp, late + 200);
}

// Whatever a repaired signal counts reads back, over the times it claims.
void ExpectClaimsOnlyWhatItReads(DM::Signal* signal, const std::vector<Sample>& samples)
{
    EXPECT_EQ(signal->GetSampleCount(), static_cast<int64_t>(samples.size()));
    if (samples.empty())
        return;
    EXPECT_EQ(signal->GetMinTime(), samples.front().stamp & DM::StampTimeMask);
    EXPECT_EQ(signal->GetMaxTime(), (samples.back().stamp & DM::StampTimeMask) + 1);
}

TEST_F(RepairTest, TimeBlocksWhoseNumbersOrStampsContradictTheirNeighboursKeepWhatStands)
{
    // One of three time blocks claims a first sample, or holds stamps, that
    // cannot be where it stands. A wrong number is taken anew from the
    // neighbours and the block comes back exact; stamps that cannot stand
    // among the neighbours' are dropped, and where blocks follow, those
    // samples come back without value between the neighbours' stamps.
    constexpr int64_t Keep = -1;
    struct Case {
        const char* what;
        size_t block;
        int64_t firstSample;  // Keep: as it was
        int64_t shift;        // added to every stamp
        bool closed;          // the file was closed, its records saved at the close
        bool exact;           // the block's samples come back with stamp and value
        int64_t samples;      // in the copy
    };
    const Case cases[] = {
        {"last: more samples than nanoseconds before it", 2, 1'000'000'000'000'000, 0, false, true, 300},
        {"last: far beyond the signal's end in a closed file", 2, 1'000'000'000'000, int64_t{1} << 61, true, false,
         200},
        {"last: overlaps the one before", 2, 150, 0, false, true, 300},
        {"middle: far beyond the last", 1, 0xFFFF000000, 0, false, true, 300},
        {"middle: overlaps the first", 1, 50, 0, false, true, 300},
        {"middle: stamps among the first block's", 1, Keep, -150 * Period, false, false, 300},
        {"first: stamps among the middle block's", 0, Keep, 150 * Period, false, false, 300},
        {"first: stamps below zero, which no reader takes", 0, Keep, -4 * StartTime, false, false, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = Path("numbering.kvtrace");
        WriteTrace(path, {8}, 300, 804);
        const auto blocks = WalkBlocks(ReadAll(path));
        const auto times = OfKind(blocks, DM::BlockKind::SignalTime);
        ASSERT_EQ(times.size(), 3u);
        const auto entries = IndexOf(path, OfKind(blocks, DM::BlockKind::SignalIndex)[0].id);
        ASSERT_EQ(entries.size(), 3u);
        const int64_t lostFirst = entries[c.block].firstSample;
        const int64_t lostEnd = c.block + 1 < entries.size() ? entries[c.block + 1].firstSample : 300;
        // Deflated as they stand: the time coder keeps no stamp below zero.
        BlockInfo changed = times[c.block];
        changed.compressorId = DM::CompressorId::Zlib;
        ASSERT_NO_FATAL_FAILURE(RewriteBlocks(path, {changed}, [&](Bytes payload) {
            if (c.firstSample != Keep)
                DM::StoreLE64(payload.data() + 4, static_cast<uint64_t>(c.firstSample));
            for (size_t at = DM::TimeBlockHeader::Length; at + 8 <= payload.size(); at += 8)
                DM::StoreLE64(payload.data() + at, DM::LoadLE64(payload.data() + at) + static_cast<uint64_t>(c.shift));
            return payload;
        }));
        // The block's copy from before the change is gone, as it would be
        // when its space was taken again.
        Bytes file = ReadAll(path);
        for (const BlockInfo& copy : ScanLiveBlocks(file, true))
            if (copy.id == changed.id && copy.magic == DM::FreedBlockMagic)
                DestroyBlock(file, copy);
        DM::Trace trace;
        if (c.closed) {
            WriteAll(path, file);
            ASSERT_NO_FATAL_FAILURE(RepairToTheEnd(path, Path("repaired.kvtrace")));
            ASSERT_EQ(trace.Open(Path("repaired.kvtrace"), false, true), 0u);
        } else {
            RepairAndOpen(Crashed(file), trace);
        }
        DM::Signal* signal = trace.GetSource(0)->GetSignal(0);
        const auto samples = ReadSamples(signal);
        ExpectClaimsOnlyWhatItReads(signal, samples);
        ASSERT_EQ(static_cast<int64_t>(samples.size()), c.samples);
        for (int64_t k = 0; k < c.samples; ++k) {
            if (c.exact || k < lostFirst || k >= lostEnd) {
                ASSERT_EQ(samples[k].stamp, RegularStamp(k)) << k;
                ASSERT_EQ(samples[k].bytes, ValueOf(0, k, 8)) << k;
                continue;
            }
            ASSERT_NE(samples[k].stamp & DM::NoValueFlag, 0) << k;
            ASSERT_LT(samples[k].stamp & DM::StampTimeMask, RegularStamp(lostEnd)) << k;
            if (lostFirst > 0) {
                ASSERT_GT(samples[k].stamp & DM::StampTimeMask, RegularStamp(lostFirst - 1)) << k;
            }
        }
    }
}

TEST_F(RepairTest, SampleTraceWithAFarFirstSampleClaimsOnlyWhatItHolds)
{
    // Kept from the run that found it: a closed sample trace whose shared
    // time block 23 claims a first sample of 0xFFFF000000 (crash-files/README.md).
    const auto damaged = Path("damaged.kvtrace");
    WriteAll(damaged, ReadAll(std::filesystem::path(kvtest::SourceDir()) /
                              "tests/dm/crash-files/repair-time-block-first-sample.kvtrace"));
    ASSERT_NO_FATAL_FAILURE(RepairToTheEnd(damaged, Path("repaired.kvtrace")));
    DM::Trace trace;
    ASSERT_EQ(trace.Open(Path("repaired.kvtrace"), false, true), 0u);
    int signals = 0;
    int64_t samples = 0;
    ForEachSignal(trace, [&](DM::Source& source, DM::Signal& signal) {
        SCOPED_TRACE(source.GetName() + L"/" + signal.GetName());
        const auto read = ReadSamples(&signal);
        ExpectClaimsOnlyWhatItReads(&signal, read);
        ++signals;
        samples += static_cast<int64_t>(read.size());
    });
    EXPECT_GT(signals, 0);
    EXPECT_GT(samples, 0);
}

// Sample k of the varying-size test signal is 1 + k % 7 bytes long.
uint32_t VaryingSize(int64_t k)
{
    return static_cast<uint32_t>(1 + k % 7);
}

void RepairTest::ExpectOnlyThePairedSamples(int64_t total, bool timeAhead, bool lastBlock, bool indexLost)
{
    const auto path = Path("apart.kvtrace");
    std::filesystem::remove(path);
    std::vector<uint32_t> indexIds;
    {
        const uint32_t savedTarget = DM::DataBlockTarget;
        DM::DataBlockTarget = 804;
        DM::Trace trace;
        DM::Source* source = nullptr;
        DM::Signal* fixed = nullptr;
        DM::Signal* varying = nullptr;
        ASSERT_EQ(trace.Open(path, true, false), 0u);
        ASSERT_EQ(trace.AddSource(source, L"Bus", L"CAN", 1), 0u);
        ASSERT_EQ(source->AddSignal(fixed, L"F", 13, 8, false), 0u);
        ASSERT_EQ(source->AddSignal(varying, L"V", 13, -1, false), 0u);
        Append(fixed, 0, 0, total, 8, RegularStamp);
        for (int64_t k = 0; k < total; ++k) {
            const Bytes v = ValueOf(1, k, VaryingSize(k));
            ASSERT_EQ(varying->AddSample(v.data(), VaryingSize(k), RegularStamp(k)), 0u);
        }
        indexIds = {fixed->GetIndexBlockId(), varying->GetIndexBlockId()};
        ASSERT_EQ(trace.Close(), 0u);
        DM::DataBlockTarget = savedTarget;
    }
    // The block that fell behind holds what it held at the first half of
    // its pair's samples: a data block that many values, a time block that
    // many stamps before its trailing word. Kept bytes by the block's owner
    // word: a data block's index, a time block's data block. Values past
    // the stamps are a killed writer's only in its last pair: in the
    // second they are damage, and the pair is left out.
    std::vector<int64_t> cutAt, blockEnd, keptUntil;
    std::vector<BlockInfo> behind;
    std::map<uint32_t, size_t> keptBytes;
    const auto blocks = WalkBlocks(ReadAll(path));
    for (uint32_t s = 0; s < 2; ++s) {
        const auto entries = IndexOf(path, indexIds[s]);
        ASSERT_GE(entries.size(), 3u);
        const size_t e = lastBlock ? entries.size() - 1 : 1;
        const int64_t first = entries[e].firstSample;
        const int64_t end = e + 1 < entries.size() ? entries[e + 1].firstSample : total;
        cutAt.push_back(first + (end - first) / 2);
        blockEnd.push_back(end);
        keptUntil.push_back(timeAhead || lastBlock ? cutAt[s] : first);
        size_t bytes = timeAhead ? 4 : DM::TimeBlockHeader::Length;
        for (int64_t k = first; k < cutAt[s]; ++k)
            bytes += !timeAhead || s == 0 ? 8 : 1 + VaryingSize(k);
        const BlockInfo* block = FindLive(blocks, timeAhead ? entries[e].dataBlockId : entries[e].timeBlockId);
        ASSERT_NE(block, nullptr);
        behind.push_back(*block);
        keptBytes[timeAhead ? indexIds[s] : entries[e].dataBlockId] = bytes;
    }
    ASSERT_NO_FATAL_FAILURE(RewriteBlocks(path, behind, [&](const Bytes& payload) {
        const size_t bytes = keptBytes.at(DM::LoadLE32(payload.data()));
        Bytes kept(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(bytes));
        if (!timeAhead)
            kept.insert(kept.end(), payload.end() - DM::TimeBlockHeader::TrailingWord, payload.end());
        return kept;
    }));

    // The writer never saved the blocks behind in full: no copy of the
    // whole ones is left. Nor, where the index is lost, of the index.
    DM::Trace trace;
    RepairAndOpen(Crashed(ReadAll(path), [&](Bytes& file) {
                      const auto among = [](const auto& ids, uint32_t id) {
                          return std::find(ids.begin(), ids.end(), id) != ids.end();
                      };
                      std::vector<uint32_t> behindIds;
                      for (const BlockInfo& block : behind)
                          behindIds.push_back(block.id);
                      for (const BlockInfo& copy : ScanLiveBlocks(file, true))
                          if ((copy.magic == DM::FreedBlockMagic && among(behindIds, copy.id)) ||
                              (indexLost && among(indexIds, copy.id)))
                              DestroyBlock(file, copy);
                  }),
                  trace);
    for (uint32_t s = 0; s < 2; ++s) {
        SCOPED_TRACE("signal " + std::to_string(s));
        DM::Signal* signal = trace.GetSource(0)->GetSignal(s);
        ASSERT_NE(signal, nullptr);
        const auto samples = ReadSamples(signal);
        // Whatever the copy counts reads back: the samples the pair lacks
        // a stamp or a value of are gone from its end, or stand without value.
        EXPECT_EQ(signal->GetSampleCount(), static_cast<int64_t>(samples.size()));
        ASSERT_EQ(static_cast<int64_t>(samples.size()), lastBlock ? cutAt[s] : total);
        for (int64_t k = 0; k < static_cast<int64_t>(samples.size()); ++k) {
            if (k >= keptUntil[s] && k < blockEnd[s]) {
                ASSERT_NE(samples[k].stamp & DM::NoValueFlag, 0) << k;
                ASSERT_GT(samples[k].stamp & DM::StampTimeMask, RegularStamp(keptUntil[s] - 1)) << k;
                ASSERT_LT(samples[k].stamp & DM::StampTimeMask, RegularStamp(blockEnd[s])) << k;
            } else {
                ASSERT_EQ(samples[k].stamp, RegularStamp(k)) << k;
                ASSERT_EQ(samples[k].bytes, ValueOf(s, k, s == 0 ? 8 : VaryingSize(k))) << k;
            }
        }
    }
}

TEST_F(RepairTest, PairsSavedApartKeepTheSamplesThatHaveStampAndValue)
{
    // A killed writer saves a data block and its time block apart and goes
    // on appending between the two writes: either can be ahead of the other,
    // and the index, which it saves last, is often not in the file at all.
    // Of the pair only the samples with a stamp and a value are samples.
    // One signal of 8-byte samples and one of varying size; either block of
    // the second pair or of the last one keeps the first half of its samples.
    // A data block ahead of its stamps in the second pair is damage, which a
    // stamp cut from the time block or a value repeated in the data block
    // leaves alike: a killed writer's last save leaves only its last pairs so.
    constexpr int64_t Total = 500;
    for (const bool timeAhead : {true, false})
        for (const bool lastBlock : {false, true})
            for (const bool indexLost : {false, true}) {
                SCOPED_TRACE(std::string(timeAhead ? "time block" : "data block") + " ahead in the " +
                             (lastBlock ? "last" : "second") + " pair, index " + (indexLost ? "lost" : "kept"));
                EXPECT_NO_FATAL_FAILURE(ExpectOnlyThePairedSamples(Total, timeAhead, lastBlock, indexLost));
            }
}

TEST_F(RepairTest, OlderTimeBlockHeadersKeepTheirData)
{
    const auto path = Path("older.kvtrace");
    WriteTrace(path, {8}, 500, 804);
    // Rewrite every time block in the older form: a zero word first, id and
    // first sample four bytes later.
    const auto times = OfKind(WalkBlocks(ReadAll(path)), DM::BlockKind::SignalTime);
    ASSERT_EQ(times.size(), 5u);
    ASSERT_NO_FATAL_FAILURE(RewriteBlocks(path, times, [](const Bytes& payload) {
        Bytes older(4, 0);
        older.insert(older.end(), payload.begin(), payload.end());
        return older;
    }));
    {
        DM::Trace check;
        ASSERT_EQ(check.Open(path, false, true), 0u);
        ExpectIntact(check.GetSource(0)->GetSignal(0), 0, 8, 500);
    }
    DM::Trace trace;
    RepairAndOpen(Crashed(ReadAll(path)), trace);
    ExpectIntact(trace.GetSource(0)->GetSignal(0), 0, 8, 500);
}

TEST_F(RepairTest, LostIndexBlockIsWrittenAgainFromTheData)
{
    const auto path = Path("index.kvtrace");
    WriteTrace(path, {8, 1}, 800, 804);
    const Bytes closed = ReadAll(path);
    const auto indexes = OfKind(WalkBlocks(closed), DM::BlockKind::SignalIndex);
    ASSERT_EQ(indexes.size(), 2u);
    DM::Trace trace;
    RepairAndOpen(Crashed(closed, [&](Bytes& f) { DestroyBlock(f, indexes[0]); }), trace);
    ExpectIntact(trace.GetSource(0)->GetSignal(0), 0, 8, 800);
    ExpectIntact(trace.GetSource(0)->GetSignal(1), 1, 1, 800);
}

TEST_F(RepairTest, SignalThatLostEverythingComesBackEmpty)
{
    const auto path = Path("lost.kvtrace");
    WriteTrace(path, {8, 1}, 300, 804);
    const Bytes closed = ReadAll(path);
    const auto blocks = WalkBlocks(closed);
    // Signal 1's index block is the second; its data blocks name it.
    const uint32_t lostIndex = OfKind(blocks, DM::BlockKind::SignalIndex)[1].id;
    std::vector<uint32_t> lostData;
    for (const auto& t : OfKind(blocks, DM::BlockKind::SignalTime)) {
        const uint32_t dataId = DataIdOf(path, t.id);
        DM::BlockManager file;
        ASSERT_EQ(file.OpenFile(path, false, true), 0u);
        DM::Block data(0, 0, 0);
        ASSERT_EQ(file.ReadBlock(dataId, data), 0u);
        EXPECT_EQ(file.CloseFile(true), 0u);
        if (DM::LoadLE32(data.GetData()) == lostIndex) {
            lostData.push_back(dataId);
            lostData.push_back(t.id);
        }
    }
    ASSERT_FALSE(lostData.empty());
    const auto path2 = Crashed(closed, [&](Bytes& f) {
        DestroyBlock(f, *FindLive(blocks, lostIndex));
        for (uint32_t id : lostData)
            DestroyBlock(f, *FindLive(blocks, id));
    });
    DM::MaintenancePeriod = 5;
    DM::Trace trace;
    RepairAndOpen(path2, trace);
    // It comes back without samples, its texts kept; a maintenance cycle
    // that touches its index block leaves the trace usable.
    DM::Signal* signal = trace.GetSource(0)->GetSignal(1);
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(signal->GetName(), L"S1");
    EXPECT_EQ(signal->GetSampleCount(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(ReadSamples(signal).empty());
    std::string record;
    ASSERT_EQ(DM::ReadXmlBlockText(trace.GetBlockManager(), trace.GetSource(0)->GetBlockId(), record), 0u);
    EXPECT_EQ(record.find("LastValueSample"), std::string::npos);
    ExpectIntact(trace.GetSource(0)->GetSignal(0), 0, 8, 300);
    DM::TraceStatus status;
    trace.GetStatus(status);
    EXPECT_EQ(status.errorState, 0);
}

TEST_F(RepairTest, FillersNeverTakeTheIdOfALostIndexBlock)
{
    // Signal A in three blocks; signal B, added last and without samples,
    // owns the highest id: its index block.
    const uint32_t savedTarget = DM::DataBlockTarget;
    DM::DataBlockTarget = 804;
    const auto path = Path("collide.kvtrace");
    {
        DM::Trace trace;
        DM::Signal* a = CreateWithSignal(trace, path);
        ASSERT_NE(a, nullptr);
        Append(a, 0, 0, 300, 8, RegularStamp);
        ASSERT_EQ(trace.Save(), 0u);
        DM::Signal* b = nullptr;
        ASSERT_EQ(a->GetSource()->AddSignal(b, L"B", 13, 8, false), 0u);
        ASSERT_EQ(trace.Close(), 0u);
    }
    DM::DataBlockTarget = savedTarget;
    const Bytes closed = ReadAll(path);
    const auto blocks = WalkBlocks(closed);
    const auto indexes = OfKind(blocks, DM::BlockKind::SignalIndex);
    const auto times = OfKind(blocks, DM::BlockKind::SignalTime);
    ASSERT_EQ(indexes.size(), 2u);
    ASSERT_EQ(times.size(), 3u);
    const uint32_t lostIndex = indexes[1].id;
    ASSERT_EQ(lostIndex, blocks.back().id) << "B's index block has the highest id";

    DM::Trace trace;
    RepairAndOpen(Crashed(closed, [&](Bytes& f) {
        DestroyBlock(f, indexes[1]);
        DestroyBlock(f, times[0]);
    }), trace);

    // A: a filler for its first block, then every sample that survived.
    DM::Signal* a = trace.GetSource(0)->GetSignal(0);
    const auto samples = ReadSamples(a);
    ASSERT_EQ(samples.size(), 300u);
    for (int64_t k = 0; k < 100; ++k)
        ASSERT_NE(samples[k].stamp & DM::NoValueFlag, 0) << k;
    for (int64_t k = 100; k < 300; ++k) {
        ASSERT_EQ(samples[k].stamp, RegularStamp(k)) << k;
        ASSERT_EQ(samples[k].bytes, ValueOf(0, k, 8)) << k;
    }
    // B: empty, with its name, under its old index id.
    DM::Signal* b = trace.GetSource(0)->GetSignal(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetName(), L"B");
    EXPECT_EQ(b->GetSampleCount(), 0);
    EXPECT_EQ(b->GetIndexBlockId(), lostIndex);
    EXPECT_TRUE(ReadSamples(b).empty());
    DM::TraceStatus status;
    trace.GetStatus(status);
    EXPECT_EQ(status.errorState, 0);

    // Every id named by an index (its own, its entries' time and data
    // blocks) is named once, by a block of the right kind.
    const auto repaired = WalkBlocks(ReadAll(Path("repaired.kvtrace")));
    std::map<uint32_t, int> named;
    auto expectKind = [&](uint32_t id, uint8_t kind) {
        ++named[id];
        const BlockInfo* block = FindLive(repaired, id);
        ASSERT_NE(block, nullptr) << id;
        EXPECT_EQ(block->kind, kind) << id;
    };
    for (DM::Signal* signal : {a, b}) {
        expectKind(signal->GetIndexBlockId(), DM::BlockKind::SignalIndex);
        for (const auto& entry : IndexOf(Path("repaired.kvtrace"), signal->GetIndexBlockId())) {
            expectKind(entry.timeBlockId, DM::BlockKind::SignalTime);
            expectKind(entry.dataBlockId, DM::BlockKind::SignalData);
        }
    }
    EXPECT_EQ(named.size(), 2u + 2u * 3u);
    for (const auto& [id, count] : named)
        EXPECT_EQ(count, 1) << "block " << id;
}

TEST_F(RepairTest, CountsTheSignalsItBringsBackOfThoseItFound)
{
    // Two sources of one signal each; the record of the second is lost in
    // every copy, so its samples have nothing to belong to.
    const auto path = Path("two.kvtrace");
    std::vector<uint32_t> records;
    {
        DM::Trace trace;
        ASSERT_EQ(trace.Open(path, true, false), 0u);
        for (const wchar_t* name : {L"Bus", L"Bench"}) {
            DM::Source* source = nullptr;
            DM::Signal* signal = nullptr;
            ASSERT_EQ(trace.AddSource(source, name, L"CAN", 1), 0u);
            ASSERT_EQ(source->AddSignal(signal, L"S", 13, 8, false), 0u);
            Append(signal, 0, 0, 50, 8, RegularStamp);
        }
        ASSERT_EQ(trace.Save(), 0u);
        for (uint32_t slot = 0; slot < 2; ++slot)
            records.push_back(trace.GetSource(slot)->GetBlockId());
        ASSERT_EQ(trace.Close(), 0u);
    }
    const Bytes closed = ReadAll(path);
    struct Case {
        const char* what;
        bool loseRecord;
        uint32_t recovered;
    };
    for (const Case& c : {Case{"intact", false, 2}, Case{"a record lost", true, 1}}) {
        SCOPED_TRACE(c.what);
        const auto damaged = Crashed(closed, [&](Bytes& f) {
            if (!c.loseRecord)
                return;
            for (const BlockInfo& copy : ScanLiveBlocks(f, true))
                if (copy.id == records[1])
                    DestroyBlock(f, copy);
        });
        DM::CRepairer repairer;
        ASSERT_NO_FATAL_FAILURE(RepairToTheEnd(repairer, damaged, Path("repaired.kvtrace")));
        EXPECT_EQ(repairer.GetRecoveredSignalCount(), c.recovered);
        EXPECT_EQ(repairer.GetFoundSignalCount(), 2u);
    }
}

// Blocks written straight through the file layer, left without directory.
class CraftedRepairTest : public RepairTest {
protected:
    void SetUp() override
    {
        RepairTest::SetUp();
        ASSERT_EQ(file.OpenFile(Path("crafted.kvtrace"), true, false), 0u);
    }

    uint32_t Write(uint32_t id, uint8_t kind, const Bytes& payload)
    {
        return blockfile_test::WritePayload(file, payload, kind, 0, id);
    }

    std::filesystem::path Crash()
    {
        EXPECT_EQ(file.CloseFile(true), 0u);
        return Path("crafted.kvtrace");
    }

    Bytes OutputPayload(uint32_t id, DM::ResultCode expected = 0)
    {
        DM::BlockManager out;
        EXPECT_EQ(out.OpenFile(Path("out.kvtrace"), false, true), 0u);
        Bytes payload = blockfile_test::ReadPayload(out, id, expected);
        EXPECT_EQ(out.CloseFile(true), 0u);
        return payload;
    }

    DM::BlockManager file;
};

TEST_F(CraftedRepairTest, WriterKilledBeforeItsRecordsBringsBackNoSignal)
{
    // An empty "Trace" record, and blocks of samples of two signals that
    // no record names.
    const std::string trace = "<Trace/>";
    Write(DM::TraceRecordBlockId, DM::BlockKind::Xml, Bytes(trace.c_str(), trace.c_str() + trace.size() + 1));
    for (const uint32_t index : {10u, 11u}) {
        Bytes data(4 + 8, 1);
        DM::StoreLE32(data.data(), index);
        const uint32_t dataId = Write(0, DM::BlockKind::SignalData, data);
        Bytes time(DM::TimeBlockHeader::Length + 16, 0);
        DM::StoreLE32(time.data(), dataId);
        DM::StoreLE64(time.data() + DM::TimeBlockHeader::Length, static_cast<uint64_t>(StartTime));
        Write(0, DM::BlockKind::SignalTime, time);
    }
    DM::CRepairer repairer;
    ASSERT_NO_FATAL_FAILURE(RepairToTheEnd(repairer, Crash(), Path("out.kvtrace")));
    EXPECT_EQ(repairer.GetRecoveredSignalCount(), 0u);
    EXPECT_EQ(repairer.GetFoundSignalCount(), 2u);
}

TEST_F(CraftedRepairTest, BlocksAcrossChunkBoundariesAreFound)
{
    // Block 1 ends so that block 2's header straddles offset 4096, and block
    // 3's payload runs far past the next chunk.
    Write(1, DM::BlockKind::Xml, Bytes(4096 - 40 - 20 - 2, 'a'));
    Write(2, DM::BlockKind::Xml, Bytes(50, 'b'));
    Write(3, DM::BlockKind::Xml, Bytes(10000, 'c'));
    Write(4, DM::BlockKind::Xml, Bytes(10, 'd'));
    ASSERT_EQ(Repair(Crash(), Path("out.kvtrace")), 18u);
    EXPECT_EQ(endCode, 0u);
    EXPECT_EQ(OutputPayload(2), Bytes(50, 'b'));
    EXPECT_EQ(OutputPayload(3), Bytes(10000, 'c'));
    EXPECT_EQ(OutputPayload(4), Bytes(10, 'd'));
}

TEST_F(CraftedRepairTest, FreedCopiesStandInForLostBlocksOnly)
{
    // A live spacer after every freed copy keeps the file from being cut
    // back to it, and is too large to land in a freed copy's place. Copy B has the largest raw length, compressed small.
    Bytes noise(200);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    const Bytes spacer(1000, 's');
    blockfile_test::WritePayload(file, Bytes(100, 'A'), DM::BlockKind::Xml, 1, 5);
    Write(20, DM::BlockKind::Xml, spacer);
    ASSERT_EQ(file.FreeBlockInFile(5), 0u);
    blockfile_test::WritePayload(file, Bytes(3000, 'B'), DM::BlockKind::Xml, 1, 5);
    Write(21, DM::BlockKind::Xml, spacer);
    ASSERT_EQ(file.FreeBlockInFile(5), 0u);
    Write(5, DM::BlockKind::Xml, noise);
    Write(22, DM::BlockKind::Xml, spacer);
    ASSERT_EQ(file.FreeBlockInFile(5), 0u);
    Write(6, DM::BlockKind::Xml, Bytes(500, 'x'));
    Write(23, DM::BlockKind::Xml, spacer);
    Write(6, DM::BlockKind::Xml, Bytes(600, 'y'));  // frees the first copy
    // A freed time block whose data block is gone is an orphan.
    Bytes time(12 + 8 + 8, 0);
    DM::StoreLE32(time.data(), 77);
    DM::StoreLE64(time.data() + 12, StartTime);
    Write(8, DM::BlockKind::SignalTime, time);
    Write(24, DM::BlockKind::Xml, spacer);
    ASSERT_EQ(file.FreeBlockInFile(8), 0u);
    ASSERT_EQ(Repair(Crash(), Path("out.kvtrace")), 18u);
    EXPECT_EQ(endCode, 0u);
    EXPECT_EQ(OutputPayload(5), Bytes(3000, 'B')) << "the largest freed copy wins";
    EXPECT_EQ(OutputPayload(6), Bytes(600, 'y')) << "a live copy beats any freed one";
    OutputPayload(8, 6);
}

// Runs a whole repair in a child process whose address space may grow by
// no more than headroom bytes, so that a buffer sized by a false length
// fails there. Answers whether the repair completed with a closed output.
bool RepairsUnderMemoryLimit(const std::filesystem::path& damaged, const std::filesystem::path& output,
                             std::uint64_t headroom)
{
    const pid_t child = fork();
    if (child == 0) {
        std::ifstream status("/proc/self/status");
        std::string line;
        std::uint64_t sizeKb = 0;
        while (std::getline(status, line))
            if (line.rfind("VmSize:", 0) == 0)
                sizeKb = std::stoull(line.substr(7));
        const rlimit limit{sizeKb * 1024 + headroom, sizeKb * 1024 + headroom};
        if (sizeKb == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(2);
        DM::CRepairer repairer;
        DM::ResultCode code = repairer.Begin(damaged, output);
        int percent = 0;
        while (code == 0)
            code = repairer.Step(percent);
        const DM::ResultCode end = repairer.End();
        _exit(code == 18 && end == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(CraftedRepairTest, FalseCandidatesInDamagedBytesAllocateNothingTheirLengthsClaim)
{
    // Headers with valid checksums whose lengths no real block of this file
    // could have: each length at 0xFFFFFFF0, or just above the cap that
    // alone refuses it. Every one sits at the start of 70000 bytes that
    // belong to no block, so the file holds whatever a stored length up to
    // 65536 asks for.
    auto falseHeader = [](uint32_t stored, uint32_t raw, uint8_t compressor) {
        Bytes h(20, 0);
        DM::StoreLE16(h.data(), DM::LiveBlockMagic);
        DM::StoreLE32(h.data() + 2, 3);
        h[6] = DM::BlockKind::Xml;
        h[7] = compressor;
        DM::StoreLE32(h.data() + 8, stored);
        DM::StoreLE32(h.data() + 12, raw);
        blockfile_test::FixBlockChecksum(h, 0);
        h.resize(70000, 0);
        return h;
    };
    const uint32_t overPayload = DM::MaxBlockPayload + 1;
    // Deflate expands at most 1032:1; 4096:1 and 64 bytes is the most a
    // candidate may claim.
    const uint32_t overExpansion = 65535u * 4096u + 64u + 1u;
    ASSERT_LT(overExpansion, DM::MaxBlockPayload);
    Bytes stretch = {0xBB, 0xDD, 0x17, 0xBB, 0xCC};
    for (const Bytes& h : {falseHeader(0xFFFFFFF0, 16, 1), falseHeader(16, 0xFFFFFFF0, 1),
                           falseHeader(0xFFFFFFF0, 0xFFFFFFF0, 0), falseHeader(65536, overPayload, 1),
                           falseHeader(65535, overExpansion, 1), falseHeader(16, 32, 9)})
        stretch.insert(stretch.end(), h.begin(), h.end());

    Write(4, DM::BlockKind::Xml, Bytes(30, 'p'));
    Write(5, DM::BlockKind::Xml, stretch);
    Write(2, DM::BlockKind::Xml, Bytes(30, 'q'));
    const auto path = Crash();
    // Block 5 was half-written: its header is gone, its bytes are scanned.
    Bytes damaged = ReadAll(path);
    const uint64_t second = 40 + 20 + 30;
    ASSERT_EQ(DM::LoadLE32(damaged.data() + second + 2), 5u);
    std::memset(damaged.data() + second, 0, 20);
    WriteAll(path, damaged);

    ASSERT_TRUE(RepairsUnderMemoryLimit(path, Path("out.kvtrace"), 192u << 20));
    EXPECT_EQ(OutputPayload(4), Bytes(30, 'p'));
    EXPECT_EQ(OutputPayload(2), Bytes(30, 'q'));
    OutputPayload(3, 6);
    OutputPayload(5, 6);
}

TEST_F(CraftedRepairTest, LostIndexNamedOnlyByItsDataKeepsItsIdFromFillers)
{
    // Samples 0 to 99 survive in blocks 2 and 3, samples 200 to 299 in
    // blocks 4 and 5; both data blocks name index block 6, which is lost and
    // is the next free id. The stamps leave room for the 100 samples between.
    const auto pair = [&](uint32_t dataId, uint32_t timeId, int64_t first) {
        Bytes data(4 + 100 * 8, 0x5A);
        DM::StoreLE32(data.data(), 6);
        Bytes time(12 + 8 * 101);
        DM::StoreLE32(time.data(), dataId);
        DM::StoreLE64(time.data() + 4, static_cast<uint64_t>(first));
        for (int64_t k = 0; k <= 100; ++k)
            DM::StoreLE64(time.data() + 12 + 8 * k, static_cast<uint64_t>(RegularStamp(first + k)));
        Write(dataId, DM::BlockKind::SignalData, data);
        Write(timeId, DM::BlockKind::SignalTime, time);
    };
    pair(2, 3, 0);
    pair(4, 5, 200);
    ASSERT_EQ(Repair(Crash(), Path("out.kvtrace")), 18u);
    EXPECT_EQ(endCode, 0u);

    DM::BlockManager out;
    out.SetCompressor(DM::CompressorId::TimeZlib, &DM::GetZlibTimeCompression());
    ASSERT_EQ(out.OpenFile(Path("out.kvtrace"), false, true), 0u);
    DM::Block index(0, 0, 0);
    ASSERT_EQ(out.ReadBlock(6, index), 0u);
    EXPECT_EQ(index.GetKind(), DM::BlockKind::SignalIndex);
    ASSERT_EQ(index.GetLength(), 3 * DM::IndexEntry::Size) << "the salvaged blocks with a filler between";
    const auto filler = DM::IndexEntry::Read(index.GetData() + DM::IndexEntry::Size);
    EXPECT_EQ(DM::IndexEntry::Read(index.GetData()).dataBlockId, 2u);
    EXPECT_EQ(DM::IndexEntry::Read(index.GetData() + 2 * DM::IndexEntry::Size).dataBlockId, 4u);
    EXPECT_EQ(filler.firstSample, 100);
    for (const auto& [id, kind] : {std::pair{filler.dataBlockId, DM::BlockKind::SignalData},
                                   std::pair{filler.timeBlockId, DM::BlockKind::SignalTime}}) {
        EXPECT_GT(id, 6u);
        DM::Block block(0, 0, 0);
        ASSERT_EQ(out.ReadBlock(id, block), 0u) << id;
        EXPECT_EQ(block.GetKind(), kind) << id;
    }
    EXPECT_EQ(out.CloseFile(true), 0u);
}

TEST_F(CraftedRepairTest, FailedOrUnfinishedRepairLeavesTheOutputUnclosed)
{
    Write(5, DM::BlockKind::Xml, Bytes(100, 'A'));
    Write(6, DM::BlockKind::Xml, Bytes(20000, 'b'));
    ASSERT_EQ(file.FreeBlockInFile(5), 0u);
    const auto damaged = Crash();
    {
        DM::CRepairer repairer;
        ASSERT_EQ(repairer.Begin(damaged, Path("out2.kvtrace")), 0u);
        ASSERT_EQ(repairer.Step(percent), 0u);  // the freed copy
        ASSERT_EQ(repairer.Step(percent), 0u);  // block 6, written to the output
        EXPECT_EQ(repairer.End(), 0u);
        const Bytes output = ReadAll(Path("out2.kvtrace"));
        EXPECT_GT(output.size(), 40u) << "the salvaged block is there";
        EXPECT_EQ(DM::LoadLE64(output.data() + 8), 0u) << "stopped early";
    }
    {
        DM::CRepairer repairer;
        ASSERT_EQ(repairer.Begin(damaged, Path("out.kvtrace")), 0u);
        ASSERT_EQ(repairer.Step(percent), 0u);  // finds the freed copy
        // The freed copy cannot be read again.
        std::filesystem::resize_file(damaged, 30);
        DM::ResultCode code = 0;
        for (int i = 0; i < 100 && code == 0; ++i)
            code = repairer.Step(percent);
        EXPECT_EQ(code, 17u);
        EXPECT_EQ(repairer.End(), 0u);
        EXPECT_EQ(DM::LoadLE64(ReadAll(Path("out.kvtrace")).data() + 8), 0u) << "no directory position";
    }
}

TEST_F(RepairTest, BeginReportsFilesThatCannotBeOpened)
{
    DM::CRepairer repairer;
    EXPECT_EQ(repairer.Begin(Path("missing.kvtrace"), Path("out.kvtrace")), 17u);
    EXPECT_EQ(repairer.End(), 11u);
    const auto path = Path("some.kvtrace");
    WriteTrace(path, {8}, 10);
    EXPECT_EQ(repairer.Begin(path, Path("no-such-folder") / "out.kvtrace"), 1u);
    int percent = 0;
    EXPECT_EQ(repairer.Step(percent), 11u);
}

} // namespace
