// Small crafted files whose blocks name one another many times: a list
// naming one data block two million times, named by several shared time
// blocks; index blocks of millions of entries; time blocks naming one data
// block by the thousand. The repair's memory grows with the blocks the file
// holds and its time with what it reads, not with the product of such
// counts: each repair runs in a child process of limited processor time,
// whose peak memory the parent reads when it ends.

#include "TraceTestSupport.h"

#include "TestPaths.h"
#include "core/TextHelpers.h"
#include "dm/Compressors.h"
#include "dm/IndexEntry.h"
#include "dm/TimeBlockHeader.h"

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace trace_test;

namespace {

std::filesystem::path CrashFile(const char* name)
{
    return std::filesystem::path(kvtest::SourceDir()) / "tests/dm/crash-files" / name;
}

// Resident memory of this process now, in KiB.
long ResidentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Writes the shared time block again under new ids, each naming its list.
void AddSharedTimeBlocks(const std::filesystem::path& path, uint32_t id, uint32_t copies)
{
    DM::BlockManager blocks;
    blocks.SetCompressor(DM::CompressorId::TimeZlib, &DM::GetZlibTimeCompression());
    ASSERT_EQ(blocks.OpenFile(path, false, false), 0u);
    DM::Block block(0, 0, 0);
    ASSERT_EQ(blocks.ReadBlock(id, block), 0u);
    ASSERT_EQ(block.GetKind(), DM::BlockKind::SharedTime);
    for (uint32_t i = 0; i < copies; ++i) {
        DM::Block copy(0, DM::BlockKind::SharedTime, block.GetCompressorId());
        std::copy(block.GetData(), block.GetData() + block.GetLength(), copy.Resize(block.GetLength()));
        ASSERT_EQ(blocks.WriteBlock(copy), 0u);
    }
    ASSERT_EQ(blocks.CloseFile(false), 0u);
}

// Writes a block of the kind with the payload under the id, or a new id for 0.
uint32_t Store(DM::BlockManager& blocks, uint32_t id, uint8_t kind, const Bytes& payload)
{
    const bool stamps = kind == DM::BlockKind::SignalTime || kind == DM::BlockKind::SharedTime;
    DM::Block block(id, kind, stamps ? DM::CompressorId::TimeZlib : DM::CompressorId::Zlib);
    if (id == 0) {
        EXPECT_EQ(blocks.AssignNewId(block), 0u);
    }
    std::copy(payload.begin(), payload.end(), block.Resize(static_cast<uint32_t>(payload.size())));
    EXPECT_EQ(blocks.WriteBlock(block), 0u);
    return block.GetId();
}

Bytes Payload(DM::BlockManager& blocks, uint32_t id)
{
    DM::Block block(0, 0, 0);
    EXPECT_EQ(blocks.ReadBlock(id, block), 0u);
    return Bytes(block.GetData(), block.GetData() + block.GetLength());
}

// The five-signal trace (index blocks 2 to 6) with each index block holding
// its first entry the given number of times.
void RepeatFirstEntries(const std::filesystem::path& path, uint32_t times)
{
    std::filesystem::copy_file(CrashFile("repair-five-signal-original.kvtrace"), path,
                               std::filesystem::copy_options::overwrite_existing);
    DM::BlockManager blocks;
    ASSERT_EQ(blocks.OpenFile(path, false, false), 0u);
    for (uint32_t index = 2; index <= 6; ++index) {
        const Bytes entries = Payload(blocks, index);
        ASSERT_GE(entries.size(), DM::IndexEntry::Size);
        Bytes repeated(size_t{times} * DM::IndexEntry::Size);
        for (size_t at = 0; at < repeated.size(); at += DM::IndexEntry::Size)
            std::copy(entries.begin(), entries.begin() + DM::IndexEntry::Size, repeated.begin() + at);
        Store(blocks, index, DM::BlockKind::SignalIndex, repeated);
    }
    ASSERT_EQ(blocks.CloseFile(false), 0u);
}

// The five-signal trace with Bus/Wide's index (block 2) holding its entries
// and then an entry naming a block the file does not hold, the given number
// of times, and with one-sample data blocks, each with a time block of its
// own after Wide's last stamp, whose owner word names that index and that no
// entry names.
void UnnamedOneSampleBlocks(const std::filesystem::path& path, uint32_t entries, uint32_t blocks)
{
    std::filesystem::copy_file(CrashFile("repair-five-signal-original.kvtrace"), path,
                               std::filesystem::copy_options::overwrite_existing);
    DM::BlockManager file;
    file.SetCompressor(DM::CompressorId::TimeZlib, &DM::GetZlibTimeCompression());
    ASSERT_EQ(file.OpenFile(path, false, false), 0u);
    Bytes index = Payload(file, 2);
    const DM::IndexEntry last = DM::IndexEntry::Read(index.data() + index.size() - DM::IndexEntry::Size);
    const DM::IndexEntry absent{last.startTime + 100 * Period, last.firstSample + 100, 900'000, 900'001};
    index.resize(index.size() + size_t{entries} * DM::IndexEntry::Size);
    for (size_t at = index.size() - size_t{entries} * DM::IndexEntry::Size; at < index.size(); at += DM::IndexEntry::Size)
        absent.Write(index.data() + at);
    Store(file, 2, DM::BlockKind::SignalIndex, index);
    for (uint32_t i = 0; i < blocks; ++i) {
        Bytes data(4 + 8);
        DM::StoreLE32(data.data(), 2);
        DM::StoreLE64(data.data() + 4, i);
        const uint32_t dataId = Store(file, 0, DM::BlockKind::SignalData, data);
        Bytes time(DM::TimeBlockHeader::Length + 16, 0);
        DM::StoreLE32(time.data(), dataId);
        DM::StoreLE64(time.data() + 4, static_cast<uint64_t>(400 + i));
        DM::StoreLE64(time.data() + DM::TimeBlockHeader::Length, static_cast<uint64_t>(RegularStamp(400 + i)));
        Store(file, 0, DM::BlockKind::SignalTime, time);
    }
    ASSERT_EQ(file.CloseFile(false), 0u);
}

// The five-signal trace with copies of Bench/Base's first time block, shared
// with Bench/Dependent (block 14, naming list 15), under new ids, each with
// its stamps half a period later: as shared time blocks naming the list,
// and as time blocks of Base's first data block (block 13) alone.
void TimeBlocksNamingOneDataBlock(const std::filesystem::path& path, uint32_t copies)
{
    std::filesystem::copy_file(CrashFile("repair-five-signal-original.kvtrace"), path,
                               std::filesystem::copy_options::overwrite_existing);
    DM::BlockManager file;
    file.SetCompressor(DM::CompressorId::TimeZlib, &DM::GetZlibTimeCompression());
    ASSERT_EQ(file.OpenFile(path, false, false), 0u);
    Bytes time = Payload(file, 14);
    for (size_t at = DM::TimeBlockHeader::Length; at + 8 <= time.size(); at += 8)
        DM::StoreLE64(time.data() + at, DM::LoadLE64(time.data() + at) + Period / 2);
    for (uint32_t i = 0; i < copies; ++i)
        Store(file, 0, DM::BlockKind::SharedTime, time);
    DM::StoreLE32(time.data(), 13);
    for (uint32_t i = 0; i < copies; ++i)
        Store(file, 0, DM::BlockKind::SignalTime, time);
    ASSERT_EQ(file.CloseFile(false), 0u);
}

// A closed trace whose one source record holds the given number of "Signal"
// entries, each of another sample size, all naming one index block of as
// many entries: a one-sample block each of one 8-byte signal.
void ManySampleSizesNamingOneIndex(const std::filesystem::path& path, uint32_t signals)
{
    uint32_t sourceId = 0, indexId = 0;
    {
        const uint32_t savedTarget = DM::DataBlockTarget;
        DM::DataBlockTarget = 12;
        DM::Trace trace;
        DM::Source* source = nullptr;
        DM::Signal* signal = nullptr;
        ASSERT_EQ(trace.Open(path, true, false), 0u);
        ASSERT_EQ(trace.AddSource(source, L"Bus", L"CAN", 1), 0u);
        ASSERT_EQ(source->AddSignal(signal, L"S", 13, 8, false), 0u);
        Append(signal, 0, 0, signals, 8, RegularStamp);
        sourceId = source->GetBlockId();
        indexId = signal->GetIndexBlockId();
        ASSERT_EQ(trace.Close(), 0u);
        DM::DataBlockTarget = savedTarget;
    }
    std::string record = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Source>\n\t<Name>Bus</Name>\n"
                         "\t<TypeName>CAN</TypeName>\n\t<TypeIndex>1</TypeIndex>\n";
    for (uint32_t k = 0; k < signals; ++k)
        record += "\t<Signal index=\"" + std::to_string(k) + "\">\n\t\t<Name>S" + std::to_string(k) +
                  "</Name>\n\t\t<Type>13</Type>\n\t\t<SampleSize>" + std::to_string(k + 1) +
                  "</SampleSize>\n\t\t<IsVaryingSize>0</IsVaryingSize>\n\t\t<MinTime>" +
                  std::to_string(RegularStamp(0)) + "</MinTime>\n\t\t<Samples>" + std::to_string(signals) +
                  "</Samples>\n\t\t<DirBlockId>" + std::to_string(indexId) +
                  "</DirBlockId>\n\t\t<DataBlockId>0</DataBlockId>\n\t\t<TimeBlockId>0</TimeBlockId>\n\t</Signal>\n";
    record += "</Source>\n";
    DM::BlockManager blocks;
    ASSERT_EQ(blocks.OpenFile(path, false, false), 0u);
    Store(blocks, sourceId, DM::BlockKind::Xml, Bytes(record.c_str(), record.c_str() + record.size() + 1));
    ASSERT_EQ(blocks.CloseFile(false), 0u);
}

// How a repair in a child process ended, and its peak memory beyond what the
// test process held.
struct ChildRepair {
    bool complete = false;
    int signal = 0;
    long extraKiB = 0;
};

// A repair that runs away is ended rather than left to hold the machine:
// the child may take the given processor time.
ChildRepair RepairInChild(const std::filesystem::path& damaged, const std::filesystem::path& repaired, rlim_t seconds)
{
    const long before = ResidentKiB();
    const pid_t child = fork();
    if (child == 0) {
        const struct rlimit limit {seconds, seconds};
        setrlimit(RLIMIT_CPU, &limit);
        alarm(static_cast<unsigned>(4 * seconds));
        DM::CRepairer repairer;
        int percent = 0;
        DM::ResultCode code = repairer.Begin(damaged, repaired);
        while (code == DM::Result::Success)
            code = repairer.Step(percent);
        const bool complete = code == DM::Result::RepairFinished && repairer.End() == DM::Result::Success;
        _exit(complete ? 0 : 1);
    }
    ChildRepair ended;
    int status = 0;
    struct rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child)
        return ended;
    ended.complete = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    ended.extraKiB = usage.ru_maxrss - before;
    return ended;
}

