// Drawing a 2000-pixel signal row of 2e4, 1e6 and 1e7 double samples through the
// plotting loops and each back end, chunk by chunk with a new renderer per
// chunk as a drawing job does, beside a plain pass that only reads the samples
// and finds each pixel column's smallest and largest value. The counter
// "vs_minmax" is the time of a drawing run over the plain pass of the same run;
// "vs_minmax_cpu" the same with the thread's processor time, which a machine
// busy with other work disturbs far less, and which the targets are read on.
// With 2e4 samples (ten per column) the drawing calls outweigh the reading.

#include "TargetRatio.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "signals/plugins/CSamplePlotContext.h"
#include "signals/renderer/GdiPlusRenderer.h"
#include "signals/renderer/GdiRenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <time.h>

namespace {

// Pixel width of the drawn row; TimeScale maps the whole sample span onto exactly this many
// columns.
constexpr int kColumns = 2000;
constexpr int kRowHeight = 120;
// DrawRow hands the context at most this many samples per call. For example, 2e4 samples go as
// 8192, 8192 and 3616, and 1e6 samples take 123 calls.
constexpr std::int32_t kChunk = 8192; // samples per stored block

// The extra last time equals count * 1000, the end of the span. It lets every chunk pass a times
// pointer at its first sample and still have one time past its last sample in the array.
struct Row {
    std::vector<double> values;
    std::vector<std::int64_t> times; // one more than values
};

// Builds each row once per count and caches it in a static map. Later calls return the same row,
// and std::map keeps earlier rows in place when new counts are inserted, so the returned
// references stay valid. The fixed seed makes every run draw identical data.
const Row& Samples(std::int64_t count)
{
    static std::map<std::int64_t, Row> rows;
    Row& row = rows[count];
    if (row.values.empty()) {
        std::mt19937_64 random(42);
        std::normal_distribution<double> noise(0.0, 0.3);
        row.values.resize(static_cast<size_t>(count));
        row.times.resize(static_cast<size_t>(count) + 1);
        for (std::int64_t i = 0; i < count; ++i) {
            // The phase i * 40 / count spans 40 radians whatever the count, so each row holds the
            // same wave shape (about six periods) at a different sample density.
            row.values[i] = std::sin(static_cast<double>(i) * 40.0 / count) * 4.0 + noise(random);
            row.times[i] = i * 1000; // 1 µs apart
        }
        row.times[count] = count * 1000;
    }
    return row;
}

// Processor time used by the calling thread, in seconds, from the POSIX per-thread clock. Time the
// thread spends waiting is not counted.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Columns per time unit. For example, with count 1e6 the value is 2000 / 1e9 = 2e-6, so sample i
// lands near column i * 2e-3, which is 500 samples per column. With 2e4 the value is 1e-4, which
// is ten samples per column.
double TimeScale(std::int64_t count) { return static_cast<double>(kColumns) / (static_cast<double>(count) * 1000.0); }

// The baseline: read every sample, find its pixel column, keep min and max.
double MinMaxPass(const Row& row, double timeScale, std::vector<double>& lo, std::vector<double>& hi)
{
    // Infinite starting values let the first sample of a column replace both bounds. Columns that
    // no sample reaches keep infinity.
    std::fill(lo.begin(), lo.end(), std::numeric_limits<double>::infinity());
    std::fill(hi.begin(), hi.end(), -std::numeric_limits<double>::infinity());
    const size_t n = row.values.size();
    for (size_t i = 0; i < n; ++i) {
        // Adding 0.5 before truncating rounds non-negative positions to the nearest column. Times
        // only grow, so the first position at kColumns ends the pass. With 2e4 samples, i = 19995
        // gives 1999.5 + 0.5 = 2000, so the last five samples are skipped.
        const int x = static_cast<int>(static_cast<double>(row.times[i]) * timeScale + 0.5);
        if (x >= kColumns)
            break;
        const double v = row.values[i];
        lo[x] = std::min(lo[x], v);
        hi[x] = std::max(hi[x], v);
    }
    // The result depends on two columns' bounds, so DoNotOptimize at the call site keeps the whole
    // pass from being discarded.
    return lo[kColumns / 2] + hi[kColumns / 3];
}

enum class Back { GdiPlus, Gdi };
enum class What { Interpolated, Stepped, Markers };

// Both back ends draw into the same DC. Any value other than Gdi selects GDI+.
std::unique_ptr<plotting::renderer::Renderer> MakeRenderer(Back back, plat::DC& dc)
{
    if (back == Back::Gdi)
        return std::make_unique<plotting::renderer::GdiRenderer>(&dc);
    return std::make_unique<plotting::renderer::GdiPlusRenderer>(&dc);
}

void DrawRow(plat::DC& dc, Back back, What what, const Row& row, double timeScale)
{
    // The context is built once per drawing and lives across all chunks. The renderer used to
    // create its marker and pen exists only inside the following block.
    std::unique_ptr<CSamplePlotContext<double>> context;
    {
        auto maker = MakeRenderer(back, dc);
        // Solid one-pixel lines go through GDI, other lines anti-aliased.
        const float width = back == Back::Gdi ? 1.0f : 1.5f;
        context = std::make_unique<CSamplePlotContext<double>>(
            0, 0, kColumns, kRowHeight, 4, -5.0, 5.0, 0.0, 0, timeScale,
            std::make_unique<plotting::renderer::SampleMarker>(maker.get(), 0x0000FF, 0x803000, 5, 5.0f),
            maker->CreatePen(0x803000, 1, width), nullptr);
    }
    const std::int32_t total = static_cast<std::int32_t>(row.values.size());
    bool more = true;
    // The loop stops early as soon as a drawing call returns false. Otherwise it stops once every
    // sample has been handed over. Each chunk gets a new renderer.
    for (std::int32_t first = 0; first < total && more; first += kChunk) {
        auto r = MakeRenderer(back, dc);
        const std::int32_t n = std::min(kChunk, total - first);
        // These are pointers into the cached row, not copies. times has count + 1 entries, so the
        // chunk's times slice also reaches one time past its last value.
        const double* values = &row.values[first];
        const std::int64_t* times = &row.times[first];
        switch (what) {
        case What::Interpolated: more = context->DrawInterpolatedLine(*r, values, times, n); break;
        case What::Stepped: more = context->DrawSteppedLine(*r, values, times, n); break;
        case What::Markers: more = context->DrawMarkers(*r, values, times, n, false); break;
        }
    }
    // After the chunks, one more fresh renderer completes the row. Markers flush their pending
    // column; lines are finished with the loop kind that matches what was drawn.
    auto r = MakeRenderer(back, dc);
    if (what == What::Markers)
        context->FlushMarkerColumn(*r);
    else
        context->FinishLine(*r, what == What::Stepped ? PlotDrawContext::LineLoop::Stepped
                                                      : PlotDrawContext::LineLoop::Interpolated);
}

// Each iteration times the drawing and the plain pass one after the other,
// so both see the same machine state.
void RunDrawing(benchmark::State& state, Back back, What what)
{
    const std::int64_t count = state.range(0);
    const Row& row = Samples(count);
    const double timeScale = TimeScale(count);
    // One bitmap and DC serve every iteration. The white fill at the start of each iteration gives
    // every drawing a blank image.
    plat::Bitmap bitmap(kColumns, kRowHeight);
    plat::DC dc(bitmap);
    std::vector<double> lo(kColumns), hi(kColumns);
    double drawing = 0.0, plain = 0.0;
    double drawingCpu = 0.0, plainCpu = 0.0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        bitmap.Fill(0xFFFFFF);
        // The processor-time reads enclose the wall-clock reads, so each processor interval covers
        // its matching wall interval.
        const double c0 = ThreadSeconds();
        const auto t0 = Clock::now();
        DrawRow(dc, back, what, row, timeScale);
        const auto t1 = Clock::now();
        const double c1 = ThreadSeconds();
        benchmark::DoNotOptimize(MinMaxPass(row, timeScale, lo, hi));
        const auto t2 = Clock::now();
        const double c2 = ThreadSeconds();
        drawing += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t2 - t1).count();
        drawingCpu += c1 - c0;
        plainCpu += c2 - c1;
        // Only the drawing is reported as the iteration's time (registration uses manual time).
        // The plain pass shows up only through the ratio counters.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    // Both ratios divide totals summed over all iterations. For example, 30 ms of drawing against
    // 10 ms of plain passes gives 3.
    state.counters["vs_minmax"] = drawing / plain;
    state.counters["vs_minmax_cpu"] = drawingCpu / plainCpu;
    state.counters["minmax_ms"] = plain * 1000.0 / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * count);
}

