/*
 * Exercises the GraphEx drawing helpers on a 60×40 white bitmap that SetUp gives each test fresh,
 * checking results pixel by pixel. Each test starts from GraphEx_Init with the full set of system
 * libraries registered. WithoutLibrary rebinds GraphEx after unregistering one library, so a
 * helper's fallback can be checked. Paths are judged by filled coverage, gradients by sampled
 * channels, halftones by their checkerboard, and the flash helper by a window's paint count and a
 * pending quit message. The last test composes the helpers into one picture saved as a PNG.
 */
#include "ui/gfx/GraphEx.h"
#include "ui/gfx/GraphExDraw.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/Graphics.h"
#include "platform/MessageLoop.h"
#include "platform/SystemColors.h"
#include "platform/SystemLibrary.h"
#include "platform/Wnd.h"

#include <gtest/gtest.h>
#include "TestPaths.h"


namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

class GraphExDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::InitUi();
        // The reset comes before GraphEx_Init so that a library unregistered by an earlier test is
        // offered again when GraphEx binds.
        plat::ResetSystemLibraries();
        GraphEx_Init();
        bitmap.Create(60, 40);
        bitmap.Fill(kWhite);
    }
    void TearDown() override
    {
        // GraphEx is shut down before the reset, so the next test's GraphEx_Init sees the full
        // library set.
        GraphEx_Exit();
        plat::ResetSystemLibraries();
    }
    // Re-binds with a system that lacks the named library.
    static void WithoutLibrary(const wchar_t* name)
    {
        // Exit and Init bracket the unregistering so that the next binding is made without the
        // named library.
        GraphEx_Exit();
        plat::UnregisterSystemLibrary(name);
        GraphEx_Init();
    }
    // Counts pixels exactly equal to colour; on the 60×40 bitmap, Count(kWhite) == 2400 means
    // nothing was drawn.
    int Count(COLORREF colour) const
    {
        int count = 0;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                count += bitmap.GetPixel(x, y) == colour;
        return count;
    }
    plat::Bitmap bitmap;
};

TEST_F(GraphExDrawTest, ThemedHighlightGrowsTheRectangleAndLightensDarkColours)
{
    plat::DC dc(bitmap);
    RECT rect{10, 10, 30, 20};
    // The four margins grow the rectangle outward and the result is written back through rect:
    // left 10-1=9, top 10-2=8, right 30+3=33, bottom 20+4=24.
    ASSERT_TRUE(DrawThemedHighlight(dc, rect, 1, 2, 3, 4, RGB(0, 0, 128), 2));
    EXPECT_EQ(rect, (RECT{9, 8, 33, 24}));
    // Dark window text: the colour is lightened until its brightness reaches 200.
    ASSERT_LT(ColorBrightness(plat::GetSysColor(COLOR_WINDOWTEXT)), 128);
    const COLORREF fill = bitmap.GetPixel(20, 15);
    EXPECT_GE(ColorBrightness(fill), 200);
    // Corners 9,8 and 32,23 lie on the outline, which is the fill at 85 % luminance with
    // saturation unchanged; 33,24 is the first pixel outside because right and bottom are
    // exclusive.
    EXPECT_EQ(bitmap.GetPixel(9, 8), AdjustColorHLS(fill, 0.85, 1.0));
    EXPECT_EQ(bitmap.GetPixel(32, 23), AdjustColorHLS(fill, 0.85, 1.0));
    EXPECT_EQ(bitmap.GetPixel(33, 24), kWhite);

    // A colour too dark for a 5 % step to change it is used as it is.
    RECT dark{40, 10, 50, 20};
    // Zero margins leave the rectangle as given, so its centre shows the fill colour.
    DrawThemedHighlight(dc, dark, 0, 0, 0, 0, RGB(5, 5, 5), 0);
    EXPECT_EQ(bitmap.GetPixel(45, 15), RGB(5, 5, 5));
}

