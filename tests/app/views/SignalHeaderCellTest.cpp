/*
 * Paints signal header cells and drop-down labels into a 400 × 100 bitmap and inspects pixels. The
 * tests cover clipping, two-line layout with tooltips, the time-offset arrow, the selection fill
 * and the unthemed focus frame. The suite starts the UI and acquires the shared header glyphs
 * once, and releases them after the last test. Before each test the bitmap is filled with one
 * fixed colour, so any pixel that differs from it shows that drawing happened.
 */
#include "ui/gfx/GraphEx.h"
#include "kelvora-app/views/CSignalHeaderGlyphs.h"
#include "kelvora-app/views/SignalHeaderCell.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/MessageLoop.h"
#include "platform/SystemColors.h"
#include "platform/SystemLibrary.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include "TestPaths.h"

namespace {

class SignalHeaderCellTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        plat::InitUi();
        CSignalHeaderGlyphs::Acquire();
    }
    static void TearDownTestSuite() { CSignalHeaderGlyphs::Release(); }

    void SetUp() override { dc.FillSolidRect(RECT{0, 0, 400, 100}, kPaper); }

    // Text height of the font two-line cells measure with.
    int BoldTextHeight()
    {
        plat::DC probe;
        if (const plat::Font* bold = GetBoldFont(); bold != nullptr && !bold->IsEmpty())
            probe.SelectObject(*bold);
        plat::TEXTMETRICW metrics;
        probe.GetTextMetrics(&metrics);
        return metrics.tmHeight;
    }
    bool Untouched() const
    {
        // Every pixel is scanned, so a single drawn pixel anywhere counts as a change.
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                if (image.GetPixel(x, y) != kPaper)
                    return false;
        return true;
    }
    bool Dark(int x, int y) const
    {
        const COLORREF c = image.GetPixel(x, y);
        // A channel sum below 300 counts as ink; white sums to 765.
        return GetRValue(c) + GetGValue(c) + GetBValue(c) < 300;
    }

    static constexpr COLORREF kPaper = RGB(1, 2, 3);
    plat::Bitmap image{400, 100};
    plat::DC dc{image};
};

TEST_F(SignalHeaderCellTest, CellsFarOutsideOrNarrowerThanTwoPixelsAreNotDrawn)
{
    SignalHeaderCell info;
    info.Primary = L"Speed";
    // Cells starting beyond x = 10000, cells ending before x = −10000, and a cell one pixel wide
    // must all leave the bitmap untouched. A cell two pixels wide is enough to draw.
    for (const RECT& cell : {RECT{10001, 0, 10100, 40}, RECT{-10200, 0, -10001, 40}, RECT{10, 0, 11, 40}}) {
        DrawSignalHeaderCell(dc, cell, info);
        EXPECT_TRUE(Untouched()) << cell.left;
    }
    DrawSignalHeaderCell(dc, RECT{10, 0, 12, 40}, info);
    EXPECT_FALSE(Untouched());
}

TEST_F(SignalHeaderCellTest, SecondLineAndTooltipDependOnTheCellHeight)
{
    const int tm = BoldTextHeight();
    SignalHeaderCell info;
    info.Primary = L"A";
    info.Secondary = L"a description far too long for the narrow cell it is drawn in";
    struct Case {
        int height;
        bool tooltip;
    };
    // A cut second line registers a tooltip only where two lines are shown.
    const Case cases[] = {{19, false}, {2 * tm + 1, false}, {2 * tm + 2, true}, {2 * tm + 10, true}};
    for (const Case& c : cases) {
        std::map<int, HeaderCellTooltip> tooltips;
        DrawSignalHeaderCell(dc, RECT{0, 0, 120, c.height}, info, &tooltips, 7);
        EXPECT_EQ(tooltips.count(7), c.tooltip ? 1u : 0u) << c.height;
        if (c.tooltip) {
            // The tooltip joins both texts with a newline and reaches down to the bottom of the
            // cell.
            EXPECT_EQ(tooltips[7].Text, info.Primary + L"\n" + info.Secondary);
            EXPECT_EQ(tooltips[7].Rect.bottom, c.height);
        }
    }

    info.Secondary = L"b";
    std::map<int, HeaderCellTooltip> tooltips;
    DrawSignalHeaderCell(dc, RECT{0, 0, 120, 2 * tm + 4}, info, &tooltips, 1);
    // A second line that fits needs no tooltip, so the map stays empty.
    EXPECT_TRUE(tooltips.empty()) << "both texts fit";
}

