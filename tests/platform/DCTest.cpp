/*
 * Checks plat::DC drawing into plat::Bitmap pixel by pixel, under Windows GDI names and
 * conventions. The tests cover excluded right and bottom edges, pen styles and dash phase, hatch
 * alignment, clipping with save and restore, raster operations, blending, text layout, fonts and
 * high-DPI scaling. Each test draws through a DC in its own scope and reads pixels back only once
 * that scope closes. The fixture gives every test a 32 by 16 white bitmap after initialising the
 * UI layer. Its helpers turn rows into strings of '#' and '.', so expected shapes read as text.
 */
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

class DCTest : public ::testing::Test {
protected:
    // InitUi runs before any bitmap or DC is made; every test then starts from white.
    void SetUp() override
    {
        plat::InitUi();
        bitmap.Create(32, 16);
        bitmap.Fill(kWhite);
    }

    // One character per pixel of row y: '#' not white, '.' white.
    std::string Row(int y, int from = 0, int to = -1) const
    {
        std::string row;
        for (int x = from; x < (to < 0 ? bitmap.Width() : to); ++x)
            row += bitmap.GetPixel(x, y) == kWhite ? '.' : '#';
        return row;
    }

    int CountNonWhite() const
    {
        int count = 0;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                count += bitmap.GetPixel(x, y) != kWhite;
        return count;
    }

    plat::Bitmap bitmap;
};

TEST_F(DCTest, OnePixelLinesCoverExactlyTheirPixelsWithoutTheEndPoint)
{
    {
        plat::DC dc(bitmap);
        dc.SelectObject(plat::Pen(PS_SOLID, 1, kBlack));
        dc.MoveTo(2, 3);
        // LineTo leaves out its end point: 2 to 10 inks x 2..9, eight pixels, and 5 to 9 below
        // inks y 5..8, four more, for the twelve counted later.
        dc.LineTo(10, 3);
        dc.MoveTo(4, 5);
        dc.LineTo(4, 9);
        // The current position is the last LineTo target, the pixel left undrawn.
        EXPECT_EQ(dc.GetCurrentPosition(), (POINT{4, 9}));
    }
    EXPECT_EQ(Row(3, 0, 12), "..########..");
    EXPECT_EQ(Row(2), std::string(32, '.'));
    EXPECT_EQ(Row(4), std::string(32, '.'));
    for (int y = 5; y < 9; ++y)
        EXPECT_EQ(bitmap.GetPixel(4, y), kBlack) << y;
    EXPECT_EQ(bitmap.GetPixel(4, 9), kWhite);
    EXPECT_EQ(CountNonWhite(), 8 + 4);
}

TEST_F(DCTest, RectangleFramesWithPenAndFillsInsideNullPenFillsOnePixelLess)
{
    {
        plat::DC dc(bitmap);
        dc.SelectObject(plat::Pen(PS_SOLID, 1, kBlack));
        dc.SelectObject(plat::Brush(kRed));
        // With a pen, the frame covers x 1..5 and y 1..4, right and bottom excluded, with red
        // inside.
        dc.Rectangle(1, 1, 6, 5);
        dc.SelectObject(plat::Pen(PS_NULL, 1, kBlack));
        // With a null pen only the fill is drawn, and it stops one pixel short: x 10..12 on rows
        // 1..3, so row 4 stays white.
        dc.Rectangle(10, 1, 14, 5);
    }
    EXPECT_EQ(bitmap.GetPixel(1, 1), kBlack);
    EXPECT_EQ(bitmap.GetPixel(5, 4), kBlack);
    EXPECT_EQ(bitmap.GetPixel(6, 4), kWhite);
    EXPECT_EQ(bitmap.GetPixel(2, 2), kRed);
    EXPECT_EQ(bitmap.GetPixel(4, 3), kRed);
    EXPECT_EQ(Row(1, 9, 15), ".###..");
    EXPECT_EQ(Row(4, 9, 15), "......");
}

