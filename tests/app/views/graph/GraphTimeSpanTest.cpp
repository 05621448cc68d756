/*
 * Checks how a span of time is labelled and drawn on the graph. FormatTimeSpanLabel turns a length
 * in nanoseconds into text. DrawTimeSpan paints into a bitmap-backed DC, which the draw fixture
 * clears to white before each test.
 */
#include "kelvora-app/views/graph/GraphTimeSpan.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/MessageLoop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include "TestPaths.h"

namespace {

// Up to 1e9 ns inclusive, the label is in milliseconds; above that it is in seconds, with at most
// two decimals rounded half up. For example, 1235000 ns is 1.235 ms and becomes 1.24 ms, and
// 1005000000 ns becomes 1.01 s while 1004999999 ns stays at 1 s.
TEST(GraphTimeSpanTest, LabelRoundsHalfUpToTenMicrosecondsOrTenMilliseconds)
{
    struct Case {
        std::int64_t length;
        const wchar_t* label;
    };
    const Case cases[] = {
        {1234567, L"1.23 ms"},   {1235000, L"1.24 ms"},  {999999999, L"1000 ms"}, {1000000000, L"1000 ms"},
        {1000000001, L"1 s"},    {1004999999, L"1 s"},   {1005000000, L"1.01 s"}, {0, L"0 ms"},
        {3600000000000, L"3600 s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTimeSpanLabel(c.length), c.label) << c.length;
}

class GraphTimeSpanDrawTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plat::InitUi(); }
    void SetUp() override { dc.FillSolidRect(RECT{0, 0, 300, 40}, RGB(255, 255, 255)); }

    // Counts the pixels in row y over [from, to) that are not pure white.
    int DarkPixelsInRow(int y, int from, int to) const
    {
        int count = 0;
        for (int x = from; x < to; ++x)
            count += image.GetPixel(x, y) == RGB(255, 255, 255) ? 0 : 1;
        return count;
    }

    // The image is declared before dc, so it already exists when dc is built on it.
    plat::Bitmap image{300, 40};
    plat::DC dc{image};
};

TEST_F(GraphTimeSpanDrawTest, NarrowSpanDrawsNothingAndAWideOneAnArrowAroundItsLabel)
{
    const RECT clip{0, 0, 300, 40};
    // A span one pixel wide must leave the whole of row 20 white.
    DrawTimeSpan(dc, RECT{50, 0, 51, 40}, clip, 1000, RGB(0, 0, 0), false, nullptr);
    EXPECT_EQ(DarkPixelsInRow(20, 0, 300), 0);

    // A dark colour gives a white label and line: draw on black to see them.
    dc.FillSolidRect(clip, RGB(0, 0, 0));
    DrawTimeSpan(dc, RECT{20, 0, 280, 40}, clip, 1500000, RGB(0, 0, 0), false, nullptr);
    int lit = 0;
    for (int x = 20; x < 60; ++x)
        lit += image.GetPixel(x, 20) == RGB(255, 255, 255) ? 1 : 0;
    // More than 20 of the first 40 pixels in row 20 must be lit.
    EXPECT_GT(lit, 20) << "line from the left end";
    image.SaveAsPng(kvtest::PicturePath("graph-time-span.png"));
}

} // namespace
