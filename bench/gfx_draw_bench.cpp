// Throughput of the drawing layer's hot paths beside plain memory baselines:
// one-pixel lines through the GDI-shaped context, anti-aliased polylines
// through the GDI+-shaped surface, and pixel filters over a back buffer.

#include "ui/gfx/PixelFilters.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/Graphics.h"
#include "HeadlessUi.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// The buffer is 1000 by 200 pixels, so each drawing pass below joins 1000 points into 999
// segments, which is the item count every line benchmark reports.
constexpr int kWidth = 1000;
constexpr int kHeight = 200;

// Each iteration goes back to (0,0) with MoveTo, then makes one LineTo call per segment; y = (x *
// 37) % kHeight stays inside the buffer, e.g. x = 6 gives 222 % 200 = 22.
void BM_DcLines(benchmark::State& state)
{
    plat::Bitmap bitmap(kWidth, kHeight);
    plat::DC dc(bitmap);
    dc.SelectObject(plat::Pen(PS_SOLID, 1, RGB(0, 0, 255)));
    for (auto _ : state) {
        dc.MoveTo(0, 0);
        for (int x = 1; x < kWidth; ++x)
            dc.LineTo(x, (x * 37) % kHeight);
    }
    state.SetItemsProcessed(state.iterations() * (kWidth - 1));
    state.SetLabel("line segments");
}
BENCHMARK(BM_DcLines);

// Draws the same 1000 points as BM_DcLines, but in one Polyline call, so the two results differ
// only in per-call cost.
void BM_DcPolyline(benchmark::State& state)
{
    plat::Bitmap bitmap(kWidth, kHeight);
    plat::DC dc(bitmap);
    dc.SelectObject(plat::Pen(PS_SOLID, 1, RGB(0, 0, 255)));
    std::vector<POINT> points(kWidth);
    for (int x = 0; x < kWidth; ++x)
        points[x] = POINT{x, (x * 37) % kHeight};
    for (auto _ : state)
        dc.Polyline(points.data(), kWidth);
    state.SetItemsProcessed(state.iterations() * (kWidth - 1));
    state.SetLabel("line segments");
}
BENCHMARK(BM_DcPolyline);

// Same points as floats on the surface with anti-aliasing on, which blends each segment into its
// neighbouring pixels.
void BM_GraphicsAntiAliasedPolyline(benchmark::State& state)
{
    plat::Bitmap bitmap(kWidth, kHeight);
    plat::Graphics graphics(bitmap);
    graphics.SetSmoothingMode(plat::SmoothingMode::AntiAlias);
    const plat::GraphicsPen pen(plat::Color::FromCOLORREF(RGB(0, 0, 255)), 1.0f);
    std::vector<plat::PointF> points(kWidth);
    for (int x = 0; x < kWidth; ++x)
        points[x] = plat::PointF{float(x), float((x * 37) % kHeight)};
    for (auto _ : state)
        graphics.DrawLines(pen, points.data(), kWidth);
    state.SetItemsProcessed(state.iterations() * (kWidth - 1));
    state.SetLabel("line segments");
}
BENCHMARK(BM_GraphicsAntiAliasedPolyline);

void BM_ShadeFilter(benchmark::State& state)
{
    plat::Bitmap bitmap(kWidth, kHeight);
    plat::DC dc(bitmap);
    const CShade50Filter filter(RGB(0, 120, 215));
    for (auto _ : state)
        FillRectWithPixelFilter(dc, RECT{0, 0, kWidth, kHeight}, filter, RGB(255, 255, 255));
    // Bytes count four per pixel, as in the memcpy baseline: 1000 * 200 * 4 = 800000 bytes per
    // pass, so the filter rates can be compared directly with the baseline.
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_ShadeFilter);

void BM_BlurFilter(benchmark::State& state)
{
    plat::Bitmap bitmap(kWidth, kHeight);
    plat::DC dc(bitmap);
    const CGaussianBlurFilter filter(5);
    for (auto _ : state)
        FillRectWithPixelFilter(dc, RECT{0, 0, kWidth, kHeight}, filter, RGB(255, 255, 255));
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_BlurFilter);

// Baseline: copying the same back buffer once.
void BM_MemcpyBaseline(benchmark::State& state)
{
    std::vector<std::uint32_t> from(kWidth * kHeight, 0x00FF00u), to(kWidth * kHeight);
    for (auto _ : state) {
        // The size is in bytes, four for each std::uint32_t pixel.
        std::memcpy(to.data(), from.data(), from.size() * 4);
        // Without this, the compiler could drop the copy, because nothing ever reads the
        // destination.
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_MemcpyBaseline);

} // namespace

int main(int argc, char** argv)
{
    StartHeadlessUi(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