TEST_F(DCTest, ShapesStayInsideTheirBoundsAndPolygonsFollowTheFillMode)
{
    struct Bounds {
        int minX = 99, minY = 99, maxX = -1, maxY = -1;
    };
    auto inkBounds = [&] {
        Bounds b;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                if (bitmap.GetPixel(x, y) != kWhite) {
                    b.minX = std::min(b.minX, x), b.maxX = std::max(b.maxX, x);
                    b.minY = std::min(b.minY, y), b.maxY = std::max(b.maxY, y);
                }
        return b;
    };
    // Both shapes over 2,1 to 14,11 ink exactly x 2..13 and y 1..10, and the rounding leaves the
    // corner pixel out.
    for (int shape = 0; shape < 2; ++shape) {
        bitmap.Fill(kWhite);
        {
            plat::DC dc(bitmap);
            dc.SelectObject(plat::Pen(PS_SOLID, 1, kBlack));
            dc.SelectObject(plat::Brush(kRed));
            if (shape == 0)
                dc.Ellipse(2, 1, 14, 11);
            else
                dc.RoundRect(2, 1, 14, 11, 6, 6);
        }
        const Bounds b = inkBounds();
        EXPECT_EQ(b.minX, 2) << shape;
        EXPECT_EQ(b.maxX, 13) << shape;
        EXPECT_EQ(b.minY, 1) << shape;
        EXPECT_EQ(b.maxY, 10) << shape;
        EXPECT_EQ(bitmap.GetPixel(8, 6), kRed) << shape;
        EXPECT_EQ(bitmap.GetPixel(2, 1), kWhite) << shape; // rounded corner
    }

    // A pentagram: its centre is outside with alternate filling, inside with winding.
    const POINT star[] = {{16, 0}, {25, 15}, {6, 5}, {26, 5}, {7, 15}};
    // Alternate filling flips at each edge crossed, so the centre, enclosed twice, stays white,
    // while winding fills it; 16,3 lies in the top arm, filled either way.
    for (int mode : {ALTERNATE, WINDING}) {
        bitmap.Fill(kWhite);
        {
            plat::DC dc(bitmap);
            dc.SelectObject(plat::Pen(PS_NULL, 1, kBlack));
            dc.SelectObject(plat::Brush(kBlack));
            dc.SetPolyFillMode(mode);
            dc.Polygon(star, 5);
        }
        EXPECT_EQ(bitmap.GetPixel(16, 8), mode == WINDING ? kBlack : kWhite) << mode;
        EXPECT_EQ(bitmap.GetPixel(16, 3), kBlack) << mode;
    }
}

TEST_F(DCTest, DashPatternsHaveTheirLengthsAndPhase)
{
    struct Case {
        const char* name;
        plat::Pen pen;
        std::string expected;
    };
    plat::Pen dot(PS_DOT, 1, kBlack);
    plat::Pen user;
    // A user style lists on and off lengths, here 2 on and 1 off.
    user.CreateUserStylePen(1, kBlack, {2, 1});
    plat::Pen shifted = user;
    // shifted is a copy, so the offset changes only its phase, and the user case still starts with
    // two on pixels; an offset of 1 starts one pixel into the first dash.
    shifted.SetDashOffset(1);
    plat::Pen wide(PS_DASH, 2, kBlack);
    // PS_DOT gives 3 on and 3 off, and PS_DASH shows only its first 18 on pixels within 18.
    const Case cases[] = {
        {"dot", dot, "###...###...###..."},
        {"user", user, "##.##.##.##.##.##."},
        {"user with offset", shifted, "#.##.##.##.##.##.#"},
        {"dash", plat::Pen(PS_DASH, 1, kBlack), "##################"},
    };
    for (const Case& c : cases) {
        bitmap.Fill(kWhite);
        {
            plat::DC dc(bitmap);
            dc.SetBkMode(TRANSPARENT);
            dc.SelectObject(c.pen);
            dc.MoveTo(0, 2);
            dc.LineTo(18, 2);
        }
        EXPECT_EQ(Row(2, 0, 18), c.expected) << c.name;
    }
    // The long dash is 18 on, 6 off.
    bitmap.Fill(kWhite);
    {
        plat::DC dc(bitmap);
        dc.SetBkMode(TRANSPARENT);
        dc.SelectObject(plat::Pen(PS_DASH, 1, kBlack));
        dc.MoveTo(0, 2);
        dc.LineTo(30, 2);
    }
    // Thirty pixels show a whole period of 18 on and 6 off, then the start of the next dash.
    EXPECT_EQ(Row(2, 0, 30), std::string(18, '#') + std::string(6, '.') + std::string(6, '#'));
    // Wide pens cannot be styled.
    EXPECT_EQ(wide.GetStyle(), PS_SOLID);
}

