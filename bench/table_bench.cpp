// The table view on a trace of 10 million samples (10 signals of 1e6 doubles
// at differing rates): one full page (the rows built around the position and
// painted, 1600 x 1000 px) at the start, the middle and the end of a freshly
// opened trace, and a Page Down near the end. Beside each, in the same run and
// from the same cache state (a freshly opened trace), the floor it stands on:
// the samples of the same rows read block by block through the signals'
// locked access. Each timed page follows a first picture elsewhere, as after
// opening a trace, so the window's buffers exist and the page's blocks are
// cold. The same page built and painted with a warm cache shows what the
// drawing costs. The ratios and end / start of the full page are printed at
// the end; the cost of a page should not depend on where it lies.
//
// The trace is written once through the storage API next to the benchmark
// program and reused by later runs.

#include "BenchTraceFile.h"
#include "LockedBlocks.h"
#include "PluginBenchSupport.h"
#include "TargetRatio.h"
#include "dm/SignalRef.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/views/table/CVisTable.h"
#include "platform/Bitmap.h"
#include "platform/InputSimulator.h"
#include "platform/WinMessages.h"
#include "signals/CSignal.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSignals = 10;
constexpr std::int64_t kSamples = 1'000'000;
constexpr std::int64_t kStart = 1'768'464'000'000'000'000; // 2026-01-15 08:00:00 UTC
constexpr int kWidth = 1600;
constexpr int kHeight = 1000;

// Signal s samples every 100 + 7 s µs: every rate differs, the spans overlap.
std::int64_t Period(int signal) { return 100'000 + 7'000 * signal; }

std::filesystem::path TracePath()
{
    return benchtrace::ProgramFolder() / "table_bench.kvtrace";
}

bool AddSignalSamples(int s, DM::SignalRef& signal)
{
    for (std::int64_t i = 0; i < kSamples; ++i) {
        const double value = std::sin(0.001 * double(i) * (s + 1)) * 1000.0;
        if (signal.AddSample(&value, sizeof value, kStart + i * Period(s)) != 0)
            return false;
    }
    return true;
}

const std::filesystem::path& Trace()
{
    static const std::filesystem::path path = benchtrace::FreshCopy(TracePath(), kSignals, AddSignalSamples);
    return path;
}

struct OpenTable {
    std::unique_ptr<CKelvoraDoc> document;
    std::unique_ptr<CVisTable> table;

    // A freshly opened trace and its table; false, with the benchmark
    // skipped, when either fails.
    bool Open(benchmark::State& state)
    {
        table.reset();
        document = std::make_unique<CKelvoraDoc>();
        document->m_bAutoDelete = false;
        if (!document->OnOpenDocument(Trace().wstring()) || document->GetSignals().size() != kSignals) {
            state.SkipWithError("cannot open the trace");
            return false;
        }
        table = std::make_unique<CVisTable>(document.get());
        if (!table->Create(nullptr, 1, RECT{0, 0, kWidth, kHeight}, plat::WS_POPUP | plat::WS_VISIBLE)) {
            state.SkipWithError("cannot create the table");
            return false;
        }
        return true;
    }
    ~OpenTable()
    {
        if (table && table->IsCreated())
            table->DestroyWindow();
    }
};

// Where a page starts: 0 the document start, 1 its middle, 2 a page before its end.
std::int64_t PositionOf(CKelvoraDoc& document, int where)
{
    const std::int64_t start = document.GetStartTime();
    const std::int64_t end = document.GetEndTime();
    if (where == 0)
        return start;
    if (where == 1)
        return start + (end - start) / 2;
    return end - 200 * Period(0);
}

// Mean seconds per iteration of each benchmark, for the ratios at the end.
std::map<std::string, double>& Results()
{
    static std::map<std::string, double> results;
    return results;
}

void Note(benchmark::State& state, const std::string& name, double seconds)
{
    if (state.iterations() > 0)
        Results()[name] = seconds / double(state.iterations());
}

