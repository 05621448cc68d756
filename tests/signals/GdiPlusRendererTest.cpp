/*
 * Checks that GdiPlusRenderer draws correctly onto a bitmap through a DC. Simple cases are checked
 * by testing pixel regions for white or ink. Stroked paths are compared with a reference drawn in
 * one stroke straight through plat::Graphics with anti-aliasing and round caps and joins.
 * ChannelDifference, CountDifferences and InkOf turn two bitmaps into counts of differing pixels
 * or a total of ink, and the tests allow small tolerances for edge pixels.
 */
#include "RenderTestSupport.h"

#include "platform/Graphics.h"
#include "signals/renderer/GdiPlusRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

using plotting::renderer::GdiPlusRenderer;
using namespace testing_render;

namespace {

constexpr COLORREF kInk = 0x000000;

// Returns the largest absolute difference over the three channels. For example, 0x102030 against
// black gives 0x30 = 48.
int ChannelDifference(COLORREF a, COLORREF b)
{
    return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                     std::abs(GetBValue(a) - GetBValue(b))});
}

// Pixels of the rectangle whose colours differ by more than the tolerance.
int CountDifferences(const plat::Bitmap& a, const plat::Bitmap& b, int right, int bottom, int tolerance)
{
    int n = 0;
    for (int y = 0; y < bottom; ++y)
        for (int x = 0; x < right; ++x)
            n += ChannelDifference(a.GetPixel(x, y), b.GetPixel(x, y)) > tolerance;
    return n;
}

// The ink on white: every pixel's darkening, in full pixels.
double InkOf(const plat::Bitmap& b, int right, int bottom)
{
    double ink = 0.0;
    for (int y = 0; y < bottom; ++y)
        for (int x = 0; x < right; ++x)
            ink += ChannelDifference(b.GetPixel(x, y), kWhite) / 255.0;
    return ink;
}

} // namespace

TEST(GdiPlusRenderer, StyleZeroPensAndEmptyBoxesDrawNothing)
{
    plat::Bitmap bitmap = WhiteBitmap(20, 20);
    plat::DC dc(bitmap);
    {
        GdiPlusRenderer r(&dc);
        // Pen style 0 is expected to make a pen of width 0 even though 3 was asked for; nothing
        // drawn with it may mark the bitmap.
        auto none = r.CreatePen(kInk, 0, 3.0f);
        EXPECT_EQ(none->GetWidth(), 0.0f);
        r.DrawLine(1.0f, 1.0f, 18.0f, 18.0f, none.get());
        r.DrawEllipse(2.0f, 2.0f, 10.0f, 10.0f, none.get());
        auto line = r.CreatePolyline();
        line->LineTo(0.0f, 10.0f);
        line->LineTo(19.0f, 10.0f);
        r.FinishPolyline(line.get(), none.get());
        auto pen = r.CreatePen(kInk, 1, 1.0f);
        // A zero width, a negative height and a zero width: none of these boxes may draw.
        r.DrawRect(5.0f, 5.0f, 0.0f, 8.0f, pen.get());
        auto brush = r.CreateBrush(kInk);
        r.FillRect(5.0f, 5.0f, 8.0f, -1.0f, brush.get());
        r.FillEllipse(5.0f, 5.0f, 0.0f, 4.0f, brush.get());
    }
    EXPECT_EQ(CountOtherThan(bitmap, kWhite, 0, 0, 20, 20), 0);
}

TEST(GdiPlusRenderer, FillsCoverWholePixelsAndClampFarBoxes)
{
    plat::Bitmap bitmap = WhiteBitmap(12, 8);
    plat::DC dc(bitmap);
    {
        GdiPlusRenderer r(&dc);
        auto brush = r.CreateBrush(kInk);
        r.FillRect(2.0f, 2.0f, 3.0f, 3.0f, brush.get()); // pixels 2..4
        // The box reaches a million pixels past both sides of a 12-pixel bitmap and must still
        // fill exactly row 6 across its full width.
        r.FillRect(-1.0e6f, 6.0f, 2.0e6f, 1.0f, brush.get());
        auto pen = r.CreatePen(kInk, 1, 1.0f);
        r.DrawRect(8.0f, 1.0f, 1.0f, 4.0f, pen.get()); // width 0.001: one pen wide
    }
    // The region arguments end exclusively, so 2..5 checks exactly pixels 2 to 4.
    EXPECT_EQ(CountOtherThan(bitmap, kInk, 2, 2, 5, 5), 0);
    EXPECT_EQ(CountOtherThan(bitmap, kWhite, 0, 0, 2, 6), 0);
    EXPECT_EQ(CountOtherThan(bitmap, kWhite, 5, 0, 7, 6), 0);
    EXPECT_EQ(CountOtherThan(bitmap, kInk, 0, 6, 12, 7), 0);
    EXPECT_EQ(CountOtherThan(bitmap, kWhite, 0, 7, 12, 8), 0);
    // The outline covers x 8..9, so pixel 8 is inked and pixel 10 stays white.
    EXPECT_NE(bitmap.GetPixel(8, 3), kWhite);
    EXPECT_EQ(bitmap.GetPixel(10, 3), kWhite);
}