std::map<std::wstring, std::vector<Sample>> SamplesOf(const std::filesystem::path& path)
{
    std::map<std::wstring, std::vector<Sample>> out;
    DM::Trace trace;
    EXPECT_EQ(trace.Open(path, false, true), 0u);
    ForEachSignal(trace, [&](DM::Source& source, DM::Signal& signal) {
        out[source.GetName() + L"/" + signal.GetName()] = ReadSamples(&signal);
    });
    EXPECT_EQ(trace.Close(), 0u);
    return out;
}

using RepairBounds = blockfile_test::ScratchFolder;

TEST_F(RepairBounds, AListNamingOneBlockMillionsOfTimesRepairsInLittleMemory)
{
    // The file as crafted holds two shared time blocks naming the list
    // (block 44); with sixteen the earlier repair needed gigabytes.
    for (const uint32_t added : {0u, 14u}) {
        SCOPED_TRACE(std::to_string(2 + added) + " shared time blocks naming the list");
        const auto damaged = Path("damaged.kvtrace");
        const auto repaired = Path("repaired.kvtrace");
        std::filesystem::remove(repaired);
        std::filesystem::copy_file(CrashFile("repair-shared-time-list-2m.kvtrace"), damaged,
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_NO_FATAL_FAILURE(AddSharedTimeBlocks(damaged, 44, added));

        const ChildRepair run = RepairInChild(damaged, repaired, 60);
        ASSERT_TRUE(run.complete) << "ended by signal " << run.signal;
        // The list alone takes 8 MB; the earlier repair took 0.5 GB with two
        // time blocks and a gigabyte more with every four.
        EXPECT_LT(run.extraKiB, 96 * 1024) << "KiB beyond what the test process held";

        // Nothing of the five signals was lost to the crafted blocks.
        EXPECT_EQ(SamplesOf(repaired), SamplesOf(CrashFile("repair-five-signal-original.kvtrace")));
    }
}

TEST_F(RepairBounds, IndexBlocksRepeatingTheirFirstEntryMillionsOfTimesRepairInLittleMemory)
{
    // Each of the five index blocks holds its first entry two million times
    // (48 MB apiece, 0.6 MB in the file): the entries after the first do not
    // start after the one before them, and are dropped as they are read. The
    // earlier repair kept all ten million, and scanned them per data block.
    const auto damaged = Path("damaged.kvtrace");
    const auto repaired = Path("repaired.kvtrace");
    ASSERT_NO_FATAL_FAILURE(RepeatFirstEntries(damaged, 2'000'000));
    const ChildRepair run = RepairInChild(damaged, repaired, 60);
    ASSERT_TRUE(run.complete) << "ended by signal " << run.signal;
    // Reading one such block and writing it again takes about 100 MB; the
    // earlier repair took 300 MB more.
    EXPECT_LT(run.extraKiB, 160 * 1024) << "KiB beyond what the test process held";
    // The blocks after each first still name their index, and their time
    // blocks name them.
    EXPECT_EQ(SamplesOf(repaired), SamplesOf(CrashFile("repair-five-signal-original.kvtrace")));
}

TEST_F(RepairBounds, BlocksThatNoEntryOfAMillionNamesRepairInTimeLinearInThem)
{
    // Bus/Wide's index holds a million entries more, each naming a block the
    // file does not hold, and a thousand one-sample blocks name that index
    // by their owner word alone. The earlier repair looked through every
    // entry for each of those blocks.
    const auto damaged = Path("damaged.kvtrace");
    const auto repaired = Path("repaired.kvtrace");
    ASSERT_NO_FATAL_FAILURE(UnnamedOneSampleBlocks(damaged, 1'000'000, 1'000));
    const ChildRepair run = RepairInChild(damaged, repaired, 20);
    ASSERT_TRUE(run.complete) << "ended by signal " << run.signal;
    // Wide keeps its own samples and takes the thousand after them.
    auto copy = SamplesOf(repaired);
    ASSERT_EQ(copy[L"Bus/Wide"].size(), 1'400u);
    copy[L"Bus/Wide"].resize(400);
    EXPECT_EQ(copy, SamplesOf(CrashFile("repair-five-signal-original.kvtrace")));
}

TEST_F(RepairBounds, TimeBlocksNamingOneDataBlockRepairInTimeLinearInThem)
{
    // Bench/Base's first data block is named by a thousand time blocks, and
    // its shared-time list by a thousand shared ones, all with other stamps:
    // the one its index entry pairs it with serves, whatever came first.
    const auto damaged = Path("damaged.kvtrace");
    const auto repaired = Path("repaired.kvtrace");
    ASSERT_NO_FATAL_FAILURE(TimeBlocksNamingOneDataBlock(damaged, 1'000));
    const ChildRepair run = RepairInChild(damaged, repaired, 30);
    ASSERT_TRUE(run.complete) << "ended by signal " << run.signal;
    EXPECT_EQ(SamplesOf(repaired), SamplesOf(CrashFile("repair-five-signal-original.kvtrace")));
}

TEST_F(RepairBounds, RecordsOfManySampleSizesNamingOneIndexRepairInTimeLinearInThem)
{
    // What the index's entries say of each record's sample size is weighed
    // on its blocks grouped by what they hold: the earlier repair looked
    // through every entry for every size, and took minutes.
    constexpr uint32_t Signals = 8'000;
    const auto damaged = Path("damaged.kvtrace");
    const auto repaired = Path("repaired.kvtrace");
    ASSERT_NO_FATAL_FAILURE(ManySampleSizesNamingOneIndex(damaged, Signals));
    const ChildRepair run = RepairInChild(damaged, repaired, 40);
    ASSERT_TRUE(run.complete) << "ended by signal " << run.signal;
    // Every record names the one index alike; its blocks hold samples of the
    // eighth one's size, and that one takes them.
    const auto copy = SamplesOf(repaired);
    EXPECT_EQ(copy.size(), Signals);
    for (const auto& [name, samples] : copy)
        EXPECT_EQ(samples.size(), name == L"Bus/S7" ? Signals : 0u) << WideToUtf8(name);
}

} // namespace
