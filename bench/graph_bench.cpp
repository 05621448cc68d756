// The graph's full redraw: 20 rows of 1e6 doubles each from a trace file,
// drawn by the window's background worker until its queue is empty, once
// with the trace freshly opened (cold cache) and once again in the same
// document (warm cache). Beside it, in the same run, the floor any redraw
// stands on: reading the same samples block by block through the signals'
// locked access and scanning them for their minimum and maximum. The time
// from the start of a redraw to its first partial picture on screen is
// reported as a counter; the ratios to the baseline are printed at the end.
//
// The steps of a user through the same document follow: one Zoom In, one
// Zoom Out and one page scroll (Shift+Right), each timed from the command
// to the first complete picture, beside a scan of just the samples the new
// picture covers.
//
// The trace is written once through the storage API next to the benchmark
// program and reused by later runs.

#include "BenchTraceFile.h"
#include "GraphBenchSupport.h"
#include "LockedBlocks.h"
#include "PluginBenchSupport.h"
#include "MeanTimeReporter.h"
#include "TargetRatio.h"
#include "ui/gfx/GraphEx.h"
#include "dm/SignalRef.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/views/graph/CVisGraph.h"
#include "platform/Bitmap.h"
#include "platform/InputSimulator.h"
#include "platform/WinMessages.h"
#include "platform/MessageLoop.h"
#include "platform/Wnd.h"
#include "signals/BuiltinPluginContainer.h"
#include "signals/CPluginManager.h"
#include "signals/CSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>

