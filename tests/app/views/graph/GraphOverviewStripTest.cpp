/*
 * Draws the overview strip into a 208 by 20 px bitmap prefilled with kPaper and reads pixels back.
 * DrawOverviewStrip returns the strip's height: 5 px in whole-document mode, where it draws
 * nothing, and 10 px otherwise. The range fill shows at its share of the document's span, the
 * visible window as hatched ink counted on row 13, and an extreme window position or a document
 * without span must neither overflow nor draw more than the background.
 */
#include "kelvora-app/views/graph/GraphOverviewStrip.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/SystemColors.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A colour unlike any system colour, so pixels the strip leaves untouched can be told apart from
// its background.
constexpr COLORREF kPaper = RGB(1, 2, 3);
constexpr std::int64_t kSecond = 1000000000;

class GraphOverviewStripTest : public ::testing::Test {
protected:
    void SetUp() override { dc.FillSolidRect(RECT{0, 0, 208, 20}, kPaper); }

    // Counts pixels of row y in the window text colour, the ink of the visible window's hatching.
    int InkInStripRow(int y) const
    {
        int ink = 0;
        for (int x = 0; x < 208; ++x)
            ink += image.GetPixel(x, y) == plat::GetSysColor(COLOR_WINDOWTEXT) ? 1 : 0;
        return ink;
    }

    plat::Bitmap image{208, 20};
    plat::DC dc{image};
    const RECT rect{0, 0, 208, 20};
};

TEST_F(GraphOverviewStripTest, WholeDocumentModeIsAGapAndOtherModesATenPixelStrip)
{
    OverviewStripState state;
    // A default state is in whole-document mode: a 5-px gap, with the paper left bare.
    EXPECT_EQ(DrawOverviewStrip(&dc, rect, state), 5);
    EXPECT_EQ(image.GetPixel(100, 15), kPaper);
    state.WholeDocument = false;
    // Outside whole-document mode the height is 10 px; a null context is passed and only the
    // height is read.
    EXPECT_EQ(DrawOverviewStrip(nullptr, rect, state), 10);
}

TEST_F(GraphOverviewStripTest, RangeAndVisibleWindowSitAtTheirShareOfTheDocument)
{
    OverviewStripState state;
    state.WholeDocument = false;
    state.DocumentStart = 100 * kSecond;
    state.DocumentEnd = 300 * kSecond;
    state.RangeStart = 200 * kSecond;
    state.RangeSpan = 50 * kSecond;
    state.VisibleStart = 210 * kSecond;
    state.VisibleSpan = 20 * kSecond;
    EXPECT_EQ(DrawOverviewStrip(&dc, rect, state), 10);
    // w = 200: the range from x 100, 58 wide; the window from 111 to 137.
    const COLORREF range = image.GetPixel(101, 11);
    EXPECT_NE(range, plat::GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(image.GetPixel(99, 11), plat::GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(image.GetPixel(157, 11), range);
    EXPECT_EQ(image.GetPixel(158, 11), plat::GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(InkInStripRow(13), 6) << "hatch every fourth pixel of the 26-pixel window";
    EXPECT_EQ(image.GetPixel(100, 19), kPaper) << "the bottom line stays free";
}

TEST_F(GraphOverviewStripTest, WindowFarBeyondTheDocumentLeavesTheStripWithoutOverflow)
{
    // A stored position from another trace can lie further from this
    // document's start than a 64-bit difference holds.
    OverviewStripState state;
    state.WholeDocument = false;
    // The document starts near INT64_MIN and the window near INT64_MAX, so their difference is
    // about 2^64 and does not fit a signed 64-bit value.
    state.DocumentStart = INT64_MIN + 10;
    state.DocumentEnd = state.DocumentStart + 200 * kSecond;
    state.RangeStart = state.DocumentStart;
    state.RangeSpan = 200 * kSecond;
    state.VisibleStart = INT64_MAX - 100;
    state.VisibleSpan = kSecond;
    EXPECT_EQ(DrawOverviewStrip(&dc, rect, state), 10);
    EXPECT_NE(image.GetPixel(101, 11), plat::GetSysColor(COLOR_WINDOW)) << "the range covers the strip";
    // The window is placed past the strip's right edge, so no hatching is drawn.
    EXPECT_EQ(InkInStripRow(13), 0) << "the window lies beyond the right edge";
}

TEST_F(GraphOverviewStripTest, DocumentWithoutSpanGetsOnlyTheBackground)
{
    // A zero span (end equal to start) and a negative one (end before start).
    for (std::int64_t end : {std::int64_t(100), std::int64_t(50)}) {
        OverviewStripState state;
        state.WholeDocument = false;
        state.DocumentStart = 100;
        state.DocumentEnd = end;
        state.RangeSpan = 3600 * kSecond;
        state.VisibleSpan = kSecond;
        EXPECT_EQ(DrawOverviewStrip(&dc, rect, state), 10);
        for (int x = 0; x < 208; ++x)
            ASSERT_EQ(image.GetPixel(x, 13), plat::GetSysColor(COLOR_WINDOW)) << x;
    }
}

} // namespace
