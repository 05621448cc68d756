#include "TraceTestSupport.h"

#include "core/CXmlArchive.h"
#include "dm/StorageSettings.h"
#include "dm/TraceValues.h"
#include "dm/XmlBlock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <thread>

using namespace trace_test;
using blockfile_test::ReadAll;
using blockfile_test::WriteAll;

namespace {

class TraceTest : public blockfile_test::ScratchFolder {
protected:
    void TearDown() override
    {
        DM::PinnedSignalLimit = 512;
        DM::MaintenancePeriod = 500;
        ScratchFolder::TearDown();
    }

    // The text of block 1, read through a bare block store.
    std::string TraceRecord(const std::filesystem::path& path)
    {
        DM::BlockManager blocks;
        EXPECT_EQ(blocks.Open(path, false, true), 0u);
        std::string text;
        EXPECT_EQ(DM::ReadXmlBlockText(blocks, 1, text), 0u);
        return text;
    }

    // A closed trace with one source, "Bus" in slot 0.
    void WriteOneSourceTrace(const std::filesystem::path& path)
    {
        DM::Trace trace;
        EXPECT_EQ(trace.Open(path, true, false), 0u);
        DM::Source* source = nullptr;
        EXPECT_EQ(trace.AddSource(source, L"Bus", L"CAN", 1), 0u);
        EXPECT_EQ(trace.Close(), 0u);
    }

    // Puts the given text into block 1 of a closed trace.
    void ReplaceTraceRecord(const std::filesystem::path& path, const std::string& record)
    {
        DM::BlockManager blocks;
        EXPECT_EQ(blocks.Open(path, false, false), 0u);
        CXmlArchive writer(true);
        writer.AppendArchive(CXmlArchive::FromText(record.c_str(), true), false);
        uint32_t id = 1;
        EXPECT_EQ(DM::WriteXmlBlock(blocks, id, writer), 0u);
        EXPECT_EQ(blocks.Close(), 0u);
    }