TEST(GdiPlusRenderer, DashPhaseContinuesAcrossAHiddenStretch)
{
    // The line runs right out of the box, turns outside it and comes back:
    // the second piece must continue the dash pattern where the unclipped
    // line has reached it.
    const float path[][2] = {{10, 10}, {150, 10}, {150, 30}, {10, 30}};
    const int width = 100, height = 40;
    auto drawPieces = [&](plat::Bitmap& bitmap, bool keepPhase) {
        plat::DC dc(bitmap);
        GdiPlusRenderer r(&dc);
        r.SetClip(0, 0, width, height);
        // Style 2 is expected to give the dash pattern {5, 4} used for the reference pen below.
        auto pen = r.CreatePen(kInk, 2, 2.0f);
        auto line = r.CreatePolyline();
        for (const auto& p : path)
            line->LineTo(p[0], p[1]);
        if (!keepPhase) { // the fault to catch: each piece restarting its pattern
            auto restarted = r.CreatePolyline();
            // This piece starts its pattern afresh at the clip edge x = 100. The unclipped line
            // has already run 140 + 20 + 50 = 210 units by the time it gets there.
            restarted->LineTo(100, 30);
            restarted->LineTo(10, 30);
            r.FinishPolyline(restarted.get(), pen.get());
            line = r.CreatePolyline();
            line->LineTo(10, 10);
            line->LineTo(150, 10);
        }
        r.FinishPolyline(line.get(), pen.get());
    };
    plat::Bitmap pieces = WhiteBitmap(width, height);
    drawPieces(pieces, true);
    plat::Bitmap restarted = WhiteBitmap(width, height);
    drawPieces(restarted, false);

    // Reference: the whole path stroked in one go with the same pattern.
    plat::Bitmap reference = WhiteBitmap(width, height);
    {
        plat::Graphics g(reference);
        g.SetSmoothingMode(plat::SmoothingMode::AntiAlias);
        g.SetClip(plat::RectF{0, 0, float(width), float(height)});
        plat::GraphicsPen pen(plat::Color::FromCOLORREF(kInk), 2.0f);
        pen.SetDashPattern({5.0f, 4.0f});
        pen.SetStartCap(plat::LineCap::Round);
        pen.SetEndCap(plat::LineCap::Round);
        pen.SetLineJoin(plat::LineJoin::Round);
        const plat::PointF points[] = {{10, 10}, {150, 10}, {150, 30}, {10, 30}};
        g.DrawLines(pen, points, 4);
    }
    pieces.SaveAsPng(OutputPath("gdiplus-dash-phase.png"));
    reference.SaveAsPng(OutputPath("gdiplus-dash-phase-reference.png"));
    // Rows 26 to 33 lie around y = 30, so they show whether the returning piece is drawn at all.
    EXPECT_GT(CountOtherThan(pieces, kWhite, 0, 26, width, 34), 40); // the returning piece is drawn
    EXPECT_LE(CountDifferences(pieces, reference, width, height, 64), 4);
    // The restarted version must differ clearly from the reference, which proves the test can tell
    // the two behaviours apart.
    EXPECT_GT(CountDifferences(restarted, reference, width, height, 64), 40);
}

