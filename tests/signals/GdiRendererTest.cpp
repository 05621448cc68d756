/*
 * Pins down how GdiRenderer puts float coordinates onto GDI pixels: which end pixels lines keep,
 * how narrow or huge rectangles round and clamp, how printer fills lose a row, how keyed stamps
 * and clipped polylines draw, and that the context gets its own pen and brush back. Most tests
 * keep the renderer in an inner scope, so its destructor has run before the bitmap or context is
 * checked. Pen style 0 draws nothing, 1 is solid and 2 dashed.
 */
#include "RenderTestSupport.h"

#include "signals/renderer/GdiRenderer.h"

#include <gtest/gtest.h>

using plotting::renderer::GdiRenderer;
using namespace testing_render;

namespace {

constexpr COLORREF kInk = 0x204080;

// Half-open range [from, to) of row y, '.' for white and '#' for anything else, so Row(b, 0, 0,
// 14) gives 14 characters.
std::string Row(const plat::Bitmap& b, int y, int from, int to)
{
    std::string s;
    for (int x = from; x < to; ++x)
        s += b.GetPixel(x, y) == kWhite ? '.' : '#';
    return s;
}

} // namespace

TEST(GdiRenderer, OnePixelLinesIncludeTheirEndPixel)
{
    plat::Bitmap bitmap = WhiteBitmap(20, 6);
    plat::DC dc(bitmap);
    {
        GdiRenderer r(&dc);
        auto pen = r.CreatePen(kInk, 1, 1.0f);
        // A line from x 0 to 10 marks 11 pixels, 0 through 10, unlike a plain GDI LineTo, which
        // stops before its end point.
        r.DrawLine(0.0f, 0.0f, 10.0f, 0.0f, pen.get());
        r.DrawLine(-0.7f, 3.0f, 4.4f, 3.0f, pen.get()); // -0.7 rounds to 0, 4.4 to 4
        auto none = r.CreatePen(kInk, 0, 1.0f);
        // Style 0 is the invisible pen, so row 5 must stay white.
        r.DrawLine(0.0f, 5.0f, 10.0f, 5.0f, none.get());
    }
    EXPECT_EQ(Row(bitmap, 0, 0, 14), "###########...");
    EXPECT_EQ(Row(bitmap, 1, 0, 14), "..............");
    EXPECT_EQ(Row(bitmap, 3, 0, 8), "#####...");
    EXPECT_EQ(Row(bitmap, 5, 0, 14), "..............");
    EXPECT_EQ(bitmap.GetPixel(10, 0), kInk);
}

TEST(GdiRenderer, OnePixelLinesDrawnLeftOrUpKeepTheirStartPixel)
{
    plat::Bitmap bitmap = WhiteBitmap(30, 12);
    plat::DC dc(bitmap);
    {
        GdiRenderer r(&dc);
        auto pen = r.CreatePen(kInk, 1, 1.0f);
        r.DrawLine(10.0f, 10.0f, 2.0f, 10.0f, pen.get());
        r.DrawLine(25.0f, 10.0f, 25.0f, 1.0f, pen.get());
        // Each step goes one up and one left, so row y holds x = y + 12; within Row(y, 13, 22)
        // that is index y - 1, as the loop below expects for rows 2 through 8.
        r.DrawLine(20.0f, 8.0f, 14.0f, 2.0f, pen.get()); // up and left
    }
    EXPECT_EQ(Row(bitmap, 10, 0, 12), "..#########.");
    for (int y = 0; y < 12; ++y) {
        EXPECT_EQ(bitmap.GetPixel(25, y) == kInk, y >= 1 && y <= 10) << y;
        EXPECT_EQ(Row(bitmap, y, 13, 22), y >= 2 && y <= 8 ? std::string(static_cast<size_t>(y - 1), '.') + "#" +
                                                                  std::string(static_cast<size_t>(9 - y), '.')
                                                            : ".........")
            << y;
    }
}