namespace {

using graphbench::Clock;
using graphbench::Redraw;
using graphbench::RunRedraw;
using graphbench::TimedGraph;

constexpr int kRows = 20;
constexpr std::int64_t kSamples = 1'000'000;
// 160 µs apart: each signal spans 160 s, which the plot shows whole at the
// scale of a fresh view.
constexpr std::int64_t kPeriod = 160'000;
constexpr std::int64_t kStart = 1'768'464'000'000'000'000;  // 2026-01-15 08:00:00 UTC
constexpr int kWidth = 1600;
constexpr int kHeight = 1000;

std::filesystem::path TracePath()
{
    return benchtrace::ProgramFolder() / "graph_bench.kvtrace";
}

// Each row a sine of its own frequency with some noise, so that every plot
// column of every row spans several pixels.
const std::filesystem::path& Trace()
{
    static const std::filesystem::path path = [] {
        std::uint64_t noise = 0x5EED;
        return benchtrace::FreshCopy(TracePath(), kRows, [&noise](int row, DM::SignalRef& signal) {
            const double step = 0.0001 * (row + 1);
            for (std::int64_t i = 0; i < kSamples; ++i) {
                noise = noise * 6364136223846793005ull + 1442695040888963407ull;
                const double value = 100.0 * std::sin(i * step) + static_cast<double>(noise >> 11) * 0x1p-53 * 20.0;
                if (signal.AddSample(&value, sizeof value, kStart + i * kPeriod) != 0)
                    return false;
            }
            return true;
        });
    }();
    return path;
}

std::unique_ptr<CKelvoraDoc> OpenTrace()
{
    auto document = std::make_unique<CKelvoraDoc>();
    document->m_bAutoDelete = false;
    if (!document->OnOpenDocument(Trace().wstring()) || document->GetSignals().size() != kRows)
        return nullptr;
    return document;
}

struct Window {
    explicit Window(CKelvoraDoc* document) : graph(document)
    {
        created = graph.Create(nullptr, 0, RECT{0, 0, kWidth, kHeight}, plat::WS_POPUP | plat::WS_VISIBLE);
        if (created) {
            // Tall enough for every row: the rows' height plus what the
            // window keeps around its row area.
            const int around = kHeight - graph.Layout.RowAreaHeight + graph.Layout.GetChainBandHeight() + 20;
            // Wide enough for the signals' whole span at a fresh view's
            // scale beside the margins, which are measured from the font.
            const RECT plot = graph.Layout.GetPlotRect();
            const double span = double((kSamples - 1) * kPeriod) * CVisGraphTime::InitialTimeScale;
            const int shortBy = int(std::ceil(span)) + 1 - int(plot.right - plot.left);
            graph.MoveWindow(0, 0, kWidth + std::max(0, shortBy), graph.MakeRows().GetTotalHeight() + around);
        }
        plat::PumpMessages();
    }
    ~Window()
    {
        if (graph.IsCreated())
            graph.DestroyWindow();
    }
    TimedGraph graph;
    bool created = false;
};

// Every block of every signal locked and scanned; answers the samples seen.
std::int64_t ScanSamples(CKelvoraDoc& document)
{
    std::int64_t samples = 0;
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (CSignal* signal : document.GetSignals()) {
        benchblocks::ForEachLockedBlock(*signal, signal->GetFirstTime(), std::numeric_limits<std::int64_t>::max(),
                                        [&](const unsigned char* values, const std::int64_t*, int count) {
                                            for (int i = 0; i < count; ++i) {
                                                const double value = benchblocks::DoubleAt(values, i);
                                                low = std::min(low, value);
                                                high = std::max(high, value);
                                            }
                                            samples += count;
                                        });
    }
    benchmark::DoNotOptimize(low);
    benchmark::DoNotOptimize(high);
    return samples;
}

void ReportRedraws(benchmark::State& state, const std::vector<Redraw>& redraws)
{
    double partial = 0;
    double rowsAtPartial = 0;
    int partials = 0;
    double processSeconds = 0;
    for (const Redraw& redraw : redraws)
        processSeconds += redraw.processSeconds;
    if (!redraws.empty())
        state.counters["process_cpu_ms"] = processSeconds * 1e3 / static_cast<double>(redraws.size());
    for (const Redraw& redraw : redraws) {
        if (redraw.firstPartialMs < 0)
            continue;
        partial += redraw.firstPartialMs;
        rowsAtPartial += redraw.rowsAtFirstPartial;
        ++partials;
    }
    state.counters["rows"] = redraws.empty() ? 0 : redraws.front().rows;
    state.counters["partials"] = partials;
    if (partials > 0) {
        state.counters["first_partial_ms"] = partial / partials;
        state.counters["rows_done_at_first_partial"] = rowsAtPartial / partials;
    }
    state.SetItemsProcessed(state.iterations() * kRows * kSamples);
}

// The document and its graph window; the window goes first.
struct OpenGraph {
    std::unique_ptr<CKelvoraDoc> document;
    std::unique_ptr<Window> window;
};

// Opens the trace anew; false (the benchmark skipped) when that fails.
bool Open(benchmark::State& state, OpenGraph& graph)
{
    graph.window.reset();
    graph.document.reset();
    graph.document = OpenTrace();
    if (!graph.document) {
        state.SkipWithError("cannot open the trace");
        return false;
    }
    graph.window = std::make_unique<Window>(graph.document.get());
    if (!graph.window->created) {
        state.SkipWithError("cannot create the graph window");
        return false;
    }
    return true;
}

// One redraw, checked to have drawn every sample of every row; its time is
// the iteration's when redraws is given.
bool Measure(benchmark::State& state, TimedGraph& graph, std::vector<Redraw>* redraws)
{
    Redraw redraw;
    if (!RunRedraw(graph, redraw)) {
        state.SkipWithError("the redraw did not finish");
        return false;
    }
    if (redraw.rows != kRows) {
        state.SkipWithError(("the plot shows " + std::to_string(redraw.rows) + " rows, not 20").c_str());
        return false;
    }
    if (graph.XAtTime(kStart + (kSamples - 1) * kPeriod) >= graph.Layout.GetPlotRect().right) {
        state.SkipWithError("the plot does not show the signals' whole span");
        return false;
    }
    if (redraws != nullptr) {
        state.SetIterationTime(redraw.seconds);
        redraws->push_back(redraw);
    }
    return true;
}

// cold:1 opens the trace anew for every redraw; cold:0 redraws in one
// document whose cache a first redraw has filled.
void BM_GraphRedraw(benchmark::State& state)
{
    const bool cold = state.range(0) != 0;
    OpenGraph graph;
    if (!cold && !(Open(state, graph) && Measure(state, graph.window->graph, nullptr)))
        return;
    std::vector<Redraw> redraws;
    for (auto _ : state) {
        if (cold && !Open(state, graph))
            break;
        if (!Measure(state, graph.window->graph, &redraws))
            break;
    }
    // The picture measured, kept beside the trace to be looked at.
    plat::Bitmap picture;
    if (graph.window && graph.window->graph.PrintClient(picture))
        picture.SaveAsPng(TracePath().replace_extension(".png"));
    ReportRedraws(state, redraws);
}

void BM_Scan(benchmark::State& state)
{
    const bool cold = state.range(0) != 0;
    double processSeconds = 0;
    std::unique_ptr<CKelvoraDoc> document;
    if (!cold && (document = OpenTrace()))
        ScanSamples(*document);
    for (auto _ : state) {
        if (cold) {
            document.reset();
            document = OpenTrace();
        }
        if (!document) {
            state.SkipWithError("cannot open the trace");
            break;
        }
        const double processStart = graphbench::ProcessSeconds();
        const Clock::time_point start = Clock::now();
        const std::int64_t samples = ScanSamples(*document);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        processSeconds += graphbench::ProcessSeconds() - processStart;
        if (samples != kRows * kSamples) {
            state.SkipWithError(("scanned " + std::to_string(samples) + " samples").c_str());
            break;
        }
    }
    if (state.iterations() > 0)
        state.counters["process_cpu_ms"] = processSeconds * 1e3 / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kRows * kSamples);
}