TEST(GdiPlusRenderer, LongSegmentsKeepTheirDashPatternWhenStrokedInPieces)
{
    // 300 points in one segment, drawn as one polyline and, for reference,
    // as one stroke of the whole path.
    std::vector<plat::PointF> path;
    for (int i = 0; i < 300; ++i)
        path.push_back({5.0f + i * 1.3f, 20.0f + ((i / 7) % 2 ? 6.0f : -6.0f) + (i % 7)});
    const int width = 400, height = 40;
    plat::Bitmap pieces = WhiteBitmap(width, height);
    {
        plat::DC dc(pieces);
        GdiPlusRenderer r(&dc);
        r.SetClip(0, 0, width, height);
        // Style 4 is expected to give the pattern {5, 2, 1, 2} of the reference pen.
        auto pen = r.CreatePen(kInk, 4, 1.5f);
        auto line = r.CreatePolyline();
        for (const plat::PointF& p : path)
            line->LineTo(p.X, p.Y);
        r.FinishPolyline(line.get(), pen.get());
    }
    plat::Bitmap reference = WhiteBitmap(width, height);
    {
        plat::Graphics g(reference);
        g.SetSmoothingMode(plat::SmoothingMode::AntiAlias);
        plat::GraphicsPen pen(plat::Color::FromCOLORREF(kInk), 1.5f);
        pen.SetDashPattern({5.0f, 2.0f, 1.0f, 2.0f});
        pen.SetStartCap(plat::LineCap::Round);
        pen.SetEndCap(plat::LineCap::Round);
        pen.SetLineJoin(plat::LineJoin::Round);
        g.DrawLines(pen, path.data(), static_cast<int>(path.size()));
    }
    pieces.SaveAsPng(OutputPath("gdiplus-long-segment.png"));
    EXPECT_GT(CountOtherThan(pieces, kWhite, 0, 0, width, height), 500);
    const int differences = CountDifferences(pieces, reference, width, height, 64);
    EXPECT_LE(differences, 12);
}

TEST(GdiPlusRenderer, SolidRowsLookLikeOneRoundJoinedStroke)
{
    // A decimated row: per pixel column a vertical run (first, lowest,
    // highest, last value) and a piece on to the next column; some columns
    // hold one value only. Drawn through a polyline, it must match one
    // stroke of the whole path with round joins and ends.
    std::vector<plat::PointF> path;
    std::uint32_t noise = 7;
    // A fixed-seed linear congruential generator, so each run builds the same path; it returns
    // whole numbers from 0 to range - 1.
    auto next = [&noise](int range) {
        noise = noise * 1103515245u + 12345u;
        return static_cast<float>((noise >> 16) % static_cast<std::uint32_t>(range));
    };
    for (int x = 4; x < 196; ++x) {
        const float centre = 30.0f + 18.0f * std::sin(x / 15.0f);
        // Every ninth column holds one point only, as a decimated column with a single value
        // would.
        if (x % 9 == 0) {
            path.push_back({float(x), centre});
            continue;
        }
        const float low = centre - next(8), high = centre + next(8);
        path.push_back({float(x), centre});
        path.push_back({float(x), low});
        path.push_back({float(x), high});
        // The last value is capped at high, so it stays inside the column's run.
        path.push_back({float(x), std::min(high, low + next(12))});
    }
    const int width = 200, height = 60;
    for (float penWidth : {1.5f, 2.0f, 3.0f}) {
        plat::Bitmap row = WhiteBitmap(width, height);
        {
            plat::DC dc(row);
            GdiPlusRenderer r(&dc);
            r.SetClip(0, 0, width, height);
            // Style 1 is drawn as a solid line, as the style-free reference pen is.
            auto pen = r.CreatePen(kInk, 1, penWidth);
            auto line = r.CreatePolyline();
            for (const plat::PointF& p : path)
                line->LineTo(p.X, p.Y);
            r.FinishPolyline(line.get(), pen.get());
        }
        plat::Bitmap reference = WhiteBitmap(width, height);
        {
            plat::Graphics g(reference);
            g.SetSmoothingMode(plat::SmoothingMode::AntiAlias);
            plat::GraphicsPen pen(plat::Color::FromCOLORREF(kInk), penWidth);
            pen.SetStartCap(plat::LineCap::Round);
            pen.SetEndCap(plat::LineCap::Round);
            pen.SetLineJoin(plat::LineJoin::Round);
            g.DrawLines(pen, path.data(), static_cast<int>(path.size()));
        }
        // Only the first width is saved as an image, for inspection.
        if (penWidth == 1.5f) {
            row.SaveAsPng(OutputPath("gdiplus-solid-row.png"));
            reference.SaveAsPng(OutputPath("gdiplus-solid-row-reference.png"));
        }
        // Where the path runs back over itself the stroke's edges are darker
        // (its winding fill adds up); a drawing of the bare union lacks that
        // ink and differs in a sixth of the pixels.
        const int inked = CountOtherThan(reference, kWhite, 0, 0, width, height);
        // The ink totals catch a darker or lighter stroke that pixel counts alone could miss.
        const double ink = InkOf(row, width, height);
        const double referenceInk = InkOf(reference, width, height);
        const int differences = CountDifferences(row, reference, width, height, 64);
        EXPECT_GT(inked, 1000) << penWidth;
        EXPECT_NEAR(ink, referenceInk, referenceInk * 0.04) << penWidth;
        // The allowed differences grow with the drawing. For example, 2000 inked reference pixels
        // allow up to 100 differing pixels.
        EXPECT_LE(differences, inked / 20) << penWidth;
    }
}