TEST(GdiRenderer, NarrowBoxesAreFilledAsOnePixelColumns)
{
    plat::Bitmap bitmap = WhiteBitmap(12, 12);
    plat::DC dc(bitmap);
    {
        GdiRenderer r(&dc);
        auto pen = r.CreatePen(kInk, 1, 1.0f);
        // A one-pixel-wide outline collapses to the single column x 5, rows 5 through 8.
        r.DrawRect(5.0f, 5.0f, 1.0f, 4.0f, pen.get());
        auto brush = r.CreateBrush(kInk);
        r.FillRect(8.0f, 1.0f, 0.3f, 2.0f, brush.get()); // right 8 becomes 9
        r.DrawRect(1.0f, 1.0f, 0.0f, 3.0f, pen.get());  // nothing
        auto none = r.CreatePen(kInk, 0, 1.0f);
        r.DrawRect(2.0f, 8.0f, 1.0f, 3.0f, none.get()); // invisible pen: nothing
    }
    for (int y = 4; y <= 9; ++y)
        EXPECT_EQ(Row(bitmap, y, 4, 7), (y >= 5 && y <= 8) ? ".#." : "...") << y;
    EXPECT_EQ(Row(bitmap, 1, 7, 10), ".#.");
    EXPECT_EQ(Row(bitmap, 2, 7, 10), ".#.");
    // Fills cover rows top to bottom - 1, so a height of 2 from row 1 leaves row 3 white.
    EXPECT_EQ(Row(bitmap, 3, 7, 10), "...");
    // Columns 0 to 3 stay white: the zero-width and invisible-pen rectangles drew nothing.
    EXPECT_EQ(CountOtherThan(bitmap, kWhite, 0, 0, 4, 12), 0);
}

TEST(GdiRenderer, FillsAreClampedAndPrintersTakeOneRowLess)
{
    plat::Bitmap screen = WhiteBitmap(10, 4);
    plat::DC screenDC(screen);
    {
        GdiRenderer r(&screenDC);
        auto brush = r.CreateBrush(kInk);
        r.FillRect(-200000.0f, 1.0f, 400000.0f, 0.3f, brush.get()); // clamped, one row
    }
    EXPECT_EQ(Row(screen, 1, 0, 10), "##########");
    EXPECT_EQ(Row(screen, 2, 0, 10), "..........");

    plat::Bitmap paper = WhiteBitmap(10, 6);
    // The same kind of white bitmap, but through a printer context, which takes one row off each
    // fill.
    PrinterDC printer(paper);
    {
        GdiRenderer r(&printer);
        auto brush = r.CreateBrush(kInk);
        r.FillRect(0.0f, 1.0f, 5.0f, 0.3f, brush.get()); // top 1, bottom 2, then 1: empty
        r.FillRect(0.0f, 3.0f, 5.0f, 2.0f, brush.get()); // rows 3..4 become row 3 only
    }
    EXPECT_EQ(Row(paper, 1, 0, 6), "......");
    EXPECT_EQ(Row(paper, 3, 0, 6), "#####.");
    EXPECT_EQ(Row(paper, 4, 0, 6), "......");
}

TEST(GdiRenderer, StampsLeaveTheKeyColourTransparent)
{
    plat::Bitmap target(8, 8);
    target.Fill(0xFF0000);
    plat::DC dc(target);
    GdiRenderer r(&dc);
    const COLORREF key = 0x00FF00;
    // The stamp starts filled with the key colour, which DrawBitmap then skips.
    auto stamp = r.CreateBitmap(3, 3, &key);
    EXPECT_EQ(stamp->GetPixel(0, 0), key);
    auto pen = r.CreatePen(kInk, 1, 1.0f);
    // A zero-length line still sets its one pixel, drawn through the stamp's own renderer.
    stamp->GetRenderer()->DrawLine(1.0f, 1.0f, 1.0f, 1.0f, pen.get());
    EXPECT_EQ(stamp->GetPixel(1, 1), kInk);
    // Stamp pixel (1, 1) lands at (3, 3); its key-coloured corners at (2, 2) and (4, 4) keep the
    // target colour.
    r.DrawBitmap(2, 2, stamp.get());
    EXPECT_EQ(target.GetPixel(3, 3), kInk);
    EXPECT_EQ(target.GetPixel(2, 2), 0xFF0000u);
    EXPECT_EQ(target.GetPixel(4, 4), 0xFF0000u);
}