// The samples of every signal in [from, to]: the blocks that hold them
// locked and scanned for their extremes. Answers the samples seen.
std::int64_t ScanWindow(CKelvoraDoc& document, std::int64_t from, std::int64_t to)
{
    std::int64_t samples = 0;
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (CSignal* signal : document.GetSignals()) {
        benchblocks::ForEachLockedBlock(*signal, std::max(from, signal->GetFirstTime()), to,
                                        [&](const unsigned char* values, const std::int64_t* times, int count) {
                                            for (int i = 0; i < count; ++i) {
                                                const std::int64_t t = times[i] & CSignal::TimeMask;
                                                if (t < from || t > to)
                                                    continue;
                                                const double value = benchblocks::DoubleAt(values, i);
                                                low = std::min(low, value);
                                                high = std::max(high, value);
                                                ++samples;
                                            }
                                        });
    }
    benchmark::DoNotOptimize(low);
    benchmark::DoNotOptimize(high);
    return samples;
}

enum Step { ZoomInStep = 0, ZoomOutStep = 1, PageStep = 2 };
constexpr UINT kZoomIn = 32779;
constexpr UINT kZoomOut = 32780;

// Every step starts from the same view: two zoom steps in from a fresh
// view (about 90 s of the 160 s in view) at the document's start.
bool PrepareStep(TimedGraph& graph)
{
    graph.SetScale(CVisGraphTime::InitialTimeScale * 2);
    graph.SetVisibleStart(kStart, true);
    Redraw settled;
    return RunRedraw(graph, settled);
}

void RunStep(TimedGraph& graph, Step step)
{
    if (step == ZoomInStep)
        graph.OnCmdMsg(kZoomIn, nullptr);
    else if (step == ZoomOutStep)
        graph.OnCmdMsg(kZoomOut, nullptr);
    else
        plat::SimulateKey(graph, VK_RIGHT, {}, MK_SHIFT);
}

void BM_GraphStep(benchmark::State& state)
{
    const auto step = static_cast<Step>(state.range(0));
    OpenGraph graph;
    if (!Open(state, graph))
        return;
    TimedGraph& window = graph.window->graph;
    std::vector<Redraw> redraws;
    for (auto _ : state) {
        if (!PrepareStep(window)) {
            state.SkipWithError("the view did not settle");
            break;
        }
        const std::int64_t before = window.TimeScroller.GetPos();
        const double scale = window.Time.TimeScale;
        window.Arm();
        window.queued = 0;
        const Clock::time_point start = Clock::now();
        RunStep(window, step);
        const Clock::time_point deadline = start + std::chrono::seconds(120);
        while (!window.Drained() && Clock::now() < deadline)
            plat::PumpMessagesWaiting(1);
        plat::PumpMessages();
        Redraw redraw;
        redraw.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        redraw.rows = window.queued;
        if (window.finishedAtFirstPartial >= 0) {
            redraw.firstPartialMs = std::chrono::duration<double, std::milli>(window.firstPartial - start).count();
            redraw.rowsAtFirstPartial = window.finishedAtFirstPartial;
        }
        if (!window.Drained() || (window.TimeScroller.GetPos() == before && window.Time.TimeScale == scale)) {
            state.SkipWithError("the step changed nothing or did not finish");
            break;
        }
        state.SetIterationTime(redraw.seconds);
        redraws.push_back(redraw);
    }
    ReportRedraws(state, redraws);
}

