/*
 * Tests for plat::Graphics on a 20x20 white bitmap. They cover pixel offset modes, dash patterns,
 * arrow caps, hatches, linear gradients, path bounds and error status, and image opacity and
 * alpha. They also cover drawing through a DC's origin and clip, and a composite picture
 * round-tripped through PNG. Each Graphics object is created in its own block, and pixels are
 * checked only once that block has ended.
 */
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/Graphics.h"
#include "platform/MessageLoop.h"

#include <gtest/gtest.h>
#include "TestPaths.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
const plat::Color kOpaqueBlack = plat::Color::FromCOLORREF(kBlack);

class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::InitUi();
        bitmap.Create(20, 20);
        bitmap.Fill(kWhite);
    }
    plat::Bitmap bitmap;
};

TEST_F(GraphicsTest, PixelOffsetModeDecidesWherePixelCentresLie)
{
    // With centres on integer coordinates a line at y = 5 covers row 5 alone;
    // with the half-pixel offset it straddles rows 4 and 5.
    {
        plat::Graphics g(bitmap);
        g.SetSmoothingMode(plat::SmoothingMode::AntiAlias);
        // This line uses the default offset mode, so at y = 5 it fills row 5 exactly, as the
        // checks below show.
        g.DrawLine(plat::GraphicsPen(kOpaqueBlack), 2, 5, 18, 5);
        // Switching the mode between draws affects only the second line. Rows 11 and 12 each get
        // about half coverage, near 128 on the red channel.
        g.SetPixelOffsetMode(plat::PixelOffsetMode::HighQuality);
        g.DrawLine(plat::GraphicsPen(kOpaqueBlack), 2, 12, 18, 12);
    }
    EXPECT_EQ(bitmap.GetPixel(10, 5), kBlack);
    EXPECT_EQ(bitmap.GetPixel(10, 4), kWhite);
    EXPECT_EQ(bitmap.GetPixel(10, 6), kWhite);
    const COLORREF upper = bitmap.GetPixel(10, 11), lower = bitmap.GetPixel(10, 12);
    EXPECT_NEAR(GetRValue(upper), 128, 4);
    EXPECT_NEAR(GetRValue(lower), 128, 4);
}

TEST_F(GraphicsTest, DashStylesArrowCapsAndHatchesDrawTheirPatterns)
{
    // Turns a row into text, '.' for white and '#' for anything else, so a dash pattern compares
    // as one string. For Dash, "###.###.###." is three on and one off, repeated over 12 pixels.
    auto row = [&](int y, int from, int to) {
        std::string text;
        for (int x = from; x < to; ++x)
            text += bitmap.GetPixel(x, y) == kWhite ? '.' : '#';
        return text;
    };
    struct Case {
        plat::DashStyle style;
        const char* expected;
    };
    const Case cases[] = {
        {plat::DashStyle::Dash, "###.###.###."},
        {plat::DashStyle::Dot, "#.#.#.#.#.#."},
        {plat::DashStyle::DashDot, "###.#.###.#."},
    };
    for (const Case& c : cases) {
        bitmap.Fill(kWhite);
        {
            plat::Graphics g(bitmap);
            plat::GraphicsPen pen(kOpaqueBlack);
            pen.SetDashStyle(c.style);
            g.DrawLine(pen, 0, 3, 12, 3);
        }
        // The style is printed as an int to name the failing case.
        EXPECT_EQ(row(3, 0, 12), c.expected) << int(c.style);
    }

    // An arrow head widens the line's end only.
    bitmap.Fill(kWhite);
    {
        plat::Graphics g(bitmap);
        plat::GraphicsPen pen(kOpaqueBlack, 1.0f);
        pen.SetEndCap(plat::LineCap::ArrowAnchor);
        g.DrawLine(pen, 1, 10, 18, 10);
    }
    // Pixels above and below the line near its end at x = 18 are inked by the arrow head. (5,9)
    // near the start stays white.
    EXPECT_NE(bitmap.GetPixel(15, 9), kWhite);
    EXPECT_NE(bitmap.GetPixel(14, 11), kWhite);
    EXPECT_EQ(bitmap.GetPixel(5, 9), kWhite);

    // A hatch paints its lines in the fore- and its gaps in the background colour.
    bitmap.Fill(kWhite);
    {
        plat::Graphics g(bitmap);
        // A horizontal hatch on an 8x8 area gives column 3 one black hatch line and seven red gap
        // pixels.
        g.FillRectangle(plat::GraphicsBrush::Hatch(HS_HORIZONTAL, kOpaqueBlack, plat::Color::FromCOLORREF(RGB(255, 0, 0))),
                        plat::RectF{0, 0, 8, 8});
    }
    int black = 0, red = 0;
    for (int y = 0; y < 8; ++y) {
        black += bitmap.GetPixel(3, y) == kBlack;
        red += bitmap.GetPixel(3, y) == RGB(255, 0, 0);
    }
    EXPECT_EQ(black, 1);
    EXPECT_EQ(red, 7);
}