const char* const kWhere[] = {"start", "middle", "end"};

// Runs the step as the iteration's time and adds it to the total.
template <typename Step>
void Timed(benchmark::State& state, double& total, Step step)
{
    const Clock::time_point start = Clock::now();
    step();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
}

// The rows' samples of every signal in [from, to] and the one row before:
// the blocks that hold them locked and their values read.
std::int64_t ReadRows(CKelvoraDoc& document, std::int64_t from, std::int64_t to)
{
    std::int64_t samples = 0;
    double sum = 0;
    for (CSignal* signal : document.GetSignals()) {
        benchblocks::ForEachLockedBlock(*signal, from - 1, to,
                                        [&](const unsigned char* values, const std::int64_t* times, int count) {
                                            for (int i = 0; i < count; ++i) {
                                                const std::int64_t t = times[i] & CSignal::TimeMask;
                                                if (t < from - Period(9) || t > to)
                                                    continue;
                                                sum += benchblocks::DoubleAt(values, i);
                                                ++samples;
                                            }
                                        });
    }
    benchmark::DoNotOptimize(sum);
    return samples;
}

// A full page: the rows built around the position and painted.
void BM_TablePage(benchmark::State& state)
{
    const int where = static_cast<int>(state.range(0));
    double total = 0;
    int rows = 0;
    for (auto _ : state) {
        OpenTable open;
        if (!open.Open(state))
            return;
        CVisTable& table = *open.table;
        // A first picture elsewhere, as a user opening the trace sees one:
        // the window's buffers exist, the page's own blocks are still cold.
        plat::Bitmap shot;
        table.ScrollTool.SetPos(PositionOf(*open.document, (where + 1) % 3), true);
        table.PrintClient(shot);
        table.ScrollTool.SetPos(PositionOf(*open.document, where), true);
        Timed(state, total, [&] {
            table.InvalidateAll();
            table.PrintClient(shot);
        });
        rows = table.RowsDrawn;
        if (rows != table.Layout.VisibleRows) {
            state.SkipWithError("the page is not full");
            return;
        }
        if (where == 1 && state.iterations() == 0)
            shot.SaveAsPng(TracePath().replace_extension(".png"));
    }
    state.counters["rows"] = rows;
    Note(state, std::string("page_") + kWhere[where], total);
}

// Where a page's time goes besides reading: the same page at the start (or
// at the end) built and painted again, every block it needs already in the
// cache.
void BM_TablePageWarm(benchmark::State& state)
{
    const int where = static_cast<int>(state.range(0));
    OpenTable open;
    if (!open.Open(state))
        return;
    CVisTable& table = *open.table;
    table.ScrollTool.SetPos(PositionOf(*open.document, where), true);
    plat::Bitmap shot;
    table.PrintClient(shot);
    double total = 0;
    for (auto _ : state)
        Timed(state, total, [&] {
            table.InvalidateAll();
            table.PrintClient(shot);
        });
    Note(state, where == 0 ? "page_warm" : std::string("page_warm_") + kWhere[where], total);
}

// The floor of a page: the same rows' samples read through the locked blocks.
void BM_ReadPageRows(benchmark::State& state)
{
    const int where = static_cast<int>(state.range(0));
    double total = 0;
    std::int64_t samples = 0;
    for (auto _ : state) {
        OpenTable open;
        if (!open.Open(state))
            return;
        CKelvoraDoc& document = *open.document;
        const std::int64_t from = PositionOf(document, where);
        // The page's last row, found before the clock runs, in a fresh document.
        const std::int64_t to =
            CTable(&document, from, open.table->Layout.VisibleRows, true).GetRowTime(open.table->Layout.VisibleRows - 1);
        if (!open.Open(state))
            return;
        Timed(state, total, [&] { samples = ReadRows(*open.document, from, to); });
    }
    state.counters["samples"] = double(samples);
    Note(state, std::string("read_") + kWhere[where], total);
}