void BM_StepScan(benchmark::State& state)
{
    const auto step = static_cast<Step>(state.range(0));
    OpenGraph graph;
    if (!Open(state, graph))
        return;
    TimedGraph& window = graph.window->graph;
    for (auto _ : state) {
        if (!PrepareStep(window)) {
            state.SkipWithError("the view did not settle");
            break;
        }
        RunStep(window, step);
        plat::Bitmap shot;
        window.PrintClient(shot);
        const std::int64_t from = window.Time.VisibleStart;
        const std::int64_t to = from + window.Time.GetVisibleSpan();
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(ScanWindow(*graph.document, from, to));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

BENCHMARK(BM_GraphStep)
    ->ArgName("step")
    ->Arg(ZoomInStep)
    ->Arg(ZoomOutStep)
    ->Arg(PageStep)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_StepScan)
    ->ArgName("step")
    ->Arg(ZoomInStep)
    ->Arg(ZoomOutStep)
    ->Arg(PageStep)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK(BM_GraphRedraw)
    ->ArgName("cold")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_Scan)->ArgName("cold")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Console output, then each redraw's time beside its baseline's as a ratio.
class RatioReporter : public MeanTimeReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        MeanTimeReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (const auto cpu = run.counters.find("process_cpu_ms"); !run.error_occurred && cpu != run.counters.end())
                m_processMs[run.benchmark_name()] = cpu->second.value;
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-22s %12s %12s %8s\n", "redraw vs scan", "redraw ms", "scan ms", "ratio");
        for (const char* cache : {"1", "0"}) {
            const double redraw = TimeOf(std::string("BM_GraphRedraw/cold:") + cache + "/iterations:5/manual_time");
            const double scan = TimeOf(std::string("BM_Scan/cold:") + cache + "/iterations:5/manual_time");
            if (redraw <= 0 || scan <= 0)
                continue;
            const bool cold = *cache == '1';
            std::printf("%-22s %12.1f %12.1f %8.2f\n", cold ? "cold cache" : "warm cache", redraw * 1e3, scan * 1e3,
                        redraw / scan);
            m_ratios.push_back({std::string("graph redraw / scan, ") + (cold ? "cold" : "warm") + " cache",
                                redraw / scan, RatioBound::AtMost, cold ? 1.1 : 1.5});
            // The same on processor time, which a loaded machine leaves as it is.
            const std::string runs = std::string("/cold:") + cache + "/iterations:5/manual_time";
            const double redrawCpu = ProcessMsOf("BM_GraphRedraw" + runs);
            const double scanCpu = ProcessMsOf("BM_Scan" + runs);
            if (redrawCpu > 0 && scanCpu > 0)
                m_ratios.push_back({std::string("graph redraw / scan, ") + (cold ? "cold" : "warm") +
                                        " cache, processor time",
                                    redrawCpu / scanCpu, RatioBound::AtMost, cold ? 1.1 : 1.5});
        }
        const char* steps[] = {"zoom in", "zoom out", "page (Shift+Right)"};
        for (int step = 0; step < 3; ++step) {
            const std::string arg = std::to_string(step) + "/iterations:5/manual_time";
            const double redraw = TimeOf("BM_GraphStep/step:" + arg);
            const double scan = TimeOf("BM_StepScan/step:" + arg);
            if (redraw <= 0 || scan <= 0)
                continue;
            std::printf("%-22s %12.1f %12.1f %8.2f\n", steps[step], redraw * 1e3, scan * 1e3, redraw / scan);
            m_ratios.push_back({std::string("graph ") + steps[step] + " / its samples scanned", redraw / scan,
                                RatioBound::None, 0.0});
        }
        for (const Ratio& ratio : m_ratios)
            PrintTargetRatio(ratio.what, ratio.value, ratio.bound, ratio.target);
    }

private:
    struct Ratio {
        std::string what;
        double value;
        RatioBound bound;
        double target;
    };
    std::vector<Ratio> m_ratios;
    // Processor milliseconds of the run whose name starts with `name`; 0 when none ran.
    double ProcessMsOf(const std::string& name) const
    {
        const auto run = m_processMs.lower_bound(name);
        return run != m_processMs.end() && run->first.compare(0, name.size(), name) == 0 ? run->second : 0.0;
    }
    std::map<std::string, double> m_processMs;
};

} // namespace

int main(int argc, char** argv)
{
    StartPluginDrawing(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Trace();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    GraphEx_Exit();
    return 0;
}