TEST(GdiPlusRenderer, StampsDrawACachedCopyWithTransparentBackground)
{
    plat::Bitmap target(10, 10);
    target.Fill(0xFF0000);
    plat::DC dc(target);
    GdiPlusRenderer r(&dc);
    // A new stamp starts fully transparent.
    auto stamp = r.CreateBitmap(3, 3, nullptr);
    EXPECT_EQ(stamp->GetPixel(1, 1), 0u); // fully transparent reads as black
    auto brush = r.CreateBrush(0x00FF00);
    stamp->GetRenderer()->FillRect(1.0f, 1.0f, 1.0f, 1.0f, brush.get());
    EXPECT_EQ(stamp->GetPixel(1, 1), 0x00FF00u);
    // Only the stamp's centre pixel has content, so it lands on (3, 3), and the transparent rest
    // leaves (2, 2) as the target colour.
    r.DrawBitmap(2, 2, stamp.get());
    auto red = r.CreateBrush(0x0000FF);
    stamp->GetRenderer()->FillRect(0.0f, 0.0f, 3.0f, 3.0f, red.get()); // after the first stamp
    // The stamp was painted over after the first draw, but this draw still shows the copy cached
    // by the first one.
    r.DrawBitmap(6, 6, stamp.get());
    EXPECT_EQ(target.GetPixel(3, 3), 0x00FF00u);
    EXPECT_EQ(target.GetPixel(2, 2), 0xFF0000u);
    EXPECT_EQ(target.GetPixel(7, 7), 0x00FF00u); // still the old content
    EXPECT_EQ(target.GetPixel(6, 6), 0xFF0000u);
}

TEST(GdiPlusRenderer, LongOpenSegmentsAreDrawnAtTheEndOfAChunk)
{
    plat::Bitmap bitmap = WhiteBitmap(40, 10);
    plat::DC dc(bitmap);
    GdiPlusRenderer r(&dc);
    r.SetClip(0, 0, 40, 10);
    auto pen = r.CreatePen(kInk, 1, 1.0f);
    auto line = r.CreatePolyline();
    line->LineTo(2.0f, 5.0f);
    line->LineTo(8.0f, 5.0f); // 6 pixels: stays open
    // A 6-pixel open segment is held back and does not reach the bitmap.
    r.DrawPolyline(line.get(), pen.get());
    EXPECT_EQ(CountOtherThan(bitmap, kWhite, 0, 0, 40, 10), 0);
    line->LineTo(30.0f, 5.0f); // now 28 pixels long
    r.DrawPolyline(line.get(), pen.get());
    // Once the segment reaches 28 pixels, DrawPolyline draws it and leaves no open segment behind.
    EXPECT_EQ(line->GetOpenSegment(), nullptr);
    EXPECT_EQ(bitmap.GetPixel(20, 5), kInk);
}

TEST(GdiPlusRenderer, SetClipReplacesTheClip)
{
    plat::Bitmap bitmap = WhiteBitmap(10, 10);
    plat::DC dc(bitmap);
    {
        GdiPlusRenderer r(&dc);
        auto brush = r.CreateBrush(kInk);
        r.SetClip(0, 0, 5, 5);
        // If the second clip were intersected with the first, the two boxes would share no area
        // and nothing would be filled. The ink in 5..10 shows that it replaced the first clip.
        r.SetClip(5, 5, 10, 10);
        r.FillRect(0.0f, 0.0f, 10.0f, 10.0f, brush.get());
    }
    EXPECT_EQ(CountOtherThan(bitmap, kInk, 5, 5, 10, 10), 0);
    EXPECT_EQ(CountOtherThan(bitmap, kWhite, 0, 0, 10, 5), 0);
    EXPECT_EQ(CountOtherThan(bitmap, kWhite, 0, 5, 5, 10), 0);
}
