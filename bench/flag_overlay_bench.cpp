// The graph's flag overlay with the document's flag limit in use: the
// per-column blend of overlapping range flags, the same drawn through the
// pixel filters, one filter over the whole plot as the baseline, and the
// lookup of the first flag at a time that the views walk from.

#include "ui/gfx/GraphEx.h"
#include "ui/gfx/PixelFilters.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/views/graph/CFlagOverlay.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "HeadlessUi.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kPlotWidth = 1600;
constexpr int kHeight = 600;

// kMaxFlags translucent ranges of 200 pixels spread over the plot, so that
// about 1250 cover each column.
void FillRanges(CFlagList& flags)
{
    for (int i = 0; i < kMaxFlags; ++i) {
        auto* range = new CFlag(L"r", (i * 1400LL) / kMaxFlags, 0x400000FF + (i % 200), FlagKind::Shading, true, L"");
        range->SetDiff(200);
        flags.AddFlag(range);
    }
}

FlagOverlayLayout Layout()
{
    FlagOverlayLayout layout;
    layout.client = RECT{0, 0, kPlotWidth, kHeight};
    layout.plotLeft = 0;
    layout.plotRight = kPlotWidth;
    layout.rowAreaHeight = kHeight - 20;
    return layout;
}

void BM_RangeColumnColors(benchmark::State& state)
{
    CFlagList flags;
    FillRanges(flags);
    const CFlagOverlay overlay(flags, Layout());
    for (auto _ : state)
        benchmark::DoNotOptimize(overlay.GetColumnColors(FlagKind::Shading));
    state.SetItemsProcessed(state.iterations() * kPlotWidth);
    state.SetLabel("columns, 10000 overlapping ranges");
}
BENCHMARK(BM_RangeColumnColors);

void BM_RangeColumnsDrawn(benchmark::State& state)
{
    GraphEx_Init();
    CFlagList flags;
    FillRanges(flags);
    const CFlagOverlay overlay(flags, Layout());
    plat::Bitmap bitmap(kPlotWidth, kHeight);
    plat::DC dc(bitmap);
    for (auto _ : state)
        overlay.DrawFlagColumns(dc, 16, FlagKind::Shading);
    state.SetItemsProcessed(state.iterations() * kPlotWidth);
    state.SetLabel("columns drawn");
}
BENCHMARK(BM_RangeColumnsDrawn);

// Baseline: one half shade over the same area.
void BM_PlotShadeBaseline(benchmark::State& state)
{
    plat::Bitmap bitmap(kPlotWidth, kHeight);
    plat::DC dc(bitmap);
    const CShade50Filter filter(RGB(255, 0, 0));
    for (auto _ : state)
        FillRectWithPixelFilter(dc, RECT{0, 0, kPlotWidth, kHeight - 20}, filter, 0xFFFFFF);
    state.SetItemsProcessed(state.iterations() * kPlotWidth);
    state.SetLabel("columns, one filter");
}
BENCHMARK(BM_PlotShadeBaseline);

void BM_LowerBound(benchmark::State& state)
{
    CFlagList flags;
    for (int i = 0; i < kMaxFlags; ++i)
        flags.AddFlag(new CFlag(L"f", i * 1000LL, 0, FlagKind::Flag, true, L""));
    std::int64_t t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(flags.LowerBound(t));
        t = (t + 7919) % (kMaxFlags * 1000LL);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("lookups in 10000 flags");
}
BENCHMARK(BM_LowerBound);

} // namespace

int main(int argc, char** argv)
{
    StartHeadlessUi(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