// The plain pass alone, timed by the library's own clock, so its cost can be read without any
// drawing beside it.
void BM_MinMaxOnly(benchmark::State& state)
{
    const std::int64_t count = state.range(0);
    const Row& row = Samples(count);
    std::vector<double> lo(kColumns), hi(kColumns);
    for (auto _ : state)
        benchmark::DoNotOptimize(MinMaxPass(row, TimeScale(count), lo, hi));
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_GdiPlusInterpolated(benchmark::State& s) { RunDrawing(s, Back::GdiPlus, What::Interpolated); }
void BM_GdiPlusStepped(benchmark::State& s) { RunDrawing(s, Back::GdiPlus, What::Stepped); }
void BM_GdiPlusMarkers(benchmark::State& s) { RunDrawing(s, Back::GdiPlus, What::Markers); }
void BM_GdiInterpolated(benchmark::State& s) { RunDrawing(s, Back::Gdi, What::Interpolated); }
void BM_GdiStepped(benchmark::State& s) { RunDrawing(s, Back::Gdi, What::Stepped); }

} // namespace

BENCHMARK(BM_MinMaxOnly)->Arg(20000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
// With manual time the library appends "/manual_time" to run names. RatioReporter's lookup depends
// on that suffix.
BENCHMARK(BM_GdiPlusInterpolated)->Arg(20000)->Arg(1000000)->Arg(10000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdiPlusStepped)->Arg(20000)->Arg(1000000)->Arg(10000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdiPlusMarkers)->Arg(20000)->Arg(1000000)->Arg(10000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdiInterpolated)->Arg(20000)->Arg(1000000)->Arg(10000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdiStepped)->Arg(20000)->Arg(1000000)->Arg(10000000)->UseManualTime()->Unit(benchmark::kMillisecond);

namespace {

// Console output, then the drawing-to-plain-pass ratio of each row that has
// a target.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps the normal console output and records the processor-time ratio under each run name.
    // Runs that have no such counter (BM_MinMaxOnly) or that reported an error are left out. A
    // repeated name keeps its latest value.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto ratio = run.counters.find("vs_minmax_cpu");
            if (!run.error_occurred && ratio != run.counters.end())
                m_ratios[run.benchmark_name()] = ratio->second.value;
        }
    }

    // After all runs finish, prints one line per listed target. Marker rows, 2e4 rows and 1e7 GDI
    // rows are measured but have no target.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        struct Target {
            const char* run;
            const char* what;
            double target;
        };
        // Each bound is an upper limit on drawing CPU time over plain-pass CPU time. For example,
        // the anti-aliased interpolated row at 1e6 samples meets its target if it takes at most
        // twice the plain pass.
        const Target targets[] = {
            {"BM_GdiPlusInterpolated/1000000", "anti-aliased interpolated row, 1e6 samples", 2.0},
            {"BM_GdiPlusStepped/1000000", "anti-aliased stepped row, 1e6 samples", 2.0},
            {"BM_GdiPlusInterpolated/10000000", "anti-aliased interpolated row, 1e7 samples", 1.5},
            {"BM_GdiPlusStepped/10000000", "anti-aliased stepped row, 1e7 samples", 1.5},
            {"BM_GdiInterpolated/1000000", "GDI interpolated row, 1e6 samples", 1.5},
            {"BM_GdiStepped/1000000", "GDI stepped row, 1e6 samples", 1.5},
        };
        std::printf("\n");
        for (const Target& t : targets) {
            // A run skipped by a command-line filter has no entry, so its target line is simply
            // not printed.
            const auto ratio = m_ratios.find(std::string(t.run) + "/manual_time");
            if (ratio != m_ratios.end())
                PrintTargetRatio(std::string(t.what) + " / min-max pass, CPU", ratio->second, RatioBound::AtMost,
                                 t.target);
        }
    }

private:
    std::map<std::string, double> m_ratios;
};

} // namespace

// Unrecognized arguments end the program with status 1 before any benchmark runs. The ratio
// reporter replaces the default console reporter.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