    // A one-source trace whose block 1 holds the given record.
    std::filesystem::path WithTraceRecord(const std::string& record)
    {
        const auto path = Path("record.kvtrace");
        WriteOneSourceTrace(path);
        ReplaceTraceRecord(path, record);
        return path;
    }
};

TEST_F(TraceTest, NewTraceHoldsAnEmptyRecordAndReopensWithoutSources)
{
    const auto path = Path("new.kvtrace");
    {
        DM::Trace trace;
        ASSERT_EQ(trace.Open(path, true, false), 0u);
        EXPECT_EQ(trace.GetTraceBlockId(), 1u);
        EXPECT_EQ(trace.GetSourceSlotCount(), 16u);
        ASSERT_EQ(trace.Close(), 0u);
        EXPECT_EQ(trace.Close(), 11u);
    }
    const std::string record = TraceRecord(path);
    EXPECT_NE(record.find("<Trace"), std::string::npos);
    EXPECT_EQ(record.find("SourceConfigBlockId"), std::string::npos);
    DM::Trace trace;
    ASSERT_EQ(trace.Open(path, false, false), 0u);
    for (uint32_t i = 0; i < trace.GetSourceSlotCount(); ++i)
        EXPECT_EQ(trace.GetSource(i), nullptr);
}

TEST_F(TraceTest, SourcesSignalsAndMetadataSurviveClose)
{
    const auto path = Path("t.kvtrace");
    DM::LinkId link;
    {
        DM::Trace trace;
        ASSERT_EQ(trace.Open(path, true, false), 0u);
        DM::Source* a = nullptr;
        DM::Source* b = nullptr;
        ASSERT_EQ(trace.AddSource(a, L"Bus", L"CAN", 1), 0u);
        EXPECT_EQ(trace.AddSource(a, L"Again", L"CAN", 1), 11u) << "out must be empty";
        ASSERT_EQ(trace.AddSource(b, L"Bench", L"IO", 2), 0u);
        EXPECT_EQ(a->GetIndex(), 0);
        EXPECT_EQ(b->GetIndex(), 1);
        // Added after the last save: no record block until Close saves it.
        EXPECT_EQ(b->GetBlockId(), 0u);
        DM::Signal* signal = nullptr;
        ASSERT_EQ(b->AddSignal(signal, L"Speed", 13, 8, false), 0u);
        const double v = 2.5;
        ASSERT_EQ(signal->AddSample(&v, 8, StartTime), 0u);
        link = *signal->GetLinkIdBytes();
        CXmlArchive meta;
        meta.AddElementUtf8("View", "graph");
        ASSERT_EQ(trace.WriteMetaData(7, meta), 0u);
        ASSERT_EQ(trace.Close(), 0u);
    }
    DM::Trace trace;
    ASSERT_EQ(trace.Open(path, false, true), 0u);
    ASSERT_NE(trace.GetSource(1), nullptr);
    EXPECT_EQ(trace.GetSource(1)->GetName(), L"Bench");
    DM::Signal* signal = trace.FindSignalByLinkId(link);
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(signal->GetName(), L"Speed");
    EXPECT_EQ(signal->GetSampleCount(), 1);
    std::string meta;
    ASSERT_EQ(trace.ReadMetaData(7, meta), 0u);
    EXPECT_NE(meta.find("graph"), std::string::npos);
    EXPECT_EQ(trace.Save(), 11u) << "read-only";
}

TEST_F(TraceTest, FindSignalByLinkIdChecksEveryField)
{
    DM::Trace trace;
    DM::Signal* signal = CreateWithSignal(trace, Path("link.kvtrace"));
    ASSERT_NE(signal, nullptr);
    const DM::LinkId id = *signal->GetLinkIdBytes();
    EXPECT_EQ(trace.FindSignalByLinkId(id), signal);
    DM::LinkId other = id;
    other.indexBlockId += 1;
    EXPECT_EQ(trace.FindSignalByLinkId(other), nullptr);
    other = id;
    other.sourceSlot = 200;
    EXPECT_EQ(trace.FindSignalByLinkId(other), nullptr);
    other = id;
    other.signalSlot = 7;
    EXPECT_EQ(trace.FindSignalByLinkId(other), nullptr);
    ASSERT_EQ(trace.Close(), 0u);
    EXPECT_EQ(trace.FindSignalByLinkId(id), nullptr) << "closed";
}

TEST_F(TraceTest, AllSourceSlotsTaken)
{
    DM::Trace trace;
    ASSERT_EQ(trace.Open(Path("full.kvtrace"), true, false), 0u);
    for (int i = 0; i < 16; ++i) {
        DM::Source* s = nullptr;
        ASSERT_EQ(trace.AddSource(s, L"S", L"T", 0), 0u);
    }
    DM::Source* s = nullptr;
    EXPECT_EQ(trace.AddSource(s, L"S", L"T", 0), 9u);
}

TEST_F(TraceTest, RecordNamingSlot20OpensWith21Slots)
{
    // Move the one source to slot 20 by rewriting the record.
    const auto path = Path("slot20.kvtrace");
    WriteOneSourceTrace(path);
    std::string record = TraceRecord(path);
    const auto at = record.find("index=\"0\"");
    ASSERT_NE(at, std::string::npos);
    record.replace(at, 9, "index=\"20\"");
    ReplaceTraceRecord(path, record.substr(record.find("<Trace")));
    DM::Trace trace;
    ASSERT_EQ(trace.Open(path, false, false), 0u);
    EXPECT_EQ(trace.GetSourceSlotCount(), 21u);
    ASSERT_NE(trace.GetSource(20), nullptr);
    EXPECT_EQ(trace.GetSource(20)->GetIndex(), 20);
    EXPECT_EQ(trace.GetSource(0), nullptr);
}

TEST_F(TraceTest, DamagedTraceRecordsAnswer3AndLeaveTheFileUntouched)
{
    // Nested far beyond what the parser's stack would take.
    std::string deep = "<Trace>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    for (int i = 0; i < 100000; ++i)
        deep += "</a>";
    deep += "</Trace>";
    // The source written by WithTraceRecord sits in block 2.
    const std::string records[] = {
        deep,
        "<Other />",
        "<Trace><SourceConfigBlockId index=\"0\">2</SourceConfigBlockId>"
        "<SourceConfigBlockId index=\"0\">2</SourceConfigBlockId></Trace>",
        // One source's record named twice: the source whose entry damage
        // overwrote would go missing.
        "<Trace><SourceConfigBlockId index=\"0\">2</SourceConfigBlockId>"
        "<SourceConfigBlockId index=\"1\">2</SourceConfigBlockId></Trace>",
        "<Trace><SourceConfigBlockId index=\"0\"></SourceConfigBlockId></Trace>",
        "<Trace><SourceConfigBlockId>2</SourceConfigBlockId></Trace>",
        "<Trace><SourceConfigBlockId index=\"0\">two</SourceConfigBlockId></Trace>",
        "<Trace><SourceConfigBlockId index=\"0\">99</SourceConfigBlockId></Trace>",
        "<Trace><SourceConfigBlockId index=\"0\">1</SourceConfigBlockId></Trace>",
        "<Trace><SourceConfigBlockId index=\"4000000000\">2</SourceConfigBlockId></Trace>",
        "<Trace><SourceConfigBlockId index=\"256\">2</SourceConfigBlockId></Trace>",
    };
    for (const std::string& record : records) {
        SCOPED_TRACE(record.substr(0, 100));
        const auto path = WithTraceRecord(record);
        ASSERT_NE(TraceRecord(path).find(record), std::string::npos);
        // Its directory is stored as this program would not store it.
        Bytes before = ReadAll(path);
        ASSERT_NO_FATAL_FAILURE(StoreDirectoryUncompressed(before));
        WriteAll(path, before);
        DM::Trace trace;
        EXPECT_EQ(trace.Open(path, false, false), 3u);
        EXPECT_EQ(trace.Close(), 11u);
        EXPECT_EQ(ReadAll(path), before) << "never opened for writing";
        // The same trace object opens a sound file afterwards.
        const auto sound = Path("sound.kvtrace");
        WriteTrace(sound, {8}, 3);
        ASSERT_EQ(trace.Open(sound, false, false), 0u);
        ASSERT_EQ(trace.Close(), 0u);
        const Bytes soundBytes = ReadAll(sound);
        EXPECT_EQ(DM::LoadLE64(soundBytes.data() + 8) != 0, true) << "closed properly after a save";
    }
}

TEST_F(TraceTest, EveryOpenCodeFromDamagedFiles)
{
    const auto good = Path("good.kvtrace");
    WriteTrace(good, {8, 1}, 200);
    const Bytes original = ReadAll(good);
    const auto blocks = WalkBlocks(original);
    const uint64_t directory = DM::LoadLE64(original.data() + 8);

    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        DM::ResultCode expected;
    };
    const Case cases[] = {
        {"short header", [](Bytes& f) { f.resize(30); }, 2},
        {"header checksum", [](Bytes& f) { f[16] ^= 1; }, 2},
        {"foreign magic",
         [](Bytes& f) {
             std::memcpy(f.data(), "foobar", 6);
             blockfile_test::FixHeaderChecksum(f);
         },
         2},
        {"newer version",
         [](Bytes& f) {
             f[7] = '4';
             blockfile_test::FixHeaderChecksum(f);
         },
         4},
        {"not closed", [](Bytes& f) { MarkNotClosed(f); }, 3},
        {"directory compressor unknown",
         [&](Bytes& f) {
             f[directory + 7] = 9;
             blockfile_test::FixBlockChecksum(f, directory);
         },
         5},
        {"directory payload", [&](Bytes& f) { f[directory + 25] ^= 0xFF; }, 3},
        {"trace record lost",
         [&](Bytes& f) { DestroyBlock(f, *FindLive(blocks, 1)); }, 3},
        {"source record lost",
         [&](Bytes& f) {
             for (const auto& b : blocks)
                 if (b.kind == DM::BlockKind::Xml && b.id != 1)
                     DestroyBlock(f, b);
         },
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes damaged = original;
        c.damage(damaged);
        const auto path = Path("damaged.kvtrace");
        WriteAll(path, damaged);
        DM::Trace trace;
        EXPECT_EQ(trace.Open(path, false, false), c.expected);
        EXPECT_EQ(trace.GetSource(0), nullptr);
    }
    DM::Trace trace;
    EXPECT_EQ(trace.Open(Path("missing.kvtrace"), false, false), 1u);
    DM::TraceStatus status;
    trace.GetStatus(status);
    EXPECT_FALSE(status.message.empty()) << "the system text is kept";
    ASSERT_EQ(trace.Open(good, false, false), 0u);
    EXPECT_EQ(trace.Open(good, false, false), 11u) << "already open";
    EXPECT_NE(trace.GetSource(0), nullptr) << "a refused second open leaves the first alone";
}

TEST_F(TraceTest, MaintenanceThreadThatCannotStartAnswers10)
{
    const auto path = Path("thread.kvtrace");
    WriteTrace(path, {8}, 10);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No thread can get a stack of this size.
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, size_t{1} << 47);
        pthread_setattr_default_np(&attr);
        DM::Trace trace;
        const DM::ResultCode code = trace.Open(path, false, false);
        _exit(code == 10 && trace.GetSource(0) == nullptr ? 0 : 100 + static_cast<int>(code));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The sound file was closed properly again.
    DM::Trace trace;
    ASSERT_EQ(trace.Open(path, false, true), 0u);
    EXPECT_EQ(ReadSamples(trace.GetSource(0)->GetSignal(0)).size(), 10u);
}

