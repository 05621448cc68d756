// Memory while scrolling: a sample trace written by tools/make-sample-trace
// (240 and 1440 minutes) is opened with a block-cache budget of 64 MB, and
// its graph, at the scale of a fresh view, is drawn at 200 positions spread
// over the whole trace. The peak resident memory of the process while it
// scrolls is printed beside the budget (target: at most the budget plus
// 100 MB for either size), and the two peaks' ratio. The document's budget
// is half the physical memory by design; the small budget makes its bound
// visible.
//
// The traces are written next to the program once and reused by later runs.

#include "BenchTraceFile.h"
#include "GraphBenchSupport.h"
#include "PluginBenchSupport.h"
#include "TargetRatio.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "platform/WinMessages.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr std::uint64_t kMB = 1024 * 1024;
constexpr std::uint64_t kBudget = 64 * kMB;
constexpr double kAllowanceMB = 100.0;
constexpr int kPositions = 200;
constexpr int kWidth = 1600;
constexpr int kHeight = 1000;

// The sample trace of the given length, written by the tool when missing.
std::filesystem::path SampleTrace(int minutes)
{
    const std::filesystem::path path = benchtrace::ProgramFolder() / ("graph_memory_" + std::to_string(minutes) + ".kvtrace");
    if (std::filesystem::exists(path))
        return path;
    const std::filesystem::path partial = path.string() + ".partial";
    const std::filesystem::path tool = benchtrace::ProgramFolder().parent_path() / "tools" / "make-sample-trace";
    std::filesystem::remove(partial);
    std::fprintf(stderr, "writing %s ...\n", path.c_str());
    std::string command = "'";
    command += tool.string();
    command += "' '";
    command += partial.string();
    command += "' ";
    command += std::to_string(minutes);
    command += " >/dev/null";
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(partial))
        return {};
    std::filesystem::rename(partial, path);
    return path;
}

// A field of /proc/self/status in kB ("VmHWM", "VmRSS"); -1 when missing.
long StatusKilobytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    return -1;
}

// Starts a new peak at the present resident memory; false where the kernel
// does not offer it.
bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

std::map<int, double> g_peakMB;

void BM_ScrollWholeTrace(benchmark::State& state)
{
    const int minutes = static_cast<int>(state.range(0));
    const std::filesystem::path path = SampleTrace(minutes);
    if (path.empty()) {
        state.SkipWithError("tools/make-sample-trace could not write the trace");
        return;
    }
    CKelvoraDoc::SetMemoryBudget(kBudget);
    for (auto _ : state) {
        const bool peakReset = ResetPeak();
        state.counters["start_rss_MB"] = static_cast<double>(StatusKilobytes("VmRSS")) / 1024.0;
        long peakKilobytes = StatusKilobytes("VmRSS");
        const graphbench::Clock::time_point start = graphbench::Clock::now();
        {
            auto document = std::make_unique<CKelvoraDoc>();
            document->m_bAutoDelete = false;
            if (!document->OnOpenDocument(path.wstring())) {
                state.SkipWithError("cannot open the trace");
                return;
            }
            graphbench::TimedGraph graph(document.get());
            if (!graph.Create(nullptr, 0, RECT{0, 0, kWidth, kHeight}, plat::WS_POPUP | plat::WS_VISIBLE)) {
                state.SkipWithError("cannot create the graph window");
                return;
            }
            plat::PumpMessages();
            state.counters["open_rss_MB"] = static_cast<double>(StatusKilobytes("VmRSS")) / 1024.0;
            const std::int64_t first = graph.Time.GetDocumentStart();
            const std::int64_t last = graph.Time.GetDocumentEnd() - graph.Time.GetVisibleSpan();
            for (int i = 0; i < kPositions; ++i) {
                graph.SetVisibleStart(first + (last - first) / (kPositions - 1) * i, true);
                graphbench::Redraw redraw;
                if (!graphbench::RunRedraw(graph, redraw)) {
                    state.SkipWithError("a redraw did not finish");
                    graph.DestroyWindow();
                    return;
                }
                peakKilobytes = std::max(peakKilobytes, StatusKilobytes("VmRSS"));
            }
            graph.DestroyWindow();
        }
        state.SetIterationTime(std::chrono::duration<double>(graphbench::Clock::now() - start).count());
        // The kernel's own peak also sees what happened between samples.
        if (peakReset)
            peakKilobytes = std::max(peakKilobytes, StatusKilobytes("VmHWM"));
        g_peakMB[minutes] = static_cast<double>(peakKilobytes) / 1024.0;
    }
    state.counters["peak_rss_MB"] = g_peakMB[minutes];
    state.counters["budget_MB"] = static_cast<double>(kBudget / kMB);
    state.counters["trace_MB"] = static_cast<double>(std::filesystem::file_size(path)) / static_cast<double>(kMB);
}

BENCHMARK(BM_ScrollWholeTrace)
    ->ArgName("minutes")
    ->Arg(240)
    ->Arg(1440)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    StartPluginDrawing(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double budgetMB = static_cast<double>(kBudget / kMB);
    std::printf("\n");
    for (const auto& [minutes, peak] : g_peakMB) {
        std::printf("%4d minutes: peak resident memory %.1f MB, block-cache budget %.0f MB\n", minutes, peak,
                    budgetMB);
        PrintTargetRatio("scrolling " + std::to_string(minutes) + " min: peak MB over the cache budget",
                         peak - budgetMB, RatioBound::AtMost, kAllowanceMB);
    }
    const auto small = g_peakMB.find(240);
    const auto large = g_peakMB.find(1440);
    if (small != g_peakMB.end() && large != g_peakMB.end() && small->second > 0)
        PrintTargetRatio("scrolling peak memory 1440 min / 240 min", large->second / small->second,
                         RatioBound::None);
    GraphEx_Exit();
    return 0;
}
