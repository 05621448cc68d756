// Writers that do not finish: one killed at a random moment, one whose
// disk fills up. Either file asks for repair, and the repair keeps every
// sample that reached the file intact.

#include "TraceTestSupport.h"

#include "dm/CRepairer.h"
#include "dm/SignalStoreValues.h"
#include "dm/TraceValues.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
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

// Repairs path into repaired and checks every signal of the result: saved[s]
// samples at least, each exact or a filler without value.
void ExpectRepairedExactly(const std::filesystem::path& path, const std::filesystem::path& repaired,
                           const std::vector<int64_t>& saved)
{
    {
        DM::Trace damaged;
        EXPECT_EQ(damaged.Open(path, false, true), 3u);
    }
    DM::CRepairer repairer;
    ASSERT_EQ(repairer.Begin(path, repaired), 0u);
    int percent = 0;
    DM::ResultCode code = 0;
    while ((code = repairer.Step(percent)) == 0) {
    }
    ASSERT_EQ(code, 18u);
    ASSERT_EQ(repairer.End(), 0u);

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
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            AppendUntilKilled(path, pipeFds[1]);
        }
        close(pipeFds[1]);

        // Read the child's reports until a random moment after the first.
        std::string received;
        std::vector<int64_t> safe(SignalCount, 0);
        const auto killAfter = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 400)(random));
        std::chrono::steady_clock::time_point firstReport{};
        while (true) {
            const auto now = std::chrono::steady_clock::now();
            if (firstReport != std::chrono::steady_clock::time_point{} && now - firstReport >= killAfter)
                break;
            pollfd p{pipeFds[0], POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0)
                break;
            char buffer[4096];
            const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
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
        close(pipeFds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own: " << status;
        ASSERT_NE(firstReport, std::chrono::steady_clock::time_point{}) << "no report from the child";

        const auto repaired = Path("repaired.kvtrace");
        ASSERT_NO_FATAL_FAILURE(ExpectRepairedExactly(path, repaired, safe));
        std::filesystem::remove(path);
        std::filesystem::remove(repaired);
    }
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
        for (int i = 0; i < 400 && status.errorState == 0; ++i) {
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