TEST_F(TraceTest, ReadOnlyTraceIsNeverWritten)
{
    DM::MaintenancePeriod = 5;
    const auto path = Path("ro.kvtrace");
    WriteTrace(path, {8}, 100);
    const Bytes before = ReadAll(path);
    {
        DM::Trace trace;
        ASSERT_EQ(trace.Open(path, false, true), 0u);
        EXPECT_TRUE(trace.IsReadOnly());
        DM::Source* source = nullptr;
        EXPECT_EQ(trace.AddSource(source, L"X", L"Y", 0), 11u);
        EXPECT_EQ(ReadSamples(trace.GetSource(0)->GetSignal(0)).size(), 100u);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(trace.Close(), 0u);
    }
    EXPECT_EQ(ReadAll(path), before);
}

// Damage a reader found in a writable trace is repaired at the next open:
// the close keeps the "not closed" mark, answers 3 and writes what the
// session changed for the repair to find. A read-only trace cannot be
// marked and stays as it was.
TEST_F(TraceTest, DamageFoundLeavesAWritableFileToBeRepaired)
{
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        const auto path = Path("found.kvtrace");
        WriteTrace(path, {8}, 100);
        const Bytes before = ReadAll(path);
        {
            DM::Trace trace;
            ASSERT_EQ(trace.Open(path, false, readOnly), 0u);
            DM::Signal* added = nullptr;
            if (!readOnly) {
                ASSERT_EQ(trace.GetSource(0)->AddSignal(added, L"Added", 13, 8, false), 0u);
                Append(added, 1, 0, 10, 8, RegularStamp);
            }
            // As a reader finds it, and as the document lets saving go on
            // once it has told the user.
            trace.GetBlockManager().ReportDamagedData("test reader");
            trace.IgnoreStoredError();
            EXPECT_EQ(trace.Close(), readOnly ? 0u : 3u);
        }
        if (readOnly) {
            EXPECT_EQ(ReadAll(path), before);
            continue;
        }
        DM::Trace probe;
        EXPECT_EQ(probe.Open(path, false, true), 3u) << "offered for repair";
        ASSERT_NO_FATAL_FAILURE(RepairToTheEnd(path, Path("repaired.kvtrace")));
        DM::Trace copy;
        ASSERT_EQ(copy.Open(Path("repaired.kvtrace"), false, true), 0u);
        EXPECT_EQ(ReadSamples(copy.GetSource(0)->GetSignal(0)).size(), 100u);
        ASSERT_NE(copy.GetSource(0)->GetSignal(1), nullptr) << "the session's signal";
        EXPECT_EQ(ReadSamples(copy.GetSource(0)->GetSignal(1)).size(), 10u);
        EXPECT_EQ(copy.Close(), 0u);
    }
}

