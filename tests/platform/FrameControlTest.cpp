/*
 * Tests that drawing through plat::DC produces the expected glyphs, frame controls and image
 * states, judged by counting pixels on a 40x40 canvas rather than by comparing whole images. Each
 * test draws inside a block that owns a DC, then reads pixels back through Ink, which counts
 * pixels near a colour, and InkRows, which finds the first and last rows holding that colour.
 * Colours come from plat::GetSysColor, so the checks follow the platform's scheme rather than
 * fixed values.
 */
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/MessageLoop.h"
#include "platform/SystemColors.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class FrameControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test starts from an initialised UI layer and an all-white canvas, so any ink it
        // counts is ink it drew itself.
        plat::InitUi();
        bitmap.Create(40, 40);
        bitmap.Fill(RGB(255, 255, 255));
    }
    // Pixels of row y between the columns that are at most a little lighter
    // than the colour (glyphs are drawn smoothed).
    int Ink(int y, int from, int to, COLORREF colour) const
    {
        int count = 0;
        for (int x = from; x < to; ++x) {
            const COLORREF c = bitmap.GetPixel(x, y);
            // Each channel must differ by less than 96, and the bool adds 0 or 1. For black, a
            // smoothed RGB(90,90,90) pixel counts and RGB(100,100,100) does not.
            count += std::abs(GetRValue(c) - GetRValue(colour)) < 96 && std::abs(GetGValue(c) - GetGValue(colour)) < 96 &&
                     std::abs(GetBValue(c) - GetBValue(colour)) < 96;
        }
        return count;
    }
    // First and last row that hold the colour, and their widths.
    void InkRows(COLORREF colour, int* top, int* bottom) const
    {
        *top = -1;
        *bottom = -1;
        // Every row is scanned across the full width. When no row has ink, top stays -1, which
        // callers check with ASSERT_GE before using it.
        for (int y = 0; y < bitmap.Height(); ++y)
            if (Ink(y, 0, bitmap.Width(), colour) > 0) {
                if (*top < 0)
                    *top = y;
                *bottom = y;
            }
    }
    plat::Bitmap bitmap;
};