TEST_F(DCTest, OpaqueModeFillsDashGapsWithTheBackgroundColour)
{
    {
        plat::DC dc(bitmap);
        // The background mode stays at its default, opaque, so the dot gaps take the red
        // background; x 3 is the first gap pixel.
        dc.SetBkColor(kRed);
        dc.SelectObject(plat::Pen(PS_DOT, 1, kBlack));
        dc.MoveTo(0, 0);
        dc.LineTo(6, 0);
    }
    EXPECT_EQ(bitmap.GetPixel(0, 0), kBlack);
    EXPECT_EQ(bitmap.GetPixel(3, 0), kRed);
}

TEST_F(DCTest, HatchBrushRepeatsEveryEightPixelsAlignedToTheBitmap)
{
    {
        plat::DC dc(bitmap);
        dc.SetBkMode(TRANSPARENT);
        // Origin 3 maps logical -3..13 to bitmap columns 0..15 and logical 13..29 to columns
        // 16..31.
        dc.SetViewportOrg(3, 0);
        dc.FillRect(RECT{-3, 0, 13, 16}, plat::Brush(HS_HORIZONTAL, kBlack));
        dc.FillRect(RECT{13, 0, 29, 16}, plat::Brush(HS_VERTICAL, kBlack));
    }
    // Horizontal: exactly two full rows over the 16 rows, 8 apart.
    int rows = 0, firstRow = -1;
    // Every row of the left half must be either fully inked or empty.
    for (int y = 0; y < 16; ++y)
        if (Row(y, 0, 16) == std::string(16, '#')) {
            ++rows;
            if (firstRow < 0)
                firstRow = y;
        } else {
            EXPECT_EQ(Row(y, 0, 16), std::string(16, '.')) << y;
        }
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(bitmap.GetPixel(0, firstRow + 8), kBlack);
    // Vertical, offset by the origin: columns 8 apart in bitmap coordinates.
    std::string row = Row(5, 16, 32);
    EXPECT_EQ(std::count(row.begin(), row.end(), '#'), 2) << row;
    // Positions are relative to column 16, a multiple of 8, so equal remainders hold in bitmap
    // columns too, whatever the origin.
    EXPECT_EQ(row.find('#') % 8, row.rfind('#') % 8);
}

TEST_F(DCTest, OpaqueHatchFillsItsGapsWithTheBackgroundColour)
{
    {
        plat::DC dc(bitmap);
        dc.SetBkColor(kRed);
        dc.FillRect(RECT{0, 0, 8, 8}, plat::Brush(HS_CROSS, kBlack));
    }
    int black = 0, red = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            black += bitmap.GetPixel(x, y) == kBlack;
            red += bitmap.GetPixel(x, y) == kRed;
        }
    // A cross hatch over 8 by 8 inks one full row and one full column sharing a pixel: 8 + 8 - 1 =
    // 15 black, the other 49 red.
    EXPECT_EQ(black, 15);
    EXPECT_EQ(red, 64 - 15);
}