// A closed file as another writer of the format may leave it: a free range
// of the given length at position, listed in its (zlib) directory. The bytes
// from position on move up by the range's length.
void InsertListedFreeRange(Bytes& file, std::uint64_t position, std::uint32_t length)
{
    const std::uint64_t directory = DM::LoadLE64(file.data() + 8);
    ASSERT_LE(position, directory);
    const std::uint8_t* header = file.data() + directory;
    Bytes raw(DM::LoadLE32(header + 12));
    ASSERT_TRUE(DM::GetZlibCompression().Decompress(raw.data(), static_cast<std::uint32_t>(raw.size()),
                                                    header + 20, DM::LoadLE32(header + 8)));
    const std::uint32_t n = DM::LoadLE32(raw.data());
    const std::uint32_t m = DM::LoadLE32(raw.data() + 4);
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint8_t* entry = raw.data() + 8 + 12 * i + 4;
        if (DM::LoadLE64(entry) >= position)
            DM::StoreLE64(entry, DM::LoadLE64(entry) + length);
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges = {{position, length}};
    for (std::uint32_t i = 0; i < m; ++i) {
        const std::uint8_t* range = raw.data() + 8 + 12 * n + 16 * i;
        const std::uint64_t at = DM::LoadLE64(range);
        ranges.emplace_back(at >= position ? at + length : at, DM::LoadLE64(range + 8));
    }
    std::sort(ranges.begin(), ranges.end());
    raw.resize(8 + 12 * n);
    DM::StoreLE32(raw.data() + 4, static_cast<std::uint32_t>(ranges.size()));
    for (const auto& [at, rangeLength] : ranges) {
        Bytes entry(16);
        DM::StoreLE64(entry.data(), at);
        DM::StoreLE64(entry.data() + 8, rangeLength);
        raw.insert(raw.end(), entry.begin(), entry.end());
    }

    // Old bytes of a rewritten block: anything but zeros.
    Bytes out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(position));
    out.insert(out.end(), length, 0xA5);
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(position),
               file.begin() + static_cast<std::ptrdiff_t>(directory));
    const std::uint64_t newDirectory = out.size();
    const auto rawLength = static_cast<std::uint32_t>(raw.size());
    DM::ICompression& zlib = DM::GetZlibCompression();
    Bytes block(20 + zlib.MaxStoredSize(rawLength));
    const std::uint32_t stored =
        zlib.Compress(block.data() + 20, static_cast<std::uint32_t>(block.size() - 20), raw.data(), rawLength);
    ASSERT_GT(stored, 0u);
    block.resize(20 + stored);
    DM::StoreLE16(block.data(), DM::LiveBlockMagic);
    DM::StoreLE32(block.data() + 2, 0);
    block[6] = DM::BlockKind::Directory;
    block[7] = DM::CompressorId::Zlib;
    DM::StoreLE32(block.data() + 8, stored);
    DM::StoreLE32(block.data() + 12, rawLength);
    blockfile_test::FixBlockChecksum(block, 0);
    out.insert(out.end(), block.begin(), block.end());
    DM::StoreLE64(out.data() + 8, newDirectory);
    DM::StoreLE64(out.data() + 20, DM::LoadLE64(out.data() + 20) + length);
    blockfile_test::FixHeaderChecksum(out);
    file = out;
}

