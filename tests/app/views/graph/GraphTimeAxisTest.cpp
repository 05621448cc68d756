/*
 * Tests the graph's time axis, with all times in nanoseconds. ChooseTimeTick turns a label spacing
 * into a major step and a minor count. PlanTimeAxis places major, minor and local-midnight ticks
 * over a TimeAxisRange. DrawTimeAxis paints the axis and returns its height. The planning tests
 * run under a fixture pinned to central European time, so local midnights around daylight-saving
 * changes are fixed. The drawing tests initialise the UI, paint onto a white bitmap and scan its
 * pixels for ink to see what was drawn.
 */
#include "../../../core/TimeZonePin.h"

#include "kelvora-app/views/graph/GraphTimeAxis.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include "TestPaths.h"

namespace {

constexpr std::int64_t kSecond = 1000000000;
constexpr std::int64_t kHour = 3600 * kSecond;

// Below a day, each case picks the first step strictly greater than the spacing: 4.99 gives 5, but
// 5 gives 10, and 10 jumps to 50. The minor count divides the step, as in 30 s with 3 minors of 10
// s. At one day a spacing just under it gets 24 h with 6 minors, exactly a day keeps 24 h with 1
// minor, and 51 h goes to 72 h.
TEST(GraphTimeTickTest, FirstStepAboveTheSpacing)
{
    struct Case {
        double spacing;
        std::int64_t step;
        int minor;
    };
    const Case cases[] = {
        {0.5, 5, 5},
        {4.99, 5, 5},
        {5, 10, 10},
        {10, 50, 5},
        {999999999, 1000000000, 10},
        {25e9, 30 * kSecond, 3},
        {2 * 3600e9, 3 * kHour, 3},
        {12 * 3600e9, 24 * kHour, 6},
        {86399.9e9, 24 * kHour, 6},
        {86400e9, 24 * kHour, 1},
        {(2 * 24 + 3) * 3600e9, 72 * kHour, 1},
    };
    for (const Case& c : cases) {
        const TimeTick tick = ChooseTimeTick(c.spacing);
        EXPECT_EQ(tick.Step, c.step) << c.spacing;
        EXPECT_EQ(tick.Minor, c.minor) << c.spacing;
    }
}

// Local times in central European time with its daylight-saving rule.
class GraphTimeAxisTest : public TimeZonePinned {
protected:
    // The range starts at x 20 and its scale spreads the whole span over the width. For example,
    // 700 px over 10 s gives 70 px per second.
    static TimeAxisRange Range(std::int64_t from, std::int64_t to, int width, TimeAxisAlignment alignment)
    {
        TimeAxisRange range;
        range.From = from;
        range.To = to;
        range.Left = 20;
        range.Width = width;
        range.PixelsPerNs = double(width) / double(to - from);
        range.Alignment = alignment;
        return range;
    }
    // Mirrors the plan's mapping, left + scale × (time − From), rounded to the nearest pixel, so
    // expected x values match exactly.
    static int XOf(const TimeAxisRange& range, std::int64_t time)
    {
        return int(std::lround(range.PixelsPerNs * double(time - range.From) + range.Left));
    }
};

TEST_F(GraphTimeAxisTest, MidnightMarksFallOnLocalMidnightAcrossDaylightSavingDays)
{
    struct Case {
        const char* name;
        std::int64_t from, to;
        std::vector<std::int64_t> midnights;
    };
    const Case cases[] = {
        // Saturday noon to Monday noon around the 25-hour day (clocks go back).
        {"end of summer time", 1792836000000000000, 1793012400000000000, {1792879200000000000, 1792969200000000000}},
        // The same around the 23-hour day (clocks go forward).
        {"start of summer time", 1774695600000000000, 1774864800000000000, {1774738800000000000, 1774821600000000000}},
    };
    // The midnight marks must fall on local midnights. NextLocalMidnight must step from the first
    // midnight to the second across a 23- or 25-hour day, rather than adding a fixed 24 h.
    for (const Case& c : cases) {
        const TimeAxisRange range = Range(c.from, c.to, 980, TimeAxisAlignment::LocalMidnight);
        const TimeAxisPlan plan = PlanTimeAxis(range);
        ASSERT_EQ(plan.MidnightX.size(), c.midnights.size()) << c.name;
        for (std::size_t i = 0; i < c.midnights.size(); ++i)
            EXPECT_EQ(plan.MidnightX[i], XOf(range, c.midnights[i])) << c.name << " midnight " << i;
        EXPECT_EQ(NextLocalMidnight(c.midnights[0]), c.midnights[1]) << c.name;
        EXPECT_TRUE(plan.SecondDay) << c.name;

        // 47 or 49 hours over 980 pixels at 50-pixel labels: 6-hour steps
        // counted from local midnight, so the first major is the noon start.
        EXPECT_EQ(plan.Tick.Step, 6 * kHour) << c.name;
        ASSERT_FALSE(plan.Majors.empty());
        EXPECT_EQ(plan.Majors.front().Time, c.from) << c.name;
        EXPECT_EQ(plan.Majors.front().X, 20);
        EXPECT_LT(plan.Majors.back().Time, c.to);
        EXPECT_EQ(plan.MinorX.size(), plan.Majors.size() * 6);
    }
}

// The range starts 2.5 s after the document start and spans 10 s over 700 px. With a 5-s step
// counted from the document start, the first major is the start itself, before the visible span,
// and the last major is start + 10 s, before To at start + 12.5 s. The Zero alignment counts the
// same step from time 0 instead, with no midnight marks either way.
TEST_F(GraphTimeAxisTest, TicksAlignToTheDocumentStartOrToZeroForRelativeTimes)
{
    const std::int64_t start = 1234567;
    TimeAxisRange range = Range(start + 2500000000, start + 12500000000, 700, TimeAxisAlignment::DocumentStart);
    range.DocumentStart = start;
    TimeAxisPlan plan = PlanTimeAxis(range);
    ASSERT_EQ(plan.Tick.Step, 5 * kSecond);
    ASSERT_EQ(plan.Majors.size(), 3u);
    EXPECT_EQ(plan.Majors[0].Time, start);
    EXPECT_EQ(plan.Majors[1].Time, start + 5 * kSecond);
    EXPECT_EQ(plan.Majors[2].Time, start + 10 * kSecond);
    EXPECT_EQ(plan.Majors[1].X, XOf(range, start + 5 * kSecond));
    EXPECT_EQ(plan.MinorX[4], plan.Majors[1].X) << "the last minor tick lies on the next major";
    EXPECT_TRUE(plan.MidnightX.empty());
    EXPECT_FALSE(plan.SecondDay);

    range.Alignment = TimeAxisAlignment::Zero;
    plan = PlanTimeAxis(range);
    EXPECT_EQ(plan.Majors[0].Time, 0);
    EXPECT_EQ(plan.Majors[1].Time, 5 * kSecond);
    EXPECT_TRUE(plan.MidnightX.empty());
}

// A width of zero, or a To that lies before From, yields no majors at all.
TEST_F(GraphTimeAxisTest, EmptyOrReversedRangesPlanNothing)
{
    EXPECT_TRUE(PlanTimeAxis(Range(100, 100 + kSecond, 0, TimeAxisAlignment::Zero)).Majors.empty());
    TimeAxisRange reversed = Range(100, 200, 500, TimeAxisAlignment::Zero);
    reversed.To = 50;
    EXPECT_TRUE(PlanTimeAxis(reversed).Majors.empty());
}

// Twelve hours over 1000 px put the local midnight 4 h in, at x 333. The mark is searched for in
// two columns and two rows of a band that starts height − 2 px above the bitmap's bottom. Called
// with a null rectangle, DrawTimeAxis returns the same height it returns when drawing into the
// rectangle. The picture is saved for inspection.
TEST_F(GraphTimeAxisTest, DrawnAxisHasTheMidnightMarkAndAnswersItsHeight)
{
    plat::InitUi();
    plat::Bitmap image(1000, 80);
    plat::DC dc(image);
    dc.FillSolidRect(RECT{0, 0, 1000, 80}, RGB(255, 255, 255));
    TimeAxisContext context;
    // Friday 2026-10-23 20:00 to Saturday 08:00 local time.
    const std::int64_t from = 1792836000000000000 - 16 * kHour;
    const std::int64_t to = from + 12 * kHour;
    context.TimeScale = 1000.0 / double(to - from);
    context.FormatTime = [](std::int64_t t) { return std::to_wstring((t / kHour) % 24) + L"h"; };
    const int height = DrawTimeAxis(dc, nullptr, from, to, context);
    const RECT rect{0, 0, 1000, 80};
    EXPECT_EQ(DrawTimeAxis(dc, &rect, from, to, context), height);
    plat::TEXTMETRICW metrics;
    dc.GetTextMetrics(&metrics);
    EXPECT_GT(height, 8);

    const int midnightX = int(std::lround(context.TimeScale * double(4 * kHour)));
    const int bandY = 80 - height + 2;
    bool markFound = false;
    for (int x = midnightX; x < midnightX + 2; ++x)
        markFound = markFound || image.GetPixel(x, bandY) == RGB(0, 0, 0) || image.GetPixel(x, bandY + 1) == RGB(0, 0, 0);
    EXPECT_TRUE(markFound) << "midnight mark at x " << midnightX;
    image.SaveAsPng(kvtest::PicturePath("graph-time-axis.png"));
}

TEST_F(GraphTimeAxisTest, TheFirstLabelReachesLeftOfTheAxisAsFarAsItMay)
{
    // The rectangle leaves 200 px to its left, and the 6-hour span gives 800 px, so the whole hour
    // at From sits exactly on x 200.
    plat::InitUi();
    // A whole hour at the axis's left end; its label is centred on that end.
    const std::int64_t from = 1792836000000000000;
    const std::int64_t to = from + 6 * kHour;
    const RECT rect{200, 0, 1000, 80};
    TimeAxisContext context;
    context.TimeScale = 800.0 / double(to - from);
    context.FormatTime = [](std::int64_t) { return std::wstring(L"08:00:00.000"); };
    const auto inkLeftOfAxis = [&](int room) {
        plat::Bitmap image(1000, 80);
        plat::DC dc(image);
        dc.FillSolidRect(RECT{0, 0, 1000, 80}, RGB(255, 255, 255));
        context.LabelRoomLeft = room;
        DrawTimeAxis(dc, &rect, from, to, context);
        int ink = 0;
        int leftmost = 1000;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 1000; ++x)
                if (image.GetPixel(x, y) != RGB(255, 255, 255)) {
                    leftmost = std::min(leftmost, x);
                    ink += x < rect.left ? 1 : 0;
                }
        return std::pair{ink, leftmost};
    };
    // LabelRoomLeft of 0 keeps all ink right of x 200. With 100 px of room, the first label's left
    // half is drawn there, but no further left than x 100.
    EXPECT_EQ(inkLeftOfAxis(0).first, 0) << "without room the axis keeps to its rectangle";
    const auto [ink, leftmost] = inkLeftOfAxis(100);
    EXPECT_GT(ink, 10) << "the first label's left half";
    EXPECT_GE(leftmost, rect.left - 100);
    // Ticks left of the axis are not drawn, nor are their labels.
    const auto shifted = [&] {
        plat::Bitmap image(1000, 80);
        plat::DC dc(image);
        dc.FillSolidRect(RECT{0, 0, 1000, 80}, RGB(255, 255, 255));
        context.LabelRoomLeft = 100;
        // One minute after the hour: the hour's tick lies left of the axis.
        DrawTimeAxis(dc, &rect, from + kHour / 60, to, context);
        int ink = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < rect.left; ++x)
                ink += image.GetPixel(x, y) != RGB(255, 255, 255) ? 1 : 0;
        return ink;
    }();
    EXPECT_EQ(shifted, 0);
}