TEST_F(GraphExDrawTest, WithoutThemesHighlightAndExplorerThemeDoNothing)
{
    // Without dwmapi.dll the highlight returns false, leaves rect unchanged and draws nothing.
    WithoutLibrary(L"dwmapi.dll");
    plat::DC dc(bitmap);
    RECT rect{10, 10, 30, 20};
    EXPECT_FALSE(DrawThemedHighlight(dc, rect, 1, 1, 1, 1, RGB(0, 0, 255), 1));
    EXPECT_EQ(rect, (RECT{10, 10, 30, 20}));
    EXPECT_EQ(Count(kWhite), 60 * 40);
    plat::Wnd button;
    ASSERT_TRUE(button.Create(nullptr, 0, RECT{0, 0, 10, 10}, plat::WS_POPUP));
    EXPECT_FALSE(ApplyExplorerTheme(button));
    // Rebinding with every library registered again makes ApplyExplorerTheme succeed on the same
    // window, so its false result above came from the missing library.
    GraphEx_Exit();
    plat::ResetSystemLibraries();
    GraphEx_Init();
    EXPECT_TRUE(ApplyExplorerTheme(button));
}

TEST_F(GraphExDrawTest, RoundRectPathHasLargerBottomCornersWithoutTheNoOffsetSwitch)
{
    // Fills the path in black on white with antialiasing and sums each pixel's darkness, 255 minus
    // its red channel, so partly covered edge pixels count in proportion to their coverage.
    auto filled = [&](bool noOffset) {
        plat::Bitmap canvas(110, 30);
        canvas.Fill(kWhite);
        {
            plat::Graphics g(canvas);
            g.SetPixelOffsetMode(plat::PixelOffsetMode::HighQuality);
            g.SetSmoothingMode(plat::SmoothingMode::AntiAlias);
            g.FillPath(plat::GraphicsBrush(plat::Color::FromCOLORREF(0)), *CreateRoundRectPath(0, 0, 100, 20, 2, noOffset));
        }
        int count = 0;
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 0; x < canvas.Width(); ++x)
                count += 255 - GetRValue(canvas.GetPixel(x, y));
        return count;
    };
    auto path = CreateRoundRectPath(0, 0, 100, 20, 2, false);
    // The bounds span exactly the 100×20 box given, so the corner arcs stay inside it.
    const plat::RectF bounds = path->GetBounds();
    EXPECT_NEAR(bounds.Width, 100.0f, 0.01f);
    EXPECT_NEAR(bounds.Height, 20.0f, 0.01f);
    EXPECT_TRUE(path->GetLastStatusOk());
    // Bigger corner arcs cut more coverage off.
    EXPECT_LT(filled(false), filled(true));
    // A radius of 0 yields a path whose last status is not OK.
    EXPECT_FALSE(CreateRoundRectPath(0, 0, 100, 20, 0, false)->GetLastStatusOk());
}

TEST_F(GraphExDrawTest, GradientPolygonDrawsFillAndOpenOutlineOnRequest)
{
    const POINT shape[] = {{5, 5}, {5, 35}, {55, 35}, {55, 5}};
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    plat::DC dc(bitmap);
    // Only 2 of the 4 points are passed, and nothing is drawn.
    FillGradientPolygon(dc, shape, 2, red, blue, {0, 5}, {0, 35}, 0);
    EXPECT_EQ(Count(kWhite), 60 * 40);

    // kNoColor as the start colour skips the fill, while the last argument, 0, still outlines the
    // polyline.
    FillGradientPolygon(dc, shape, 4, kNoColor, blue, {0, 5}, {0, 35}, 0);
    EXPECT_EQ(bitmap.GetPixel(30, 20), kWhite); // no fill
    EXPECT_NE(bitmap.GetPixel(5, 20), kWhite);  // left edge drawn
    EXPECT_EQ(bitmap.GetPixel(30, 5), kWhite);  // last to first stays open

    bitmap.Fill(kWhite);
    // kNoColor as the outline draws only the gradient, from red at y=5 to blue at y=35; green
    // stays 0 because neither end colour has any.
    FillGradientPolygon(dc, shape, 4, red, blue, {0, 5}, {0, 35}, kNoColor);
    const COLORREF top = bitmap.GetPixel(30, 6), bottom = bitmap.GetPixel(30, 34);
    EXPECT_GT(GetRValue(top), 200);
    EXPECT_GT(GetBValue(bottom), 200);
    EXPECT_EQ(GetGValue(top), 0);
}