TEST_F(TraceTest, ListedFreeRangesTooShortForABlockOpenAndStayWritable)
{
    const auto written = Path("written.kvtrace");
    WriteTrace(written, {8, 2}, 600, 804);
    const Bytes closed = ReadAll(written);
    const auto blocks = WalkBlocks(closed);
    ASSERT_GT(blocks.size(), 6u);
    std::vector<std::uint64_t> positions;
    for (const auto& b : blocks)
        positions.push_back(b.position);
    std::sort(positions.begin(), positions.end());
    const std::uint64_t beforeDirectory = DM::LoadLE64(closed.data() + 8);
    const std::uint64_t betweenBlocks = positions[positions.size() / 2];

    for (const std::uint32_t length : {1u, 10u, 19u, 20u}) {
        for (const std::uint64_t position : {beforeDirectory, betweenBlocks}) {
            SCOPED_TRACE(testing::Message() << length << " bytes at " << position);
            Bytes file = closed;
            ASSERT_NO_FATAL_FAILURE(InsertListedFreeRange(file, position, length));
            const auto path = Path("ranges.kvtrace");
            WriteAll(path, file);
            {
                DM::Trace trace;
                ASSERT_EQ(trace.Open(path, false, true), 0u);
                EXPECT_EQ(ReadSamples(trace.GetSource(0)->GetSignal(0)).size(), 600u);
                EXPECT_EQ(ReadSamples(trace.GetSource(0)->GetSignal(1)).size(), 600u);
            }
            // Written after such a load: more samples, a closed file that
            // still reads in full.
            {
                DM::Trace trace;
                ASSERT_EQ(trace.Open(path, false, false), 0u);
                for (std::uint32_t s = 0; s < 2; ++s)
                    Append(trace.GetSource(0)->GetSignal(s), s, 600, 300, s == 0 ? 8 : 2, RegularStamp);
                ASSERT_EQ(trace.Close(), 0u);
            }
            DM::Trace trace;
            ASSERT_EQ(trace.Open(path, false, true), 0u);
            for (std::uint32_t s = 0; s < 2; ++s) {
                const auto samples = ReadSamples(trace.GetSource(0)->GetSignal(s));
                ASSERT_EQ(samples.size(), 900u);
                for (std::int64_t k = 0; k < 900; ++k) {
                    ASSERT_EQ(samples[k].stamp, RegularStamp(k)) << s << " " << k;
                    ASSERT_EQ(samples[k].bytes, ValueOf(s, k, s == 0 ? 8 : 2)) << s << " " << k;
                }
            }
        }
    }
}

