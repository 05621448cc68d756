// Rows of a sampled curve drawn through the plotting loops and both back
// ends, one row per line style and per marker kind; the pictures are kept
// for a person to look at when a case fails.

#include "RenderTestSupport.h"

#include "signals/plugins/CSamplePlotContext.h"
#include "signals/renderer/GdiPlusRenderer.h"
#include "signals/renderer/GdiRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using plotting::renderer::GdiPlusRenderer;
using plotting::renderer::GdiRenderer;
using plotting::renderer::Renderer;
using namespace testing_render;

namespace {

constexpr int kWidth = 420;
constexpr int kRowHeight = 34;
constexpr COLORREF kLine = 0x803000;
constexpr COLORREF kMarker = 0x0000C0;

struct Samples {
    std::vector<double> values;
    std::vector<std::int64_t> times; // one more than values
};

// A sine sampled every `step` pixels from column 5 on, with one sample
// without value in the middle.
Samples Sine(int step)
{
    Samples s;
    for (int x = 5; x < kWidth + step; x += step) {
        s.values.push_back(std::sin(x / 40.0) * 4.0);
        s.times.push_back(x == 5 + step * ((kWidth / step) / 2) ? (std::int64_t{x} | SampleNoValueBit) : x);
    }
    s.times.push_back(kWidth + 2 * step);
    return s;
}

enum class Back { GdiPlus, Gdi };

std::unique_ptr<Renderer> MakeRenderer(Back back, plat::DC& dc)
{
    if (back == Back::Gdi)
        return std::make_unique<GdiRenderer>(&dc);
    return std::make_unique<GdiPlusRenderer>(&dc);
}

// Draws one row as a drawing job does: pass 0 the line, pass 1 the markers,
// chunk by chunk with a new renderer for every chunk.
void DrawRow(plat::DC& dc, Back back, int row, const Samples& s, int lineStyle, float width, int markerKind,
             bool printing, double valueMax = 4.0)
{
    const int top = row * kRowHeight;
    // The graph job hands each row's drawing a context clipped to the row.
    const RECT rowRect{0, top, kWidth, top + kRowHeight};
    dc.SelectClipRect(&rowRect);
    std::unique_ptr<CSamplePlotContext<double>> context;
    {
        auto maker = MakeRenderer(back, dc);
        context = std::make_unique<CSamplePlotContext<double>>(
            0, top, kWidth, top + kRowHeight, 4, -4.0, valueMax, 0.0, 0, 1.0,
            std::make_unique<plotting::renderer::SampleMarker>(maker.get(), kMarker, kLine, markerKind, 7.0f),
            maker->CreatePen(kLine, lineStyle, width), nullptr);
    }
    const std::int32_t total = static_cast<std::int32_t>(s.values.size());
    const std::int32_t chunk = 7;
    for (int pass = 0; pass < 2; ++pass) {
        if ((pass == 0 && lineStyle == 0) || (pass == 1 && markerKind == 0))
            continue;
        bool more = true;
        for (std::int32_t first = 0; first < total && more; first += chunk) {
            auto r = MakeRenderer(back, dc);
            const std::int32_t n = std::min(chunk, total - first);
            more = pass == 0 ? context->DrawInterpolatedLine(*r, &s.values[first], &s.times[first], n)
                             : context->DrawMarkers(*r, &s.values[first], &s.times[first], n, printing);
        }
        auto r = MakeRenderer(back, dc);
        if (pass == 0)
            context->FinishLine(*r, PlotDrawContext::LineLoop::Interpolated);
        else
            context->FlushMarkerColumn(*r);
    }
}

// Columns of a row that hold anything but the background.
int InkedColumns(const plat::Bitmap& b, int row)
{
    int n = 0;
    for (int x = 0; x < kWidth; ++x)
        n += CountOtherThan(b, kWhite, x, row * kRowHeight, x + 1, (row + 1) * kRowHeight) > 0;
    return n;
}

} // namespace