TEST_F(GraphExDrawTest, GradientFillRectNeedsItsFunction)
{
    plat::DC dc(bitmap);
    // With the last argument false the gradient runs down rows 0..10 (bottom 11 is exclusive):
    // pure red on row 0, pure blue on row 10, and row 5 halfway with 127 in red and blue.
    ASSERT_TRUE(GradientFillRect(dc, RECT{0, 0, 10, 11}, RGB(255, 0, 0), RGB(0, 0, 255), false));
    EXPECT_EQ(bitmap.GetPixel(5, 0), RGB(255, 0, 0));
    EXPECT_EQ(bitmap.GetPixel(5, 10), RGB(0, 0, 255));
    EXPECT_EQ(bitmap.GetPixel(5, 5), RGB(127, 0, 127));
    // With the last argument true it runs across columns instead, from black at x=20 to green at
    // x=30.
    ASSERT_TRUE(GradientFillRect(dc, RECT{20, 0, 31, 5}, 0, RGB(0, 200, 0), true));
    EXPECT_EQ(bitmap.GetPixel(20, 2), 0u);
    EXPECT_EQ(bitmap.GetPixel(30, 2), RGB(0, 200, 0));

    // Without msimg32.dll GradientFillRect returns false and leaves the bitmap untouched.
    WithoutLibrary(L"msimg32.dll");
    bitmap.Fill(kWhite);
    EXPECT_FALSE(GradientFillRect(dc, RECT{0, 0, 10, 10}, 0, 0, false));
    EXPECT_EQ(Count(kWhite), 60 * 40);
}

TEST_F(GraphExDrawTest, HalftoneBackgroundByDeviceAndSwitch)
{
    {
        // A printing DC gets a flat light grey instead of a pattern; the inner scope ends this DC
        // before the screen DC below is made.
        plat::DC printer(bitmap);
        printer.SetPrinting(true);
        FillHalftoneBackground(printer, RECT{0, 0, 10, 10}, true);
    }
    EXPECT_EQ(bitmap.GetPixel(5, 5), RGB(224, 224, 224));

    plat::DC dc(bitmap);
    FillHalftoneBackground(dc, RECT{20, 0, 30, 10}, true);
    // On screen two colours alternate in a checkerboard: a where x+y is even, starting with the
    // button highlight colour at the top left, and b where it is odd.
    const COLORREF a = bitmap.GetPixel(20, 0), b = bitmap.GetPixel(21, 0);
    EXPECT_NE(a, b);
    for (int y = 0; y < 10; ++y)
        for (int x = 20; x < 30; ++x)
            EXPECT_EQ(bitmap.GetPixel(x, y), (x + y) % 2 == 0 ? a : b) << x << "," << y;
    EXPECT_EQ(a, plat::GetSysColor(COLOR_BTNHIGHLIGHT));
    // The right edge is exclusive, so column 30 stays white.
    EXPECT_EQ(bitmap.GetPixel(30, 0), kWhite);

    // With the switch false the area is one flat colour, the per-channel mean of a and b, with
    // each channel halved and masked so no bit carries into its neighbour before the halves are
    // added.
    FillHalftoneBackground(dc, RECT{40, 0, 50, 10}, false);
    const COLORREF mean = bitmap.GetPixel(45, 5);
    EXPECT_EQ(bitmap.GetPixel(46, 5), mean);
    EXPECT_EQ(mean, ((a >> 1) & 0x7F7F7F) + ((b >> 1) & 0x7F7F7F));
}