TEST_F(TraceTest, CloseWhileHoldingTheTraceLockIsRefused)
{
    const auto path = Path("lock.kvtrace");
    DM::Trace trace;
    ASSERT_EQ(trace.Open(path, true, false), 0u);
    trace.Lock();
    EXPECT_EQ(trace.Close(), 11u);
    EXPECT_NE(trace.GetTraceBlockId(), 0u) << "still open";
    trace.Unlock();
    EXPECT_EQ(trace.Close(), 0u);
}

TEST_F(TraceTest, MaintenanceThreadSavesClosedBlocksInTheBackground)
{
    DM::MaintenancePeriod = 5;
    const uint32_t savedTarget = DM::DataBlockTarget;
    DM::DataBlockTarget = 256;
    DM::Trace trace;
    DM::Signal* signal = CreateWithSignal(trace, Path("bg.kvtrace"));
    ASSERT_NE(signal, nullptr);
    Append(signal, 0, 0, 2000, 8, RegularStamp);
    // Nobody saves here: only the maintenance thread moves blocks to the file,
    // given as long as a busy machine may take to run it.
    DM::TraceStatus status;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        trace.GetStatus(status);
        if (status.unlockedModifiedBytes == 0 && status.fileLength > 16000)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(status.unlockedModifiedBytes, 0u);
    EXPECT_GT(status.fileLength, 16000);
    DM::DataBlockTarget = savedTarget;
    ASSERT_EQ(trace.Close(), 0u);
}

// The kinds of the live blocks that reached the file so far.
std::multiset<uint8_t> KindsInFile(const std::filesystem::path& path)
{
    std::multiset<uint8_t> kinds;
    for (const BlockInfo& block : ScanLiveBlocks(ReadAll(path)))
        kinds.insert(block.kind);
    return kinds;
}