TEST_F(GraphicsTest, LinearGradientRunsBetweenItsPoints)
{
    {
        plat::Graphics g(bitmap);
        // With pixel centres at half coordinates, row r samples the gradient at r + 0.5. Row 10
        // gives 10.5 / 20 × 255 ≈ 134, row 0 about 6, and row 19 about 249, matching the bounds
        // below.
        g.SetPixelOffsetMode(plat::PixelOffsetMode::HighQuality);
        auto brush = plat::GraphicsBrush::LinearGradient({0, 0}, {0, 20}, plat::Color::FromCOLORREF(kBlack),
                                                         plat::Color::FromCOLORREF(kWhite));
        g.FillRectangle(brush, plat::RectF{0, 0, 20, 20});
    }
    EXPECT_LT(GetRValue(bitmap.GetPixel(5, 0)), 16);
    EXPECT_GT(GetRValue(bitmap.GetPixel(5, 19)), 239);
    EXPECT_NEAR(GetRValue(bitmap.GetPixel(5, 10)), 134, 10);
    EXPECT_LT(GetRValue(bitmap.GetPixel(5, 8)), GetRValue(bitmap.GetPixel(5, 12)));
}

TEST_F(GraphicsTest, PathArcsFollowTheirBoxesAndBadArcsAreRecorded)
{
    plat::GraphicsPath path;
    // The first arc has centre (12,2) and radius 2, running from the top (12,0) to the right
    // (14,2). The second has centre (11,17) and radius 3, running from (14,17) to its bottom
    // (11,20).
    path.AddArc(10, 0, 4, 4, 270, 90);
    path.AddArc(8, 14, 6, 6, 0, 90);
    path.CloseFigure();
    // The bounds are therefore x 11 to 14 and y 0 to 20. The first arc never reaches left of x =
    // 12.
    const plat::RectF bounds = path.GetBounds();
    EXPECT_NEAR(bounds.X, 11.0f, 0.01f); // the bottom point of the second arc
    EXPECT_NEAR(bounds.Y, 0.0f, 0.01f);
    EXPECT_NEAR(bounds.GetRight(), 14.0f, 0.01f);
    EXPECT_NEAR(bounds.GetBottom(), 20.0f, 0.01f);
    EXPECT_TRUE(path.GetLastStatusOk());
    // A zero-width box sets a failure status, and GetLastStatusOk reports the most recent call
    // only.
    path.AddArc(0, 0, 0, 4, 0, 90);
    EXPECT_FALSE(path.GetLastStatusOk());
}

TEST_F(GraphicsTest, DrawImageAppliesOpacityAndKeepsAlpha)
{
    // The true argument gives the bitmap an alpha channel. The image is cleared to opaque black.
    plat::Bitmap image(2, 2, true);
    {
        plat::Graphics g(image);
        g.Clear(plat::Color::FromCOLORREF(kBlack));
    }
    image.SetPixel(1, 1, kBlack);
    {
        plat::Graphics g(bitmap);
        // Black at opacity 0.5 over white gives about 127 on each channel. The second draw, at
        // full opacity, gives pure black at (4,4).
        g.DrawImage(image, plat::RectF{0, 0, 2, 2}, plat::RectF{0, 0, 2, 2}, 0.5f);
        g.DrawImage(image, 4, 4);
    }
    EXPECT_NEAR(GetRValue(bitmap.GetPixel(0, 0)), 127, 2);
    EXPECT_EQ(bitmap.GetPixel(4, 4), kBlack);
    // A transparent image changes nothing.
    plat::Bitmap clear(2, 2, true);
    EXPECT_TRUE(clear.HasAlpha());
    {
        plat::Graphics g(bitmap);
        g.DrawImage(clear, 10, 10);
    }
    EXPECT_EQ(bitmap.GetPixel(10, 10), kWhite);
}

