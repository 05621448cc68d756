// Writers that do not finish: one killed at a random moment, one whose
// disk fills up. Either file asks for repair, and the repair keeps every
// sample that reached the file intact.

#include "TraceTestSupport.h"

#include "dm/SignalStoreValues.h"
#include "dm/StorageSettings.h"
#include "dm/TimeBlockHeader.h"
#include "dm/TraceValues.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <poll.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace trace_test;

namespace {

constexpr uint32_t Sizes[] = {8, 2, 10};
constexpr uint32_t SignalCount = 3;
constexpr uint32_t BlockTarget = 2048;

// Samples per closed data block: the block closes after the sample that
// brings its payload (4-byte owner plus samples) to the target.
int64_t SamplesPerBlock(uint32_t size)
{
    return (BlockTarget - 4 + size - 1) / size;
}

// The child: appends forever and reports after every save how many samples
// of each signal lie in closed blocks that are now in the file.
[[noreturn]] void AppendUntilKilled(const std::filesystem::path& path, int out)
{
    DM::TimeMergeBudget = 0;
    DM::DataBlockTarget = BlockTarget;
    DM::Trace trace;
    DM::Source* source = nullptr;
    std::vector<DM::Signal*> signals(SignalCount, nullptr);
    if (trace.Open(path, true, false) != 0 || trace.AddSource(source, L"Bus", L"CAN", 1) != 0)
        _exit(2);
    for (uint32_t s = 0; s < SignalCount; ++s)
        if (source->AddSignal(signals[s], L"S" + std::to_wstring(s), 13, Sizes[s], false) != 0)
            _exit(2);
    if (trace.Save() != 0)
        _exit(2);
    for (int64_t k = 0;;) {
        for (int i = 0; i < 97; ++i, ++k)
            for (uint32_t s = 0; s < SignalCount; ++s) {
                const Bytes v = ValueOf(s, k, Sizes[s]);
                if (signals[s]->AddSample(v.data(), Sizes[s], StartTime + k * Period) != 0)
                    _exit(2);
            }
        if (trace.GetBlockManager().SaveUnlockedModifiedBlocks(false) != 0)
            _exit(2);
        char line[96];
        int n = 0;
        for (uint32_t s = 0; s < SignalCount; ++s) {
            const int64_t perBlock = SamplesPerBlock(Sizes[s]);
            n += std::snprintf(line + n, sizeof line - n, "%lld ", static_cast<long long>(k / perBlock * perBlock));
        }
        line[n - 1] = '\n';
        if (write(out, line, n) != n)
            _exit(2);
    }
}

using KillRepairTest = blockfile_test::ScratchFolder;

// A writer in a child process that reports through a pipe; answers the
// child's id and, in reports, the pipe's reading end.
template <class Run>
pid_t StartWriter(Run run, int& reports)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        run(fds[1]);
        _exit(3);
    }
    close(fds[1]);
    reports = fds[0];
    return child;
}

// Repairs path into repaired and checks every signal of the result: saved[s]
// samples at least, each exact or a filler without value.
void ExpectRepairedExactly(const std::filesystem::path& path, const std::filesystem::path& repaired,
                           const std::vector<int64_t>& saved)
{
    {
        DM::Trace damaged;
        EXPECT_EQ(damaged.Open(path, false, true), 3u);
    }
    ASSERT_NO_FATAL_FAILURE(RepairToTheEnd(path, repaired));

    DM::Trace trace;
    ASSERT_EQ(trace.Open(repaired, false, true), 0u);
    ASSERT_NE(trace.GetSource(0), nullptr);
    for (uint32_t s = 0; s < saved.size(); ++s) {
        SCOPED_TRACE("signal " + std::to_string(s));
        DM::Signal* signal = trace.GetSource(0)->GetSignal(s);
        ASSERT_NE(signal, nullptr);
        const auto samples = ReadSamples(signal);
        ASSERT_GE(static_cast<int64_t>(samples.size()), saved[s]);
        EXPECT_EQ(signal->GetSampleCount(), static_cast<int64_t>(samples.size()));
        for (int64_t k = 0; k < static_cast<int64_t>(samples.size()); ++k) {
            // Saved samples are exact; later ones are exact too, or fillers
            // without value where their blocks were lost.
            if (k < saved[s] || (samples[k].stamp & DM::NoValueFlag) == 0) {
                ASSERT_EQ(samples[k].stamp, StartTime + k * Period) << k;
                ASSERT_EQ(samples[k].bytes, ValueOf(s, k, Sizes[s])) << k;
            }
            if (k > 0) {
                ASSERT_LT(samples[k - 1].stamp & DM::StampTimeMask, samples[k].stamp & DM::StampTimeMask) << k;
            }
        }
    }
}