TEST_F(DCTest, ClipRestrictsDrawingAndFollowsSaveAndRestore)
{
    {
        plat::DC dc(bitmap);
        RECT box;
        EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
        EXPECT_EQ(box, (RECT{0, 0, 32, 16}));
        const int saved = dc.SaveDC();
        // Intersecting with 4,4..8,8 and then excluding column 4 leaves x 5..7 and y 4..7, the 3 *
        // 4 pixels counted after the scope.
        EXPECT_EQ(dc.IntersectClipRect(RECT{4, 4, 8, 8}), SIMPLEREGION);
        EXPECT_EQ(dc.ExcludeClipRect(RECT{4, 4, 5, 8}), SIMPLEREGION);
        dc.FillSolidRect(RECT{0, 0, 32, 16}, kBlack);
        EXPECT_FALSE(dc.RectVisible(RECT{10, 10, 12, 12}));
        // RestoreDC brings back the full clip that SaveDC stored.
        EXPECT_TRUE(dc.RestoreDC(saved));
        dc.GetClipBox(&box);
        EXPECT_EQ(box, (RECT{0, 0, 32, 16}));
        // The origin moves what the clip box reports, not where it is.
        dc.IntersectClipRect(RECT{20, 0, 24, 4});
        dc.SetViewportOrg(10, 0);
        dc.GetClipBox(&box);
        // With origin 10 the same clip reads as logical 10..14: reported in logical units, unmoved
        // in the bitmap.
        EXPECT_EQ(box, (RECT{10, 0, 14, 4}));
        // Logical 0,0..1,1 is bitmap column 10, outside the clip, so the region becomes empty;
        // nothing is drawn afterwards, keeping the count at twelve.
        EXPECT_EQ(dc.IntersectClipRect(RECT{0, 0, 1, 1}), NULLREGION);
    }
    EXPECT_EQ(CountNonWhite(), 3 * 4);
    EXPECT_EQ(bitmap.GetPixel(4, 4), kWhite);
    EXPECT_EQ(bitmap.GetPixel(5, 4), kBlack);
    EXPECT_EQ(bitmap.GetPixel(7, 7), kBlack);
}