TEST_F(SignalHeaderCellTest, TimeOffsetGlyphPointsTheWayOfTheOffset)
{
    ASSERT_NE(CSignalHeaderGlyphs::OffsetLater(false), nullptr);
    ASSERT_NE(CSignalHeaderGlyphs::OffsetEarlier(false), nullptr);
    ASSERT_NE(CSignalHeaderGlyphs::Linked(), nullptr);
    const RECT cell{0, 0, 200, 41};
    // The glyph is 18 pixels wide and sits 5 pixels from the right edge, at x = 200 − 5 − 18 =
    // 177. It is 11 pixels high and centred vertically: (41 − 11) / 2 = 15.
    const int glyphX = cell.right - 5 - 18;
    const int glyphTop = (41 - 11) / 2;
    struct Case {
        std::int64_t offset;
        bool inkRight;
        bool inkLeft;
    };
    // Row 1 of the arrows: the head's top corner, right for later, left for earlier.
    const Case cases[] = {{5, true, false}, {-5, false, true}, {0, false, false}};
    for (const Case& c : cases) {
        SignalHeaderCell info;
        info.Primary = L"x";
        info.TimeOffset = c.offset;
        DrawSignalHeaderCell(dc, cell, info);
        // Only the column of the arrow head's top corner is inked: x + 11 for a positive offset, x
        // + 6 for a negative one, and neither for zero, where no arrow is expected.
        EXPECT_EQ(Dark(glyphX + 11, glyphTop + 1), c.inkRight) << c.offset;
        EXPECT_EQ(Dark(glyphX + 6, glyphTop + 1), c.inkLeft) << c.offset;
    }
    // The last painted image is saved as a picture under the test picture path.
    image.SaveAsPng(kvtest::PicturePath("signal-header-cell.png"));
}

TEST_F(SignalHeaderCellTest, SelectedCellUsesTheHighlightAndDropDownLabelFramesItsText)
{
    SignalHeaderCell info;
    info.Primary = L"Selected";
    info.Selected = true;
    info.WindowFocused = true;
    DrawSignalHeaderCell(dc, RECT{0, 0, 150, 40}, info);
    const COLORREF middle = image.GetPixel(140, 35);
    // Near the bottom right of a selected cell in a focused window, the blue channel must exceed
    // the red one.
    EXPECT_GT(GetBValue(middle), GetRValue(middle)) << "bluish highlight fill";

    DrawDropDownLabel(dc, RECT{200, 0, 380, 30}, L"Label");
    // The label frame is dark at its left edge, while its interior at x = 300 stays light.
    EXPECT_TRUE(Dark(200, 10)) << "frame";
    EXPECT_FALSE(Dark(300, 10)) << "window-coloured inside";
}

// Without visual styles the focused cell gets the dotted focus frame; its
// square corners are cut off so that they do not stick out of the rounded cell.
TEST_F(SignalHeaderCellTest, FocusFrameOfAnUnthemedCellKeepsToTheRoundedCorners)
{
    // Reinitialising without the DWM library leaves no visual theme active, so the classic focus
    // frame is drawn.
    GraphEx_Exit();
    plat::UnregisterSystemLibrary(L"dwmapi.dll");
    GraphEx_Init();
    const bool themed = IsThemeActiveWithDwm();
    const bool smooth = CanUseLayeredWindows();
    SignalHeaderCell info;
    info.Primary = L"Focused";
    info.Focused = true;
    info.WindowFocused = true;
    DrawSignalHeaderCell(dc, RECT{10, 10, 150, 50}, info);
    // The library is restored before the assertions. An assertion that fails returns from the
    // test, and it must not leave later tests without the library.
    GraphEx_Exit();
    plat::ResetSystemLibraries();
    ASSERT_FALSE(themed);
    ASSERT_TRUE(smooth);

    const COLORREF window = plat::GetSysColor(COLOR_WINDOW);
    // The focus dots are the window colour with each channel inverted.
    const COLORREF inverted = RGB(255 - GetRValue(window), 255 - GetGValue(window), 255 - GetBValue(window));
    EXPECT_EQ(image.GetPixel(14, 10), inverted) << "a dot of the focus frame on the top edge";
    EXPECT_EQ(image.GetPixel(15, 10), window) << "the frame between the dots";
    // Each corner pixel of the cell must be neither the window colour nor a dot, which shows the
    // square frame is cut back at the corners.
    for (const POINT corner : {POINT{10, 10}, POINT{149, 10}, POINT{149, 49}, POINT{10, 49}}) {
        const COLORREF pixel = image.GetPixel(corner.x, corner.y);
        EXPECT_NE(pixel, window) << corner.x << "," << corner.y;
        EXPECT_NE(pixel, inverted) << corner.x << "," << corner.y;
    }
}

} // namespace