TEST_F(KillRepairTest, SamplesSavedBeforeAKillSurviveTheRepair)
{
    const auto seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto path = Path("killed.kvtrace");
        int reports = -1;
        const pid_t child = StartWriter([&path](int out) { AppendUntilKilled(path, out); }, reports);
        ASSERT_GE(child, 0);

        // Read the child's reports until a random moment after the first.
        std::string received;
        std::vector<int64_t> safe(SignalCount, 0);
        const auto killAfter = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 400)(random));
        std::chrono::steady_clock::time_point firstReport{};
        while (true) {
            const auto now = std::chrono::steady_clock::now();
            if (firstReport != std::chrono::steady_clock::time_point{} && now - firstReport >= killAfter)
                break;
            pollfd p{reports, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0)
                break;
            char buffer[4096];
            const ssize_t n = read(reports, buffer, sizeof buffer);
            if (n <= 0)
                break;
            received.append(buffer, static_cast<size_t>(n));
            const size_t end = received.rfind('\n');
            if (end == std::string::npos)
                continue;
            const size_t begin = received.rfind('\n', end - 1);
            std::istringstream last(received.substr(begin == std::string::npos ? 0 : begin + 1));
            for (auto& count : safe)
                last >> count;
            received.erase(0, end + 1);
            if (firstReport == std::chrono::steady_clock::time_point{})
                firstReport = now;
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(reports);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own: " << status;
        ASSERT_NE(firstReport, std::chrono::steady_clock::time_point{}) << "no report from the child";

        const auto repaired = Path("repaired.kvtrace");
        ASSERT_NO_FATAL_FAILURE(ExpectRepairedExactly(path, repaired, safe));
        std::filesystem::remove(path);
        std::filesystem::remove(repaired);
    }
}

// A writer as an import or a recording is one: sources and signals are made
// while it writes, and it never saves by itself, so what reaches the file
// is what the maintenance thread stores. Its samples are the same on every
// run; after every batch it writes one byte to out (when given).
constexpr int RunSources = 3;
constexpr int RunBatchesPerSource = 40;
constexpr int64_t RunBatchSamples = 250;

// Sample k of signal s: its third signal per source has samples of varying size.
Bytes RunValue(uint32_t s, int64_t k)
{
    return ValueOf(s, k, s % 3 == 2 ? static_cast<uint32_t>(1 + k % 7) : Sizes[s % 3]);
}