TEST_F(GraphExDrawTest, SunkenEdgeIsFlatWhenThemedAndMissingBitmapsAreReported)
{
    plat::DC dc(bitmap);
    // The themed sunken edge is a flat one-pixel frame in the button shadow colour, with the
    // inside left untouched.
    DrawSunkenEdge(dc, RECT{0, 0, 10, 10});
    const COLORREF shadow = plat::GetSysColor(COLOR_BTNSHADOW);
    EXPECT_EQ(bitmap.GetPixel(0, 0), shadow);
    EXPECT_EQ(bitmap.GetPixel(9, 9), shadow);
    EXPECT_EQ(bitmap.GetPixel(5, 5), kWhite);
    // A resource id with no bitmap behind it makes DrawBitmapResource return false.
    EXPECT_FALSE(DrawBitmapResource(dc, 64999, 0, 0, SRCCOPY));
}

// Counts its paints and fills its client area with a fixed green, so a repaint can be detected and
// its result sampled.
class PaintedWnd : public plat::Wnd {
public:
    int paints = 0;

protected:
    void OnPaint(plat::DC& dc) override
    {
        ++paints;
        dc.FillSolidRect(RECT{0, 0, 40, 30}, RGB(0, 128, 0));
    }
};

TEST_F(GraphExDrawTest, FlashLeavesTheWindowAsItWasAndKeepsAPendingQuit)
{
    PaintedWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, 0, RECT{0, 0, 40, 30}));
    // With a quit posted first, the flash stops without painting and must leave the quit pending
    // with its code 3, which the message loop then returns.
    plat::PostQuitMessage(3);
    const int paintsBefore = wnd.paints;
    FlashWindowHighlight(wnd);
    EXPECT_EQ(wnd.paints, paintsBefore); // stopped before taking the window's picture
    int code = 0;
    ASSERT_TRUE(plat::IsQuitPending(&code));
    EXPECT_EQ(code, 3);
    EXPECT_EQ(plat::RunMessageLoop(), 3);

    // With no quit pending the flash runs, repainting at least once, and the client ends in its
    // own green again.
    const int paintsBeforeFlash = wnd.paints;
    FlashWindowHighlight(wnd);
    EXPECT_GT(wnd.paints, paintsBeforeFlash);
    plat::Bitmap after;
    ASSERT_TRUE(wnd.PrintClient(after));
    EXPECT_EQ(after.GetPixel(20, 15), RGB(0, 128, 0));
}

// Draws the helpers side by side on a window-coloured canvas and saves the result for viewing; the
// one pixel check is that the gradient round rect at 110,17 changed the background.
TEST_F(GraphExDrawTest, HelpersComposeIntoAPicture)
{
    plat::Bitmap canvas(220, 70);
    canvas.Fill(plat::GetSysColor(COLOR_WINDOW));
    {
        plat::DC dc(canvas);
        RECT highlight{8, 8, 70, 26};
        DrawThemedHighlight(dc, highlight, 1, 1, 1, 1, AdjustColorHLS(plat::GetSysColor(COLOR_HIGHLIGHT), 1.4, 0.9), 2);
        FillGradientRoundRect(dc, RECT{80, 8, 140, 26}, RGB(51, 153, 255), 2, 1, false);
        StrokeRoundRect(dc, RECT{150, 8, 210, 26}, RGB(0, 0, 0), 2, 1.0f, true, false);
        const POINT tab[] = {{9, 36}, {9, 59}, {11, 61}, {60, 61}, {62, 60}, {85, 36}};
        FillGradientPolygon(dc, tab, 6, RGB(255, 220, 120), BlendColor(plat::GetSysColor(COLOR_BTNFACE), RGB(255, 220, 120), 2),
                            {0, 36}, {0, 61}, plat::GetSysColor(COLOR_BTNSHADOW));
        GradientFillRect(dc, RECT{95, 36, 150, 62}, RGB(255, 255, 255), RGB(0, 90, 180), true);
        FillHalftoneBackground(dc, RECT{160, 36, 210, 62}, true);
        DrawSunkenEdge(dc, RECT{160, 36, 210, 62});
    }
    ASSERT_TRUE(canvas.SaveAsPng(kvtest::PicturePath("graphex_helpers.png")));
    EXPECT_NE(canvas.GetPixel(110, 17), plat::GetSysColor(COLOR_WINDOW));
}

} // namespace