TEST(GdiRenderer, SolidPolylinesDrawAsTheyGrowDashedOnesWhenFinished)
{
    for (int style : {1, 2}) {
        plat::Bitmap bitmap = WhiteBitmap(40, 10);
        plat::DC dc(bitmap);
        GdiRenderer r(&dc);
        // Clip x 0 to 30, so everything from 30 to 40 must stay white.
        r.SetClip(0, 0, 30, 10);
        auto pen = r.CreatePen(kInk, style, 1.0f);
        auto line = r.CreatePolyline();
        line->LineTo(2.0f, 5.0f);
        line->LineTo(38.0f, 5.2f); // leaves the clip: a finished segment
        line->LineTo(38.0f, 7.0f);
        line->LineTo(20.0f, 7.0f); // re-enters: open segment
        line->LineTo(10.0f, 7.0f);
        r.DrawPolyline(line.get(), pen.get());
        EXPECT_EQ(bitmap.GetPixel(2, 5), kInk) << style;
        EXPECT_EQ(CountOtherThan(bitmap, kWhite, 30, 0, 40, 10), 0) << style; // clipped
        // Before finishing, only the solid pen has drawn the re-entered run at y 7.
        EXPECT_EQ(bitmap.GetPixel(28, 7) != kWhite, style == 1) << style;
        // Finishing draws the rest and empties the polyline of both its open and finished
        // segments.
        r.FinishPolyline(line.get(), pen.get());
        EXPECT_EQ(bitmap.GetPixel(28, 7), kInk) << style;
        EXPECT_EQ(line->GetOpenSegment(), nullptr);
        EXPECT_TRUE(line->GetFinishedSegments().empty());
        if (style == 2) { // dashes of 6 on, 8 off
            // 28 pixels from x 2 to the clip edge at 30: 6 on, 8 off, twice.
            EXPECT_EQ(Row(bitmap, 5, 2, 30), "######........######........");
        }
    }
}

TEST(GdiRenderer, RestoresTheContextsPenAndBrush)
{
    plat::Bitmap bitmap = WhiteBitmap(4, 4);
    plat::DC dc(bitmap);
    dc.SelectObject(plat::Pen(PS_SOLID, 3, 0x123456));
    dc.SelectObject(plat::Brush(0x654321));
    {
        GdiRenderer r(&dc);
        auto pen = r.CreatePen(kInk, 2, 1.0f);
        r.DrawLine(0.0f, 0.0f, 3.0f, 0.0f, pen.get());
        auto brush = r.CreateBrush(kInk);
        r.FillEllipse(0.0f, 0.0f, 3.0f, 3.0f, brush.get());
    }
    EXPECT_EQ(dc.GetCurrentPen().GetWidth(), 3);
    EXPECT_EQ(dc.GetCurrentPen().GetColor(), 0x123456u);
    EXPECT_EQ(dc.GetCurrentBrush().GetColor(), 0x654321u);
}

TEST(GdiRenderer, SetClipIntersectsAndResetClipRemovesIt)
{
    plat::Bitmap bitmap = WhiteBitmap(10, 10);
    plat::DC dc(bitmap);
    {
        GdiRenderer r(&dc);
        auto brush = r.CreateBrush(kInk);
        r.SetClip(0, 0, 6, 6);
        // Intersected with the first clip, (0, 0)-(6, 6), this leaves 4 to 5 on both axes: 4
        // pixels.
        r.SetClip(4, 4, 10, 10);
        r.FillRect(0.0f, 0.0f, 10.0f, 10.0f, brush.get());
        EXPECT_EQ(CountOtherThan(bitmap, kWhite, 0, 0, 10, 10), 4); // only 4..5 x 4..5
        r.ResetClip();
        r.Clear(0x00FF00); // the whole clip box again
    }
    // Every pixel took the clear colour, so ResetClip removed the clip altogether.
    EXPECT_EQ(CountOtherThan(bitmap, 0x00FF00, 0, 0, 10, 10), 0);
}