TEST(StyleRows, EachLineStyleThroughBothBackEnds)
{
    // Rows 0-4: GDI+ with width 2; rows 5-9: GDI with width 1.
    plat::Bitmap picture = WhiteBitmap(kWidth, 10 * kRowHeight);
    plat::DC dc(picture);
    const Samples s = Sine(3);
    for (int style = 0; style <= 4; ++style) {
        DrawRow(dc, Back::GdiPlus, style, s, style, 2.0f, 0, false);
        DrawRow(dc, Back::Gdi, 5 + style, s, style, 1.0f, 0, false);
    }
    picture.SaveAsPng(OutputPath("line-styles.png"));
    for (int row : {0, 5})
        EXPECT_EQ(InkedColumns(picture, row), 0) << row;
    for (int row : {1, 6}) // solid: every column up to the gap and after it
        EXPECT_GT(InkedColumns(picture, row), kWidth - 20) << row;
    for (int row : {2, 3, 4, 7, 8, 9}) { // patterns leave gaps but draw
        EXPECT_GT(InkedColumns(picture, row), kWidth / 6) << row;
        EXPECT_LT(InkedColumns(picture, row), InkedColumns(picture, row < 5 ? 1 : 6)) << row;
    }
    // Nothing is drawn outside a row's rectangle.
    EXPECT_EQ(CountOtherThan(picture, kWhite, 0, 0, kWidth, 4), 0);
}

TEST(StyleRows, EachMarkerKindStampedOnScreenAndDrawnForPrint)
{
    // Rows 0-9: kinds 1-10 stamped by GDI+; rows 10-19: drawn as GDI shapes.
    plat::Bitmap picture = WhiteBitmap(kWidth, 20 * kRowHeight);
    plat::DC dc(picture);
    const Samples s = Sine(14);
    for (int kind = 1; kind <= 10; ++kind) {
        DrawRow(dc, Back::GdiPlus, kind - 1, s, 1, 1.0f, kind, false);
        DrawRow(dc, Back::Gdi, 9 + kind, s, 0, 1.0f, kind, true);
    }
    picture.SaveAsPng(OutputPath("marker-kinds.png"));
    const int markers = static_cast<int>(s.values.size()) - 1; // one sample has no value
    for (int row = 10; row < 20; ++row) {
        // Without a line only the markers ink the row: at most 7 columns
        // each, one for the vertical bar (kind 4).
        const int inked = InkedColumns(picture, row);
        EXPECT_GE(inked, (markers - 1) * (row == 13 ? 1 : 5)) << row;
        EXPECT_LE(inked, markers * 7) << row;
    }
}

TEST(StyleRows, ExtremeSamplesStayInsideTheRow)
{
    // NaN, infinities, huge values and far-away stamps, on a row whose value
    // range has zero width (every row is infinite or NaN) and on a normal one.
    const double inf = std::numeric_limits<double>::infinity();
    Samples s;
    const double values[] = {0.0, 1e300, -inf, inf, std::nan(""), -1e300, 3.0, 0.0, 2.0, -2.0};
    std::int64_t t = 5;
    for (int round = 0; round < 3; ++round)
        for (double v : values) {
            s.values.push_back(v);
            s.times.push_back(t);
            t += round == 1 ? 40000000000LL : 7; // far right of the row in the middle round
        }
    s.times.push_back(t);
    plat::Bitmap picture = WhiteBitmap(kWidth, 6 * kRowHeight);
    plat::DC dc(picture);
    for (int style = 1; style <= 2; ++style) {
        DrawRow(dc, Back::GdiPlus, style, s, style, 2.0f, 6, false, style == 1 ? 4.0 : -4.0);
        DrawRow(dc, Back::Gdi, 2 + style, s, style, 1.0f, 9, true, style == 1 ? 4.0 : -4.0);
    }
    picture.SaveAsPng(OutputPath("extreme-samples.png"));
    EXPECT_EQ(CountOtherThan(picture, kWhite, 0, 0, kWidth, kRowHeight), 0);
    EXPECT_EQ(CountOtherThan(picture, kWhite, 0, 5 * kRowHeight, kWidth, 6 * kRowHeight), 0);
    EXPECT_GT(CountOtherThan(picture, kWhite, 0, kRowHeight, kWidth, 5 * kRowHeight), 0);
}