TEST_F(TraceTest, RecordsOfNewSignalsReachTheFileBeforeTheirSamples)
{
    const uint32_t savedTarget = DM::DataBlockTarget;
    DM::DataBlockTarget = 256;
    const auto path = Path("early.kvtrace");
    DM::Trace trace;
    ASSERT_EQ(trace.Open(path, true, false), 0u);
    {
        // Holding the trace lock keeps the maintenance thread from storing
        // the records meanwhile.
        DM::TraceLockGuard lock(trace);
        DM::Source* source = nullptr;
        DM::Signal* signal = nullptr;
        ASSERT_EQ(trace.AddSource(source, L"Bus", L"CAN", 1), 0u);
        ASSERT_EQ(source->AddSignal(signal, L"S", 13, 8, false), 0u);
        Append(signal, 0, 0, 500, 8, RegularStamp);
        // Neither a save nor eviction writes samples no stored record names.
        ASSERT_EQ(trace.GetBlockManager().SaveUnlockedModifiedBlocks(false), 0u);
        ASSERT_EQ(trace.GetBlockManager().ManageUnlockedMemory(0), 0u);
        const auto kinds = KindsInFile(path);
        EXPECT_EQ(kinds.count(DM::BlockKind::SignalData), 0u);
        EXPECT_EQ(kinds.count(DM::BlockKind::SignalTime), 0u);
    }
    // Once the lock is free, the records are stored without waiting for a
    // period, and the samples follow.
    DM::MaintenancePeriod = 60000;
    std::multiset<uint8_t> kinds;
    for (int i = 0; i < 1000 && kinds.count(DM::BlockKind::Xml) < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        kinds = KindsInFile(path);
    }
    // A source record stored again before the look leaves its early copy
    // live beside it, kept for a repair.
    ASSERT_GE(kinds.count(DM::BlockKind::Xml), 2u) << "the trace and source records";
    ASSERT_LE(kinds.count(DM::BlockKind::Xml), 3u) << "the trace and source records, one early copy";
    ASSERT_EQ(trace.GetBlockManager().SaveUnlockedModifiedBlocks(false), 0u);
    EXPECT_GT(KindsInFile(path).count(DM::BlockKind::SignalData), 0u);
    DM::DataBlockTarget = savedTarget;
    ASSERT_EQ(trace.Close(), 0u);
}

// Session after session adds a signal to a trace of many signals. Each
// session keeps the first copy of the source's record that names the new
// signal, for a file cut short, and replaces it with a later one. A clean
// close gives the kept copy's space back for later sessions to reuse, so the
// file stays near the size it has when no copy is kept.
TEST_F(TraceTest, KeptRecordCopiesDoNotPileUpOverSessions)
{
    constexpr int Signals = 100;
    constexpr int Sessions = 40;
    struct Grown {
        std::uintmax_t size = 0;
        std::int64_t heldBeforeCloses = 0;  // untracked bytes just before each close, summed
    };
    const auto grow = [](const std::filesystem::path& path) {
        Grown grown;
        {
            DM::Trace trace;
            DM::Source* source = nullptr;
            EXPECT_EQ(trace.Open(path, true, false), 0u);
            EXPECT_EQ(trace.AddSource(source, L"Bus", L"CAN", 1), 0u);
            for (int s = 0; s < Signals; ++s) {
                DM::Signal* signal = nullptr;
                EXPECT_EQ(source->AddSignal(signal, L"Signal number " + std::to_wstring(s), 13, 8, false), 0u);
            }
            EXPECT_EQ(trace.Close(), 0u);
        }
        for (int session = 0; session < Sessions; ++session) {
            DM::Trace trace;
            DM::Signal* signal = nullptr;
            EXPECT_EQ(trace.Open(path, false, false), 0u);
            EXPECT_EQ(trace.GetSource(0)->AddSignal(signal, L"Added " + std::to_wstring(session), 13, 8, false), 0u);
            Append(signal, 0, 0, 1, 8, RegularStamp);
            // The records are stored before the close, as the maintenance
            // thread does a moment after a change: this copy is the one kept.
            EXPECT_EQ(trace.Save(), 0u);
            EXPECT_EQ(trace.GetBlockManager().SaveUnlockedModifiedBlocks(false), 0u);
            // A later sample changes the record; stored again, it replaces
            // the kept copy, whose space is held until the close.
            Append(signal, 0, 1, 1, 8, RegularStamp);
            EXPECT_EQ(trace.Save(), 0u);
            EXPECT_EQ(trace.GetBlockManager().SaveUnlockedModifiedBlocks(false), 0u);
            grown.heldBeforeCloses += trace.GetBlockManager().GetUntrackedBytes();
            EXPECT_EQ(trace.Close(), 0u);
        }
        grown.size = std::filesystem::file_size(path);
        return grown;
    };
    const std::uint64_t allowance = DM::KeptCopyAllowance;
    const std::uint32_t share = DM::KeptCopyShare;
    DM::KeptCopyAllowance = 0;
    DM::KeptCopyShare = UINT32_MAX;
    const Grown without = grow(Path("plain.kvtrace"));
    DM::KeptCopyAllowance = allowance;
    DM::KeptCopyShare = share;
    const Grown with = grow(Path("kept.kvtrace"));
    std::printf("after %d sessions: %ju bytes, %ju when no copy is kept\n", Sessions, with.size, without.size);
    ASSERT_GT(with.heldBeforeCloses, without.heldBeforeCloses) << "the sessions keep copies";
    EXPECT_LE(with.size, without.size + without.size / 4);
    DM::BlockManager blocks;
    ASSERT_EQ(blocks.Open(Path("kept.kvtrace"), false, true), 0u);
    EXPECT_EQ(blocks.GetUntrackedBytes(), 0) << "kept copies are free space again";
    EXPECT_EQ(blocks.Close(), 0u);
}