// The axis ends wherever its rectangle does, often in the middle of a label:
// that label is left out rather than cut, and the ones before stay.
TEST_F(GraphTimeAxisTest, ALabelThatWouldBeCutAtTheRightEndIsLeftOut)
{
    plat::InitUi();
    TimeAxisContext context;
    // Zero alignment at 10 px per second, with labels formatted as minutes and seconds, gives
    // evenly spaced labels whose columns can be found by scanning.
    context.Alignment = TimeAxisAlignment::Zero;
    context.TimeScale = 10.0 / double(kSecond);
    context.FormatTime = [](std::int64_t t) {
        const std::int64_t s = t / kSecond;
        wchar_t text[16];
        std::swprintf(text, std::size(text), L"00:%02lld:%02lld", static_cast<long long>(s / 60 % 60),
                      static_cast<long long>(s % 60));
        return std::wstring(text);
    };
    // The label line's columns with ink, for an axis of the given width.
    const auto labelInk = [&](int width) {
        plat::Bitmap image(1600, 80);
        plat::DC dc(image);
        dc.FillSolidRect(RECT{0, 0, 1600, 80}, RGB(255, 255, 255));
        const RECT rect{0, 0, width, 80};
        // The label line is taken as the bottom (height − 8) / 2 rows of the returned height.
        // Every column with ink in those rows is marked.
        const int textHeight = (DrawTimeAxis(dc, &rect, 0, std::int64_t(width / context.TimeScale), context) - 8) / 2;
        std::vector<bool> ink(1600, false);
        for (int x = 0; x < 1600; ++x)
            for (int y = 80 - textHeight; y < 80; ++y)
                ink[std::size_t(x)] = ink[std::size_t(x)] || image.GetPixel(x, y) != RGB(255, 255, 255);
        return ink;
    };
    // The labels of a wide axis, as runs of ink with gaps of 8 px or more.
    const std::vector<bool> wide = labelInk(1400);
    std::vector<std::pair<int, int>> labels;
    for (int x = 0; x < 1400; ++x) {
        if (!wide[std::size_t(x)])
            continue;
        if (labels.empty() || x - labels.back().second > 8)
            labels.push_back({x, x});
        labels.back().second = x;
    }
    // At least four labels are needed, so that a third label exists to cut and two whole labels
    // precede it.
    ASSERT_GE(labels.size(), 4u);
    // The same axis ending three quarters into its third label, past its tick.
    const auto [start, end] = labels[2];
    // The width ends three quarters of the way through label 2. For a label spanning x 400 to 460,
    // the width is 445: columns 400 to 444 must then have no ink, while labels 0 and 1 must still
    // show ink.
    const int width = end - (end - start) / 4;
    const std::vector<bool> narrow = labelInk(width);
    EXPECT_EQ(std::count(narrow.begin() + start, narrow.begin() + width, true), 0) << "a cut label";
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_GT(std::count(narrow.begin() + labels[i].first, narrow.begin() + labels[i].second + 1, true), 0)
            << "label " << i << " is whole and stays";
}

} // namespace