TEST_F(GraphicsTest, GraphicsOnAContextUsesItsOriginAndClip)
{
    plat::DC dc(bitmap);
    // Logical (0,0)–(4,4) maps to device pixels 5 to 8 in each axis. The oversized fill is cut
    // down to exactly that square, which is why the clip width is 4.
    dc.SetViewportOrg(5, 5);
    dc.IntersectClipRect(RECT{0, 0, 4, 4});
    {
        plat::Graphics g(dc);
        g.SetPixelOffsetMode(plat::PixelOffsetMode::HighQuality);
        g.FillRectangle(plat::GraphicsBrush(kOpaqueBlack), plat::RectF{-5, -5, 30, 30});
        EXPECT_NEAR(g.GetClipBounds().Width, 4.0f, 0.01f);
    }
    // The context draws on afterwards with its own state.
    dc.FillSolidRect(RECT{-5, -5, 0, 0}, RGB(255, 0, 0));
    EXPECT_EQ(bitmap.GetPixel(5, 5), kBlack);
    EXPECT_EQ(bitmap.GetPixel(8, 8), kBlack);
    EXPECT_EQ(bitmap.GetPixel(9, 9), kWhite);
    EXPECT_EQ(bitmap.GetPixel(4, 4), kWhite);
    EXPECT_EQ(bitmap.GetPixel(0, 0), kWhite);
}

TEST_F(GraphicsTest, ComposedPictureIsSavedAsPng)
{
    // DC drawing and a Graphics path are mixed on one canvas, then saved to the path from
    // kvtest::PicturePath.
    plat::Bitmap canvas(160, 90);
    canvas.Fill(RGB(250, 250, 250));
    {
        plat::DC dc(canvas);
        dc.SelectObject(plat::Pen(PS_DASHDOT, 1, RGB(0, 0, 200)));
        dc.MoveTo(5, 5);
        dc.LineTo(155, 5);
        dc.FillRect(RECT{5, 10, 45, 40}, plat::Brush(HS_DIAGCROSS, RGB(200, 0, 0)));
        dc.SelectObject(plat::Pen(PS_SOLID, 1, RGB(0, 0, 0)));
        dc.SelectObject(plat::Brush(RGB(255, 200, 0)));
        dc.Ellipse(50, 42, 70, 56);
        dc.RoundRect(75, 42, 100, 56, 8, 8);
        dc.SetBkMode(TRANSPARENT);
        RECT text{50, 10, 155, 40};
        dc.DrawText(L"Kelvora plat::DC text that is far too long", &text, DT_SINGLELINE | DT_END_ELLIPSIS | DT_VCENTER);
        plat::Graphics g(dc);
        g.SetSmoothingMode(plat::SmoothingMode::AntiAlias);
        plat::GraphicsPath path;
        // The four arcs make the corners of a rounded rectangle, and CloseFigure joins the last
        // back to the first. The same path is filled with a gradient and then outlined.
        path.AddArc(10, 60, 8, 8, 180, 90);
        path.AddArc(140, 60, 8, 8, 270, 90);
        path.AddArc(140, 75, 10, 10, 0, 90);
        path.AddArc(10, 75, 10, 10, 90, 90);
        path.CloseFigure();
        g.FillPath(plat::GraphicsBrush::LinearGradient({0, 60}, {0, 85}, plat::Color::FromCOLORREF(RGB(255, 255, 255)),
                                                       plat::Color::FromCOLORREF(RGB(51, 153, 255))),
                   path);
        plat::GraphicsPen pen(plat::Color::FromCOLORREF(RGB(0, 80, 160)), 1.5f);
        g.DrawPath(pen, path);
    }
    const std::filesystem::path file = kvtest::PicturePath("platform_composed.png");
    ASSERT_TRUE(canvas.SaveAsPng(file));
    plat::Bitmap loaded;
    ASSERT_TRUE(loaded.LoadFromFile(file));
    // After the round trip, a pixel on the dash-dot line keeps its exact colour, and the size is
    // unchanged.
    EXPECT_EQ(loaded.GetPixel(20, 5), RGB(0, 0, 200));
    EXPECT_EQ(loaded.GetSize(), canvas.GetSize());
}

} // namespace