TEST_F(TraceTest, PinPassKeepsTheLeastBusySignalsPinned)
{
    DM::PinnedSignalLimit = 4;
    DM::Trace trace;
    ASSERT_EQ(trace.Open(Path("pin.kvtrace"), true, false), 0u);
    {
        // Holding the trace lock keeps the maintenance thread's own passes out.
        DM::TraceLockGuard lock(trace);
        DM::Source* source = nullptr;
        ASSERT_EQ(trace.AddSource(source, L"Bus", L"CAN", 1), 0u);
        std::vector<DM::Signal*> signals;
        for (int s = 0; s < 6; ++s) {
            DM::Signal* signal = nullptr;
            ASSERT_EQ(source->AddSignal(signal, L"S", 13, 8, false), 0u);
            signals.push_back(signal);
        }
        // Signal s gets s + 1 samples, but signal 5 gets none.
        for (int s = 0; s < 5; ++s)
            Append(signals[s], s, 0, s + 1, 8, RegularStamp);
        trace.PinPass();
        // Signal 5 was allowed to pin but stayed idle: it lets go. Of the
        // busy ones the four with the fewest new samples keep their blocks.
        const bool afterFirst[6] = {true, true, true, true, false, false};
        for (int s = 0; s < 6; ++s)
            EXPECT_EQ(signals[s]->GetKeepPinned(), afterFirst[s]) << s;
        // Nothing new: the pinned four go idle; the two that were not
        // allowed to pin are now the least busy ones.
        trace.PinPass();
        const bool afterSecond[6] = {false, false, false, false, true, true};
        for (int s = 0; s < 6; ++s)
            EXPECT_EQ(signals[s]->GetKeepPinned(), afterSecond[s]) << s;
    }
    ASSERT_EQ(trace.Close(), 0u);
}

TEST_F(TraceTest, IdleSignalsIndexBlockDropsToPriority0)
{
    DM::Trace trace;
    DM::Signal* signal = CreateWithSignal(trace, Path("idle.kvtrace"));
    ASSERT_NE(signal, nullptr);
    {
        DM::TraceLockGuard lock(trace);
        Append(signal, 0, 0, 1, 8, RegularStamp);
        DM::Block* index = nullptr;
        auto& blocks = trace.GetBlockManager();
        ASSERT_EQ(blocks.AccessBlock(signal->GetIndexBlockId(), index, DM::AccessMode::Read), 0u);
        EXPECT_EQ(index->GetPriority(), 2);
        blocks.ReleaseBlock(index, DM::AccessMode::Read, false);
        trace.PinPass();  // counts the sample
        trace.PinPass();  // nothing new: idle
        ASSERT_EQ(blocks.AccessBlock(signal->GetIndexBlockId(), index, DM::AccessMode::Read), 0u);
        EXPECT_EQ(index->GetPriority(), 0);
        blocks.ReleaseBlock(index, DM::AccessMode::Read, false);
    }
    ASSERT_EQ(trace.Close(), 0u);
}

} // namespace