void WriteRun(const std::filesystem::path& path, int out)
{
    DM::TimeMergeBudget = 0;
    DM::DataBlockTarget = BlockTarget;
    DM::MaintenancePeriod = 20;
    DM::Trace trace;
    ASSERT_EQ(trace.Open(path, true, false), 0u);
    std::vector<DM::Signal*> signals;
    std::vector<int64_t> written;
    for (int phase = 0; phase < RunSources; ++phase) {
        DM::Source* source = nullptr;
        ASSERT_EQ(trace.AddSource(source, L"Source" + std::to_wstring(phase), L"CAN", 1), 0u);
        for (uint32_t i = 0; i < 3; ++i) {
            DM::Signal* signal = nullptr;
            ASSERT_EQ(source->AddSignal(signal, L"S" + std::to_wstring(i), 13, i == 2 ? int64_t{-1} : int64_t{Sizes[i]}, false), 0u);
            signals.push_back(signal);
            written.push_back(0);
        }
        for (int batch = 0; batch < RunBatchesPerSource; ++batch) {
            for (uint32_t s = 0; s < signals.size(); ++s)
                for (int64_t n = 0; n < RunBatchSamples; ++n, ++written[s]) {
                    const Bytes v = RunValue(s, written[s]);
                    ASSERT_EQ(signals[s]->AddSample(v.data(), static_cast<uint32_t>(v.size()), StartTime + written[s] * Period), 0u);
                }
            if (out >= 0) {
                ASSERT_EQ(write(out, "b", 1), 1);
            }
            // Paced as a recording is, so that the maintenance thread saves
            // many times during the write.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // A writer that reports is killed while it writes: a kill that a busy
    // machine delays past the last batch still finds the trace open.
    while (out >= 0)
        pause();
    ASSERT_EQ(trace.Close(), 0u);
}

// What of its samples a killed writer left in the file: every live data
// block with a live time block naming it holds the pair's samples of the
// signal whose index block owns the data, as far as both its stamps and its
// values reach (the two blocks are saved apart, so either may count more).
// Of two live copies of one block the later one counts, as in the repair.
struct SavedStretch {
    uint32_t indexBlock;
    int64_t first;
    int64_t count;
    Bytes values;
};

std::vector<SavedStretch> SavedStretches(const Bytes& file)
{
    DM::ICompression* const decoders[] = {&DM::GetNoCompression(), &DM::GetZlibCompression(),
                                          &DM::GetZlibTimeCompression(), &DM::GetSnappyCompression(),
                                          &DM::GetSnappyTimeCompression()};
    std::map<uint32_t, Bytes> payloadOfData;
    std::map<uint32_t, DM::TimeBlockHeader> times;
    for (const BlockInfo& block : ScanLiveBlocks(file)) {
        if ((block.kind != DM::BlockKind::SignalData && block.kind != DM::BlockKind::SignalTime) ||
            block.compressorId >= std::size(decoders) || block.raw > DM::MaxBlockPayload)
            continue;
        Bytes payload(block.raw);
        if (!payload.empty() && !decoders[block.compressorId]->Decompress(payload.data(), block.raw,
                                                                          file.data() + block.position + DM::BlockHeaderSize,
                                                                          block.stored))
            continue;
        DM::TimeBlockHeader time;
        if (block.kind == DM::BlockKind::SignalData && payload.size() >= 4)
            payloadOfData[block.id] = std::move(payload);
        else if (block.kind == DM::BlockKind::SignalTime &&
                 DM::TimeBlockHeader::Parse(payload.data(), block.raw, time) == 0)
            times[block.id] = time;
    }
    std::vector<SavedStretch> saved;
    for (const auto& [id, time] : times)
        if (const auto data = payloadOfData.find(time.ownerId); data != payloadOfData.end() && time.stampCount > 0)
            saved.push_back({DM::LoadLE32(data->second.data()), time.firstSample, time.stampCount,
                             Bytes(data->second.begin() + 4, data->second.end())});
    return saved;
}

// Every signal of a trace by source and signal name, with its samples, its
// index block and its sample size (0 for varying sizes).
struct RunSignal {
    uint32_t indexBlock;
    std::vector<Sample> samples;
    uint32_t sampleSize;
};
using RunSignals = std::map<std::pair<std::wstring, std::wstring>, RunSignal>;

// The whole samples in a data block's values; a varying-size sample of
// this run takes one length byte.
int64_t ValuesHeld(const Bytes& values, uint32_t sampleSize)
{
    if (sampleSize != 0)
        return static_cast<int64_t>(values.size() / sampleSize);
    int64_t held = 0;
    for (size_t at = 0; at < values.size() && at + 1 + values[at] <= values.size(); at += 1 + values[at])
        ++held;
    return held;
}

RunSignals ReadRun(const std::filesystem::path& path)
{
    RunSignals signals;
    DM::Trace trace;
    EXPECT_EQ(trace.Open(path, false, true), 0u);
    for (uint32_t slot = 0; slot < trace.GetSourceSlotCount(); ++slot) {
        DM::Source* source = trace.GetSource(slot);
        for (uint32_t i = 0; source != nullptr && i < source->GetSignalSlotCount(); ++i)
            if (DM::Signal* signal = source->GetSignal(i)) {
                signals[{source->GetName(), signal->GetName()}] = {
                    signal->GetIndexBlockId(), ReadSamples(signal), signal->IsVaryingSize() ? 0 : signal->GetSampleSize()};
                EXPECT_EQ(signal->GetSampleCount(), static_cast<int64_t>(signals[{source->GetName(), signal->GetName()}].samples.size()));
            }
    }
    return signals;
}

TEST_F(KillRepairTest, WritersKilledAnywhereLeaveEverySavedSampleToTheRepair)
{
    // The same run, finished.
    const auto finished = Path("finished.kvtrace");
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        WriteRun(finished, -1);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const RunSignals sound = ReadRun(finished);
    ASSERT_EQ(sound.size(), static_cast<size_t>(3 * RunSources));

    const auto seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int64_t savedInAll = 0;
    // Kill points by batches written: right after a source was made, and
    // anywhere between.
    for (const int batches : {1, 2, 15, 40, 41, 42, 70, 80, 81, 100, 118}) {
        SCOPED_TRACE("killed after batch " + std::to_string(batches));
        const auto path = Path("killed.kvtrace");
        std::filesystem::remove(path);
        int reports = -1;
        const pid_t child = StartWriter([&path](int out) { WriteRun(path, out); }, reports);
        ASSERT_GE(child, 0);
        for (int seen = 0; seen < batches;) {
            pollfd p{reports, POLLIN, 0};
            char buffer[256];
            ssize_t n = 0;
            if (poll(&p, 1, 10000) <= 0 || (n = read(reports, buffer, sizeof buffer)) <= 0)
                break;
            seen += static_cast<int>(n);
        }
        // Somewhere in the next batch.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 1500)(random)));
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        close(reports);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own: " << status;

        const std::vector<SavedStretch> saved = SavedStretches(blockfile_test::ReadAll(path));
        const auto repaired = Path("repaired.kvtrace");
        ASSERT_NO_FATAL_FAILURE(RepairToTheEnd(path, repaired));
        const RunSignals copy = ReadRun(repaired);
        std::map<uint32_t, const RunSignal*> byIndexBlock;
        for (const auto& [name, signal] : copy) {
            SCOPED_TRACE(name.first + L"/" + name.second);
            const auto finishedSignal = sound.find(name);
            ASSERT_NE(finishedSignal, sound.end()) << "a signal the run never made";
            const std::vector<Sample>& expected = finishedSignal->second.samples;
            ASSERT_LE(signal.samples.size(), expected.size());
            for (size_t k = 0; k < signal.samples.size(); ++k)
                if ((signal.samples[k].stamp & DM::NoValueFlag) == 0) {
                    ASSERT_EQ(signal.samples[k], expected[k]) << k;
                }
            byIndexBlock[signal.indexBlock] = &signal;
        }
        for (const SavedStretch& stretch : saved) {
            const auto signal = byIndexBlock.find(stretch.indexBlock);
            ASSERT_NE(signal, byIndexBlock.end()) << "samples of index block " << stretch.indexBlock
                                                  << " reached the file, but the copy has no signal for them";
            const std::vector<Sample>& samples = signal->second->samples;
            const int64_t count = std::min(stretch.count, ValuesHeld(stretch.values, signal->second->sampleSize));
            ASSERT_GE(static_cast<int64_t>(samples.size()), stretch.first + count);
            for (int64_t k = stretch.first; k < stretch.first + count; ++k)
                ASSERT_EQ(samples[k].stamp & DM::NoValueFlag, 0) << "sample " << k << " reached the file";
            savedInAll += count;
        }
    }
    EXPECT_GT(savedInAll, 0) << "no kill came after a save: the test proved nothing";
}

TEST_F(KillRepairTest, WriterWhoseDiskFillsUpLeavesAFileForRepair)
{
    const auto path = Path("full.kvtrace");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Writes past 256 KiB fail as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        DM::TimeMergeBudget = 0;
        DM::MaintenancePeriod = 5;
        DM::DataBlockTarget = BlockTarget;
        DM::Trace trace;
        DM::Source* source = nullptr;
        DM::Signal* signal = nullptr;
        if (trace.Open(path, true, false) != 0 || trace.AddSource(source, L"Bus", L"CAN", 1) != 0 ||
            source->AddSignal(signal, L"S0", 13, Sizes[0], false) != 0 || trace.Save() != 0)
            _exit(2);
        const rlimit limit{256 * 1024, 256 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        DM::TraceStatus status;
        for (int64_t k = 0; k < 1'000'000; ++k) {
            const Bytes v = ValueOf(0, k, Sizes[0]);
            if (signal->AddSample(v.data(), Sizes[0], StartTime + k * Period) != 0)
                break;
            trace.GetStatus(status);
            if (status.errorState != 0)
                break;
        }
        // The maintenance thread's next save goes past the limit and fails;
        // a busy machine may run it late, and only a hang takes a minute.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (status.errorState == 0 && std::chrono::steady_clock::now() < deadline) {
            usleep(5000);
            trace.GetStatus(status);
        }
        // The failed background save is reported; Close cannot save either.
        _exit(status.errorState != 0 && trace.Close() != 0 ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ExpectRepairedExactly(path, Path("repaired.kvtrace"), {0});
}

} // namespace