// Page Down from the marked bottom row near the end: the marked row moves a
// page, the old bottom row becomes the top row and the new page is painted.
void BM_TablePageDown(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        OpenTable open;
        if (!open.Open(state))
            return;
        CVisTable& table = *open.table;
        const std::int64_t from = PositionOf(*open.document, 2) - 400 * Period(0);
        table.SetTimePosition(from);
        plat::Bitmap shot;
        table.PrintClient(shot);
        // The marked row goes to the page's bottom; the next Page Down scrolls.
        plat::SimulateKey(table, VK_NEXT);
        table.PrintClient(shot);
        const std::int64_t bottom = table.MarkedRowTime;
        Timed(state, total, [&] {
            plat::SimulateKey(table, VK_NEXT);
            table.PrintClient(shot);
        });
        if (table.MarkedRowTime <= bottom || table.FirstDrawnRowTime != bottom) {
            state.SkipWithError("Page Down did not scroll a page");
            return;
        }
    }
    Note(state, "page_down", total);
}

// The floor of Page Down: the rows of two pages read from the marked row on.
void BM_ReadPageDownRows(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        OpenTable open;
        if (!open.Open(state))
            return;
        const std::int64_t from = PositionOf(*open.document, 2) - 400 * Period(0);
        const int rows = open.table->Layout.VisibleRows;
        const std::int64_t to = CTable(open.document.get(), from, 2 * rows, true).GetRowTime(2 * rows - 2);
        if (!open.Open(state))
            return;
        Timed(state, total, [&] { ReadRows(*open.document, from, to); });
    }
    Note(state, "read_page_down", total);
}

BENCHMARK(BM_TablePage)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TablePageWarm)->Arg(0)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ReadPageRows)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TablePageDown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ReadPageDownRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void PrintRatios()
{
    const auto& r = Results();
    const auto ratio = [&r](const std::string& a, const std::string& b) {
        const auto x = r.find(a);
        const auto y = r.find(b);
        return x != r.end() && y != r.end() && y->second > 0 ? x->second / y->second : -1.0;
    };
    std::printf("\n");
    for (const char* where : kWhere)
        PrintTargetRatio(std::string("table page at the ") + where + " / its rows read",
                         ratio(std::string("page_") + where, std::string("read_") + where), RatioBound::AtMost, 1.5);
    PrintTargetRatio("table Page Down near the end / its rows read", ratio("page_down", "read_page_down"),
                     RatioBound::AtMost, 1.5);
    // The blocks of the first and the last rows are in the cache once the
    // trace is open, so there the rows read cost far less than painting the
    // page; beside them, the page against its rows read and painted warm.
    const auto ratioToSum = [&r](const std::string& page, const std::string& read, const std::string& warm) {
        const auto x = r.find(page);
        const auto y = r.find(read);
        const auto z = r.find(warm);
        return x != r.end() && y != r.end() && z != r.end() ? x->second / (y->second + z->second) : -1.0;
    };
    PrintTargetRatio("table page at the start / its rows read + the page warm",
                     ratioToSum("page_start", "read_start", "page_warm"), RatioBound::AtMost, 1.5);
    PrintTargetRatio("table page at the middle / its rows read + the start page warm",
                     ratioToSum("page_middle", "read_middle", "page_warm"), RatioBound::AtMost, 1.5);
    PrintTargetRatio("table page at the end / its rows read + the page warm",
                     ratioToSum("page_end", "read_end", "page_warm_end"), RatioBound::AtMost, 1.5);
    PrintTargetRatio("table Page Down near the end / its rows read + the end page warm",
                     ratioToSum("page_down", "read_page_down", "page_warm_end"), RatioBound::AtMost, 1.5);
    PrintTargetRatio("table page end / start", ratio("page_end", "page_start"), RatioBound::AtMost, 1.5);
    PrintTargetRatio("table page at the start, warm / cold", ratio("page_warm", "page_start"), RatioBound::AtMost,
                     1.5);
}

} // namespace

int main(int argc, char** argv)
{
    StartPluginDrawing(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios();
    return 0;
}