TEST_F(FrameControlTest, SymbolFaceLettersBecomeWindowGlyphs)
{
    plat::LOGFONTW description;
    description.lfFaceName = L"Marlett";
    description.lfHeight = -24;
    plat::Font symbols;
    symbols.CreateFontIndirect(description);
    {
        // The DC lives only in this block, so the pixels are read after it has gone.
        plat::DC dc(bitmap);
        dc.SelectObject(symbols);
        dc.SetBkMode(TRANSPARENT);
        RECT box{0, 0, 40, 40};
        dc.DrawText(L"6", &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
    // "6" is the downward triangle: wide at its top, a point at its bottom.
    int top = 0, bottom = 0;
    InkRows(RGB(0, 0, 0), &top, &bottom);
    ASSERT_GE(top, 0);
    EXPECT_GT(bottom - top, 4);
    // Rows one inside the extremes avoid the faint smoothed edges. The widest row must hold more
    // than three times the ink of the row near the point.
    EXPECT_GT(Ink(top + 1, 0, 40, RGB(0, 0, 0)), 3 * Ink(bottom - 1, 0, 40, RGB(0, 0, 0)));
}

TEST_F(FrameControlTest, ScrollArrowsAndCheckBoxesShowTheirGlyphs)
{
    const COLORREF text = plat::GetSysColor(COLOR_BTNTEXT);
    {
        plat::DC dc(bitmap);
        RECT arrow{0, 0, 20, 20};
        EXPECT_TRUE(dc.DrawFrameControl(&arrow, DFC_SCROLL, DFCS_SCROLLUP));
    }
    int top = 0, bottom = 0;
    InkRows(text, &top, &bottom);
    // A top of at least 2 means the arrow sits inside a margin below the frame's upper edge.
    ASSERT_GE(top, 2);
    EXPECT_LT(Ink(top, 0, 20, text), Ink(bottom, 0, 20, text)); // pointing up
    // The corner pixel belongs to the control's light top-left edge, not to the glyph.
    EXPECT_EQ(bitmap.GetPixel(0, 0), plat::GetSysColor(COLOR_3DLIGHT));

    bitmap.Fill(RGB(255, 255, 255));
    {
        plat::DC dc(bitmap);
        RECT unchecked{0, 0, 16, 16}, checked{20, 0, 36, 16};
        dc.DrawFrameControl(&unchecked, DFC_BUTTON, DFCS_BUTTONCHECK);
        dc.DrawFrameControl(&checked, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    }
    int uncheckedInk = 0, checkedInk = 0;
    // Only the 10x10 interior of each 16x16 box is measured, 3 pixels in from each side, so the
    // border's own colours are never counted.
    for (int y = 3; y < 13; ++y) {
        uncheckedInk += Ink(y, 3, 13, text);
        checkedInk += Ink(y, 23, 33, text);
    }
    EXPECT_EQ(uncheckedInk, 0);
    EXPECT_GT(checkedInk, 5);
    // The unchecked box is filled with the window colour, not left white.
    EXPECT_EQ(bitmap.GetPixel(4, 4), plat::GetSysColor(COLOR_WINDOW));

    // The DC is not scoped here because no pixels are read after this point.
    plat::DC dc(bitmap);
    // A zero-width rectangle and a null pointer each make DrawFrameControl return false instead of
    // drawing.
    RECT none{0, 0, 0, 10};
    EXPECT_FALSE(dc.DrawFrameControl(&none, DFC_BUTTON, DFCS_BUTTONPUSH));
    EXPECT_FALSE(dc.DrawFrameControl(nullptr, DFC_BUTTON, DFCS_BUTTONPUSH));
}

// A radio button is a round well: its corners keep what was there, unlike a
// check box's square; a chosen one has a dot in the middle.
TEST_F(FrameControlTest, RadioButtonsAreRoundWellsWithADotWhenChosen)
{
    // Green paper makes untouched pixels tell apart from both white and the window colour.
    const COLORREF paper = RGB(0, 128, 0);
    bitmap.Fill(paper);
    {
        plat::DC dc(bitmap);
        RECT unchecked{0, 0, 13, 13}, checked{20, 0, 33, 13};
        EXPECT_TRUE(dc.DrawFrameControl(&unchecked, DFC_BUTTON, DFCS_BUTTONRADIO));
        EXPECT_TRUE(dc.DrawFrameControl(&checked, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED));
    }
    // For both buttons, all four corners of the 13x13 box must keep the paper, while the midpoints
    // of the top and left edges must have rim drawn over them.
    for (const int left : {0, 20}) {
        for (const POINT corner : {POINT{0, 0}, POINT{12, 0}, POINT{0, 12}, POINT{12, 12}})
            EXPECT_EQ(bitmap.GetPixel(left + corner.x, corner.y), paper) << left << ": " << corner.x << "," << corner.y;
        EXPECT_NE(bitmap.GetPixel(left + 6, 0), paper) << "the rim at the top";
        EXPECT_NE(bitmap.GetPixel(left, 6), paper) << "the rim at the left";
    }
    EXPECT_EQ(bitmap.GetPixel(6, 6), plat::GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(bitmap.GetPixel(4, 8), plat::GetSysColor(COLOR_WINDOW));
    // At (26,6), the centre of the chosen button, the dot is text-coloured.
    EXPECT_EQ(bitmap.GetPixel(26, 6), plat::GetSysColor(COLOR_BTNTEXT));
    // (24,9) is 2 left of and 3 below that centre, so it must still be well colour.
    EXPECT_EQ(bitmap.GetPixel(24, 9), plat::GetSysColor(COLOR_WINDOW)) << "a dot, not a filled well";
}

TEST_F(FrameControlTest, ImageStatesDrawSilhouettesWithoutTheBackground)
{
    plat::Bitmap image(4, 4);
    image.Fill(RGB(255, 255, 255));
    image.SetPixel(1, 1, RGB(200, 0, 0));
    image.SetPixel(2, 2, RGB(0, 0, 90));
    const COLORREF paper = RGB(0, 128, 0);
    bitmap.Fill(paper);
    {
        plat::DC dc(bitmap);
        plat::Brush blue(RGB(0, 0, 255));
        // In mono mode every non-white pixel takes the brush colour, and white pixels leave the
        // paper showing.
        dc.DrawState(0, 0, image, DSS_MONO, &blue);
        dc.DrawState(10, 0, image, DSS_DISABLED);
        dc.DrawState(20, 0, image, DSS_NORMAL);
    }
    EXPECT_EQ(bitmap.GetPixel(1, 1), RGB(0, 0, 255));
    EXPECT_EQ(bitmap.GetPixel(2, 2), RGB(0, 0, 255));
    EXPECT_EQ(bitmap.GetPixel(0, 0), paper);
    EXPECT_EQ(bitmap.GetPixel(2, 1), paper);
    // Embossed: shadow on the ink, highlight one pixel down and right of it.
    EXPECT_EQ(bitmap.GetPixel(11, 1), plat::GetSysColor(COLOR_BTNSHADOW));
    // The ink at (2,2) gets its highlight at (13,3), offset 10 for the image's position plus one
    // down and right.
    EXPECT_EQ(bitmap.GetPixel(13, 3), plat::GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(bitmap.GetPixel(10, 0), paper);
    // Normal: the image as it is, background included.
    EXPECT_EQ(bitmap.GetPixel(21, 1), RGB(200, 0, 0));
    EXPECT_EQ(bitmap.GetPixel(20, 0), RGB(255, 255, 255));
}

} // namespace