TEST_F(DCTest, TransparentBlitLeavesOutTheKeyColour)
{
    plat::Bitmap source(4, 1);
    source.Fill(RGB(0, 255, 0));
    source.SetPixel(1, 0, kRed);
    source.SetPixel(2, 0, kBlack);
    {
        plat::DC src(source);
        plat::DC dst(bitmap);
        // Green is the key, so pixels 0 and 3 keep the white destination; without a source DC the
        // call fails.
        EXPECT_TRUE(dst.TransparentBlt(0, 0, 4, 1, &src, 0, 0, 4, 1, RGB(0, 255, 0)));
        EXPECT_FALSE(dst.TransparentBlt(0, 0, 4, 1, nullptr, 0, 0, 4, 1, RGB(0, 255, 0)));
    }
    EXPECT_EQ(bitmap.GetPixel(0, 0), kWhite);
    EXPECT_EQ(bitmap.GetPixel(1, 0), kRed);
    EXPECT_EQ(bitmap.GetPixel(2, 0), kBlack);
    EXPECT_EQ(bitmap.GetPixel(3, 0), kWhite);
    // The key colour is left out of the blit, not out of the source.
    EXPECT_EQ(source.GetPixel(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(source.GetPixel(3, 0), RGB(0, 255, 0));
}

TEST_F(DCTest, BlitFromAnotherBitmapTakesThePartAtItsOffset)
{
    // Every pixel of the source its own colour, so that a wrong row or
    // column shows.
    plat::Bitmap source(5, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            source.SetPixel(x, y, RGB(10 * x, 10 * y, 200));
    {
        plat::DC src(source);
        plat::DC dst(bitmap);
        // With origin 1 in the source DC, logical x maps to bitmap x + 1, so logical 1,1 is pixel
        // 2,1 with colour 20,10,200.
        src.SetViewportOrg(1, 0);
        // Source (2, 1)..(3, 2) in the bitmap's own pixels, to (6, 5).
        EXPECT_TRUE(dst.BitBlt(6, 5, 2, 2, &src, 1, 1, SRCCOPY));
        // Partly outside the source: the part that exists is copied.
        EXPECT_TRUE(dst.BitBlt(20, 0, 3, 3, &src, 2, 2, SRCCOPY));
    }
    EXPECT_EQ(bitmap.GetPixel(6, 5), RGB(20, 10, 200));
    EXPECT_EQ(bitmap.GetPixel(7, 5), RGB(30, 10, 200));
    EXPECT_EQ(bitmap.GetPixel(6, 6), RGB(20, 20, 200));
    EXPECT_EQ(bitmap.GetPixel(7, 6), RGB(30, 20, 200));
    EXPECT_EQ(bitmap.GetPixel(8, 5), kWhite);
    EXPECT_EQ(bitmap.GetPixel(20, 0), RGB(30, 20, 200));
    EXPECT_EQ(bitmap.GetPixel(21, 1), RGB(40, 30, 200));
    EXPECT_EQ(bitmap.GetPixel(22, 0), kWhite);
    EXPECT_EQ(bitmap.GetPixel(20, 2), kWhite);
}

TEST_F(DCTest, RecreatingABitmapOfTheSameSizeStartsItAfresh)
{
    for (const bool alpha : {false, true}) {
        plat::Bitmap picture(6, 3, alpha);
        picture.Fill(kRed);
        picture.SetDevicePixelRatio(2.0);
        // Create with the same size resets the bitmap: pixels black, ratio 1.0 and the alpha flag
        // as given, whatever came before.
        ASSERT_TRUE(picture.Create(6, 3, alpha));
        EXPECT_EQ(picture.GetDevicePixelRatio(), 1.0);
        EXPECT_EQ(picture.HasAlpha(), alpha);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(picture.GetPixel(x, y), kBlack) << alpha << " " << x << "," << y;
        // Also while a context still paints into it.
        plat::DC dc(picture);
        dc.FillSolidRect(RECT{0, 0, 6, 3}, kRed);
        // This also holds while dc is still bound to the bitmap.
        ASSERT_TRUE(picture.Create(6, 3, alpha));
        EXPECT_EQ(picture.GetPixel(5, 2), kBlack);
    }
}

TEST_F(DCTest, BitBltRasterOperationsCombineChannelsAndStayOpaque)
{
    struct Case {
        DWORD rop;
        COLORREF expected;
    };
    const COLORREF dst = RGB(0xF0, 0x0F, 0x33);
    const COLORREF src = RGB(0x3C, 0xFF, 0x00);
    // Operations act per channel: for red, SRCAND gives F0 & 3C = 30, SRCINVERT gives F0 ^ 3C =
    // CC, and DSTINVERT gives ~F0 = 0F.
    const Case cases[] = {
        {SRCCOPY, src},
        {SRCAND, RGB(0x30, 0x0F, 0x00)},
        {SRCPAINT, RGB(0xFC, 0xFF, 0x33)},
        {SRCINVERT, RGB(0xCC, 0xF0, 0x33)},
        {NOTSRCCOPY, RGB(0xC3, 0x00, 0xFF)},
        {DSTINVERT, RGB(0x0F, 0xF0, 0xCC)},
        {BLACKNESS, kBlack},
        {WHITENESS, kWhite},
    };
    plat::Bitmap source(2, 2);
    source.Fill(src);
    for (const Case& c : cases) {
        bitmap.Fill(dst);
        {
            plat::DC from(source);
            plat::DC to(bitmap);
            EXPECT_TRUE(to.BitBlt(1, 1, 2, 2, &from, 0, 0, c.rop)) << std::hex << c.rop;
        }
        EXPECT_EQ(bitmap.GetPixel(1, 1), c.expected) << std::hex << c.rop;
        // The top byte of GetArgb is alpha, which every operation leaves at FF.
        EXPECT_EQ(bitmap.GetArgb(2, 2) >> 24, 0xFFu) << std::hex << c.rop;
        // Pixel 0,0 lies outside the target at 1,1..3,3 and keeps the destination colour.
        EXPECT_EQ(bitmap.GetPixel(0, 0), dst) << std::hex << c.rop;
    }
}

TEST_F(DCTest, BlitWithinOneBitmapReadsThePixelsAsTheyWere)
{
    bitmap.SetPixel(0, 0, kBlack);
    {
        plat::DC dc(bitmap);
        // Source and destination overlap in one row. Only the single black pixel moves to x 1, so
        // the copy reads pixels as they were before writing rather than smearing black along the
        // row.
        dc.BitBlt(1, 0, 4, 1, &dc, 0, 0, SRCCOPY);
    }
    EXPECT_EQ(Row(0, 0, 6), "##....");
}

TEST_F(DCTest, AlphaBlendMixesByTheConstantAlpha)
{
    plat::Bitmap source(1, 1);
    source.Fill(kBlack);
    {
        plat::DC from(source);
        plat::DC to(bitmap);
        // Constant alpha 128 of 255 leaves white weighted by 127 of 255, about 127 per channel;
        // the tolerance allows either rounding.
        to.AlphaBlend(0, 0, 1, 1, &from, 0, 0, 1, 1, 128);
    }
    const COLORREF mixed = bitmap.GetPixel(0, 0);
    EXPECT_NEAR(GetRValue(mixed), 127, 1);
    EXPECT_EQ(GetRValue(mixed), GetBValue(mixed));
}

TEST_F(DCTest, DrawTextMeasuresWrapsAndEllipsizes)
{
    plat::Bitmap canvas(200, 60);
    canvas.Fill(kWhite);
    plat::DC dc(canvas);
    const std::wstring text = L"alpha beta gamma delta";
    RECT line{10, 10, 10, 10};
    // DT_CALCRECT only measures: it widens the empty rectangle from its left edge and returns the
    // line height.
    const int height = dc.DrawText(text, &line, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(line.left, 10);
    EXPECT_EQ(line.Width(), dc.GetTextExtent(text).cx);
    EXPECT_EQ(line.Height(), height);
    EXPECT_GT(height, 5);

    RECT wrapped{0, 0, line.Width() / 2, 0};
    // Half the single-line width forces at least one break between words.
    dc.DrawText(text, &wrapped, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_GE(wrapped.Height(), 2 * height);
    EXPECT_LE(wrapped.Width(), line.Width() / 2);

    // An ellipsized line stays inside its rectangle.
    RECT narrow{0, 20, 40, 20 + height};
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(text, &narrow, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    bool inside = false, outside = false;
    for (int y = 20; y < 20 + height; ++y)
        for (int x = 0; x < 200; ++x)
            if (canvas.GetPixel(x, y) != kWhite)
                (x < 40 ? inside : outside) = true;
    EXPECT_TRUE(inside);
    EXPECT_FALSE(outside);

    // An ampersand marks the accelerator and takes no room, unless prefixes are off.
    auto width = [&](const wchar_t* s, UINT flags) {
        RECT r{0, 0, 0, 0};
        dc.DrawText(s, &r, DT_SINGLELINE | DT_CALCRECT | flags);
        return r.Width();
    };
    // Without DT_NOPREFIX the ampersand marks the next letter and takes no width, DT_HIDEPREFIX
    // drops it too, and with DT_NOPREFIX it is drawn.
    EXPECT_EQ(width(L"&File", 0), width(L"File", DT_NOPREFIX));
    EXPECT_EQ(width(L"&File", DT_HIDEPREFIX), width(L"File", DT_NOPREFIX));
    EXPECT_GT(width(L"&File", DT_NOPREFIX), width(L"File", DT_NOPREFIX));

    plat::TEXTMETRICW metrics;
    EXPECT_TRUE(dc.GetTextMetrics(&metrics));
    EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent);
    EXPECT_GT(metrics.tmAveCharWidth, 0);
}

TEST_F(DCTest, FontsFollowTheirDescription)
{
    plat::LOGFONTW description;
    // A negative height asks for a character height of 20; a positive one, further down, asks for
    // the cell height.
    description.lfHeight = -20;
    plat::Font big;
    ASSERT_TRUE(big.CreateFontIndirect(description));
    description.lfHeight = -10;
    plat::Font small;
    small.CreateFontIndirect(description);
    plat::DC dc(bitmap);
    dc.SelectObject(small);
    const SIZE smallExtent = dc.GetTextExtent(L"Mmmm");
    // SelectObject returns the font it replaces, here the small one.
    plat::Font previous = dc.SelectObject(big);
    EXPECT_EQ(previous.GetLogFont().lfHeight, -10);
    const SIZE bigExtent = dc.GetTextExtent(L"Mmmm");
    // Doubling the height must make the same text more than half again as wide and as tall.
    EXPECT_GT(bigExtent.cx, smallExtent.cx * 3 / 2);
    EXPECT_GT(bigExtent.cy, smallExtent.cy * 3 / 2);

    // A positive height is the cell height: ascent plus descent.
    description.lfHeight = 24;
    plat::Font cell;
    cell.CreateFontIndirect(description);
    dc.SelectObject(cell);
    plat::TEXTMETRICW metrics;
    dc.GetTextMetrics(&metrics);
    EXPECT_NEAR(metrics.tmHeight, 24, 1);
    description.lfHeight = -24;
    plat::Font character;
    character.CreateFontIndirect(description);
    dc.SelectObject(character);
    plat::TEXTMETRICW larger;
    dc.GetTextMetrics(&larger);
    // Minus 24 is the character height alone, so its cell comes out taller than the font asked for
    // by cell height 24.
    EXPECT_GT(larger.tmHeight, metrics.tmHeight);
}

TEST_F(DCTest, EscapementTurnsTextAndBitmapsScaleForHighDpi)
{
    plat::Bitmap canvas(60, 60);
    canvas.Fill(kWhite);
    plat::LOGFONTW description;
    description.lfHeight = -12;
    // Escapement is in tenths of a degree, so 900 turns the text 90 degrees.
    description.lfEscapement = 900;
    plat::Font rotated;
    rotated.CreateFontIndirect(description);
    {
        plat::DC dc(canvas);
        dc.SetBkMode(TRANSPARENT);
        dc.SelectObject(rotated);
        dc.TextOut(20, 55, L"WWWWW");
    }
    // Text turned by 90 degrees runs upwards from its point: tall, narrow ink.
    int minX = 60, maxX = -1, minY = 60, maxY = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (canvas.GetPixel(x, y) != kWhite) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    EXPECT_GT(maxY - minY, 2 * (maxX - minX));
    // The ink stays at or above y 55, the starting point.
    EXPECT_LE(maxY, 55);

    // A back buffer of twice the pixels takes logical coordinates.
    plat::Bitmap hiDpi(40, 40);
    // A 40 by 40 pixel bitmap at ratio 2 is 20 by 20 logical units, as the clip box shows.
    hiDpi.SetDevicePixelRatio(2.0);
    hiDpi.Fill(kWhite);
    {
        plat::DC dc(hiDpi);
        // Logical 5..9 covers pixels 10..19 in each direction.
        dc.FillSolidRect(RECT{5, 5, 10, 10}, kBlack);
        RECT box;
        dc.GetClipBox(&box);
        EXPECT_EQ(box, (RECT{0, 0, 20, 20}));
    }
    EXPECT_EQ(hiDpi.GetPixel(10, 10), kBlack);
    EXPECT_EQ(hiDpi.GetPixel(19, 19), kBlack);
    EXPECT_EQ(hiDpi.GetPixel(20, 20), kWhite);
    EXPECT_EQ(hiDpi.GetPixel(9, 9), kWhite);
}

TEST_F(DCTest, WorkerThreadsDrawTextOnTheirOwnBitmaps)
{
    // The worker makes its own DC on the fixture's bitmap; join comes before any pixel is read.
    std::thread worker([&] {
        plat::DC dc(bitmap);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(1, 0, L"Wk");
        dc.MoveTo(0, 15);
        dc.LineTo(32, 15);
    });
    worker.join();
    EXPECT_EQ(Row(15), std::string(32, '#'));
    // The 32 pixels of the line, plus more than ten pixels of text ink.
    EXPECT_GT(CountNonWhite(), 32 + 10);
}

TEST_F(DCTest, DrawingWithoutABitmapFailsQuietly)
{
    // A DC without a bitmap returns false from drawing calls and 0xFFFFFFFF from GetPixel.
    plat::DC dc;
    EXPECT_FALSE(dc.LineTo(3, 3));
    EXPECT_FALSE(dc.Rectangle(0, 0, 3, 3));
    EXPECT_EQ(dc.GetPixel(0, 0), 0xFFFFFFFFu);
    plat::Bitmap empty;
    // Zero width fails to create and leaves the bitmap empty, reading 0xFFFFFFFF.
    EXPECT_FALSE(empty.Create(0, 5));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetPixel(0, 0), 0xFFFFFFFFu);
}

} // namespace
