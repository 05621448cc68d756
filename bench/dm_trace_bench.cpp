// Opening and repairing whole traces. Two traces of 1000 signals, holding
// 10 MB and 1 GB of samples, are written once into the build folder; their
// open times must stay within a factor of 1.2 of each other, since opening
// reads the records, not the samples. The repair of a crashed copy is shown
// in MB/s beside a plain sequential read of the same file.

#include "DmBenchSupport.h"

#include "dm/BlockManager.h"
#include "dm/CRepairer.h"
#include "dm/Signal.h"
#include "dm/SignalStoreValues.h"
#include "dm/Source.h"
#include "dm/Trace.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

constexpr int SignalCount = 1000;
constexpr int SignalsPerSource = 500;
constexpr int64_t Start = 1'700'000'000'000'000'000;
constexpr int64_t Period = 1'000'000;

enum Size { TenMB = 0, OneGB = 1 };
constexpr int64_t SampleBytes[] = {10'000'000, 1'000'000'000};
const char* SizeName(int size)
{
    return size == TenMB ? "10MB" : "1GB";
}

std::filesystem::path DataFolder()
{
    const auto folder = std::filesystem::canonical("/proc/self/exe").parent_path() / "dm-trace-bench";
    std::filesystem::create_directories(folder);
    return folder;
}

std::filesystem::path TracePath(int size)
{
    return DataFolder() / (std::string("signals1000-") + SizeName(size) + ".kvtrace");
}

// Writes the trace unless an earlier run left a sound one: doubles at 1 kHz,
// a slow sine with noise in the last bits, the same per-signal share each.
bool EnsureTrace(int size)
{
    const auto path = TracePath(size);
    {
        DM::Trace existing;
        if (existing.Open(path, false, true) == 0)
            return true;
    }
    std::fprintf(stderr, "writing %s ...\n", path.c_str());
    DM::TimeMergeBudget = 0;
    DM::Trace trace;
    if (trace.Open(path, true, false) != 0)
        return false;
    std::vector<DM::Signal*> signals;
    for (int s = 0; s < SignalCount; ++s) {
        DM::Source* source = s % SignalsPerSource == 0 ? nullptr : trace.GetSource(s / SignalsPerSource);
        if (source == nullptr && trace.AddSource(source, L"Bus", L"CAN", 1) != 0)
            return false;
        DM::Signal* signal = nullptr;
        if (source->AddSignal(signal, L"S" + std::to_wstring(s), 13, 8, false) != 0)
            return false;
        signals.push_back(signal);
    }
    const int64_t perSignal = SampleBytes[size] / SignalCount / 8;
    uint32_t noise = 2463534242u;
    for (int s = 0; s < SignalCount; ++s)
        for (int64_t k = 0; k < perSignal; ++k) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const double v = 100 * std::sin(k * 0.001 + s) + (noise % 1000) * 1e-3;
            if (signals[s]->AddSample(&v, 8, Start + k * Period) != 0)
                return false;
        }
    return trace.Close() == 0;
}

void Open(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    if (!EnsureTrace(size)) {
        state.SkipWithError("the trace could not be written");
        return;
    }
    // One untimed open first, so that both files are measured with their
    // records in the page cache.
    {
        DM::Trace warm;
        if (warm.Open(TracePath(size), false, true) != 0 || warm.Close() != DM::Result::Success) {
            state.SkipWithError("open failed");
            return;
        }
    }
    for (auto _ : state) {
        DM::Trace trace;
        if (trace.Open(TracePath(size), false, true) != 0) {
            state.SkipWithError("open failed");
            return;
        }
        benchmark::DoNotOptimize(trace.GetSource(1));
        // Closing also waits for the maintenance thread's first cycle.
        state.PauseTiming();
        if (trace.Close() != DM::Result::Success)
            state.SkipWithError("closing the trace failed");
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(std::filesystem::file_size(TracePath(size)) >> 20) + " MiB file");
}

// The crashed copy of the 10 MB trace: no directory, marked as open.
std::filesystem::path CrashedCopy()
{
    static const std::filesystem::path path = [] {
        const auto crashed = DataFolder() / "crashed-10MB.kvtrace";
        std::ifstream in(TracePath(TenMB), std::ios::binary);
        dmbench::Bytes file((std::istreambuf_iterator<char>(in)), {});
        const uint64_t directory = DM::LoadLE64(file.data() + 8);
        file.resize(directory);
        DM::StoreLE64(file.data() + 8, 0);
        const uint32_t sum = static_cast<uint32_t>(adler32(0, file.data(), 36));
        DM::StoreLE32(file.data() + 36, sum);
        std::ofstream out(crashed, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        return crashed;
    }();
    return path;
}

void Repair(benchmark::State& state)
{
    if (!EnsureTrace(TenMB)) {
        state.SkipWithError("the trace could not be written");
        return;
    }
    const auto damaged = CrashedCopy();
    const auto output = DataFolder() / "repaired.kvtrace";
    for (auto _ : state) {
        DM::CRepairer repairer;
        int percent = 0;
        DM::ResultCode code = repairer.Begin(damaged, output);
        while (code == 0)
            code = repairer.Step(percent);
        if (code != 18 || repairer.End() != 0) {
            state.SkipWithError("repair failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(damaged)));
}

void SequentialRead(benchmark::State& state)
{
    if (!EnsureTrace(TenMB)) {
        state.SkipWithError("the trace could not be written");
        return;
    }
    const auto damaged = CrashedCopy();
    std::vector<char> buffer(4096);
    for (auto _ : state) {
        std::ifstream in(damaged, std::ios::binary);
        uint64_t sum = 0;
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
            sum += static_cast<unsigned char>(buffer[0]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(damaged)));
}

// A few milliseconds each: the ratio compares medians of many repetitions,
// not single runs that a busy machine shifts.
BENCHMARK(Open)
    ->Arg(TenMB)
    ->Arg(OneGB)
    ->Iterations(20)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Repair)->Arg(TenMB)->Unit(benchmark::kMillisecond);
BENCHMARK(SequentialRead)->Arg(TenMB)->Unit(benchmark::kMillisecond);

// Adds the ratio of the two open times to the throughput pairs.
class TraceReporter : public dmbench::RatioReporter {
public:
    TraceReporter() : RatioReporter({{std::string("Repair"), std::string("SequentialRead")}}) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        RatioReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_times[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
                m_cpuTimes[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedCPUTime();
            }
    }

    void Finalize() override
    {
        RatioReporter::Finalize();
        PrintOpenRatio(m_times, "trace open time 1 GB / 10 MB, medians");
        // Processor time: what a machine busy with other work disturbs least.
        PrintOpenRatio(m_cpuTimes, "trace open time 1 GB / 10 MB, CPU medians");
    }

private:
    static void PrintOpenRatio(const std::map<std::string, double>& times, const char* what)
    {
        const auto small = times.find("Open/0");
        const auto large = times.find("Open/1");
        if (small != times.end() && large != times.end() && small->second > 0)
            PrintTargetRatio(what, large->second / small->second, RatioBound::AtMost, 1.2);
    }

    std::map<std::string, double> m_times;
    std::map<std::string, double> m_cpuTimes;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TraceReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove(DataFolder() / "repaired.kvtrace");
    return 0;
}
