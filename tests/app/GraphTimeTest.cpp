// The graph's position in time: x and time conversions, the scroll range
// and the time scroller, and the reactions to the document update hints.

#include "kelvora-app/CVisGraphLayout.h"
#include "kelvora-app/CVisGraphTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Times are in units of 1e-9 s, so one second is 1e9 of them.
constexpr std::int64_t Second = 1000000000LL;
constexpr std::int64_t Hour = 3600 * Second;

// Plot from x 210, 640 px wide.
class GraphTime : public ::testing::Test {
protected:
    // The plot starts after the name and axis columns, at 150 + 50 = 210. TakeRequests empties the
    // requests ResetView left pending, so every test starts with none.
    GraphTime()
    {
        layout.NameColumnWidth = 150;
        layout.AxisColumnWidth = 50;
        layout.PlotWidth = 640;
        time.SetDocumentRange(0, 10 * Second);
        time.ResetView();
        time.TakeRequests();
    }

    CVisGraphLayout layout;
    CVisGraphTime time{layout};
};

// The expected values fit x = 210 + (t − VisibleStart) × scale + 0.5, truncated towards zero and
// clamped to ±30000. For example, 100499 gives 310.999, which becomes 310, and 100600 gives 311.1,
// which becomes 311. Below zero, −215800 gives −5.8 + 0.5 = −5.3, which becomes −5. At the top,
// 29789000 gives 29999.5, which becomes 29999, and one more microsecond reaches the clamp.
TEST_F(GraphTime, XAtTimeRoundsTruncatesAndClamps)
{
    time.TimeScale = 1e-3; // one pixel per microsecond
    time.VisibleStart = Second;
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const struct {
        std::int64_t t;
        int x;
    } cases[] = {
        {Second, 210},
        {Second + 100000, 310},
        {Second + 100499, 310},
        {Second + 100600, 311},
        {Second - 1000, 209},
        // -5.3 truncates towards zero.
        {Second - 215800, -5},
        {Second + 29789000, 29999},
        {Second + 29790000, 30000},
        {Second + 1000 * Second, 30000},
        {Second - 1000 * Second, -30000},
        // Differences beyond 64 bits still land on the right side.
        {min, -30000},
        {max, 30000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(time.XAtTime(c.t), c.x) << c.t;

    // The difference between the start and max overflows 64 bits; the clamp must still come out on
    // the right side.
    time.VisibleStart = -Second;
    EXPECT_EQ(time.XAtTime(max), 30000);
    // Here min − VisibleStart overflows the other way.
    time.VisibleStart = max - 5;
    EXPECT_EQ(time.XAtTime(min), -30000);
}

// TimeAtX clamps x to the plot columns 210 to 849. So x 0 gives the visible start, and x 5000
// gives the start plus the whole-number part of 639 / scale. Taking every seventh column there and
// back returns the same column at each of the three scales.
TEST_F(GraphTime, TimeAtXClampsToThePlotAndInvertsXAtTime)
{
    for (double scale : {1e-6, CVisGraphTime::InitialTimeScale, 3.3e-4}) {
        SCOPED_TRACE(scale);
        time.TimeScale = scale;
        time.VisibleStart = 123456789;
        EXPECT_EQ(time.TimeAtX(0), 123456789);
        EXPECT_EQ(time.TimeAtX(210), 123456789);
        const std::int64_t right = 123456789 + static_cast<std::int64_t>(639 / scale);
        EXPECT_EQ(time.TimeAtX(850), right);
        EXPECT_EQ(time.TimeAtX(5000), right);
        for (int x = 210; x < 850; x += 7)
            EXPECT_EQ(time.XAtTime(time.TimeAtX(x)), x);
    }
}

// ResetView drops a fixed range mode and the scale, then spans the scroller over the document
// range 5 s to 50 s, with its position at the start. The initial scale is the double just above
// 2^-27.
TEST_F(GraphTime, ResetViewStartsWholeDocumentAtTheInitialScale)
{
    time.ScrollRangeMode = ScrollRange::OneMinute;
    time.TimeScale = 1e-3;
    time.SetDocumentRange(5 * Second, 50 * Second);
    time.ResetView();
    EXPECT_EQ(time.ScrollRangeMode, ScrollRange::WholeDocument);
    EXPECT_EQ(time.TimeScale, std::nextafter(std::ldexp(1.0, -27), 1.0));
    EXPECT_EQ(time.RangeStart, 5 * Second);
    EXPECT_EQ(time.TimeScroller.Minimum, 5 * Second);
    EXPECT_EQ(time.TimeScroller.Maximum, 50 * Second);
    EXPECT_EQ(time.TimeScroller.Position, 5 * Second);
    EXPECT_TRUE(time.TimeScroller.Enabled);
    EXPECT_EQ(time.TakeRequests(), RequestInvalidateAll);
}

// At 1e-6 the page is 640 / 1e-6 = 640,000,000 and a line is a fiftieth of a page plus one,
// 12,800,001. A scroll-tool update without the range flag requests only the overview strip. In
// each fixed mode the scroller spans exactly the mode's length, even when that is longer than the
// 10 s document, and the range buttons show.
TEST_F(GraphTime, ScrollToolFollowsScaleModeAndDocument)
{
    time.TimeScale = 1e-6; // 640 us visible
    time.UpdateScrollTool(false);
    EXPECT_EQ(time.TimeScroller.Page, 640000000);
    EXPECT_EQ(time.TimeScroller.Line, 640000000 / 50 + 1);
    EXPECT_TRUE(time.TimeScroller.RangeValid);
    EXPECT_EQ(time.TakeRequests(), RequestOverviewStrip);
    EXPECT_FALSE(time.AreRangeButtonsShown());

    const struct {
        ScrollRange mode;
        std::int64_t span;
        int backPage, forwardPage;
    } modes[] = {
        {ScrollRange::OneDay, 24 * Hour, 132, 137},
        {ScrollRange::OneHour, Hour, 202, 134},
        {ScrollRange::OneMinute, 60 * Second, 136, 135},
        {ScrollRange::OneSecond, Second, 136, 135},
    };
    for (const auto& m : modes) {
        time.ScrollRangeMode = m.mode;
        time.UpdateScrollTool(true);
        EXPECT_EQ(time.TimeScroller.Maximum - time.TimeScroller.Minimum, m.span);
        int back = 0;
        int forward = 0;
        time.GetRangeButtonBitmaps(&back, &forward);
        EXPECT_EQ(back, m.backPage);
        EXPECT_EQ(forward, m.forwardPage);
        EXPECT_TRUE(time.AreRangeButtonsShown());
    }

    // A document whose start equals its end leaves nothing to scroll, so the scroller is disabled.
    time.SetDocumentRange(Second, Second);
    time.UpdateScrollTool(true);
    EXPECT_FALSE(time.TimeScroller.Enabled);
}

// At 1e-8 the visible span is 640 / 1e-8 = 64 s, and half of it is 32 s. With false, the time is
// centred, so 10 min becomes a position of 10 min − 32 s. With true, the time becomes the left
// edge. The one-hour range moves only when the window would fall outside it.
TEST_F(GraphTime, SetVisibleStartCentresClampsAndMovesTheRange)
{
    time.SetDocumentRange(0, 2 * Hour);
    time.ScrollRangeMode = ScrollRange::OneHour;
    time.TimeScale = 1e-8;
    const std::int64_t visible = time.GetVisibleSpan();
    const std::int64_t half = static_cast<std::int64_t>(640 / 2e-8);
    time.UpdateScrollTool(true);

    time.SetVisibleStart(10 * 60 * Second, false);
    EXPECT_EQ(time.RangeStart, 0);
    EXPECT_EQ(time.GetTimePosition(), 10 * 60 * Second - half);

    // Beyond the end: the range moves so that the window ends inside the
    // document.
    time.SetVisibleStart(5 * Hour, false);
    EXPECT_EQ(time.RangeStart, Hour);
    EXPECT_EQ(time.GetTimePosition(), 2 * Hour - visible);

    // Before the range: the range moves back to the time.
    time.SetVisibleStart(30 * 60 * Second, true);
    EXPECT_EQ(time.RangeStart, 30 * 60 * Second);
    EXPECT_EQ(time.GetTimePosition(), 30 * 60 * Second);

    // Before the document: clamped to its start.
    time.SetVisibleStart(-Hour, true);
    EXPECT_EQ(time.RangeStart, 0);
    EXPECT_EQ(time.GetTimePosition(), 0);
}

// ScrollToTime moves the one-hour range to start at the time and keeps the position's 10 s offset
// into the range. A call that leaves the range where it is returns false and makes no request.
TEST_F(GraphTime, ScrollToTimeKeepsTheWindowInTheRange)
{
    time.SetDocumentRange(0, 3 * Hour);
    time.ScrollRangeMode = ScrollRange::OneHour;
    time.TimeScale = 1e-8;
    time.UpdateScrollTool(true);
    time.TimeScroller.SetPos(10 * Second);
    time.TakeRequests();

    EXPECT_FALSE(time.ScrollToTime(0));
    EXPECT_EQ(time.TakeRequests(), RequestNone);

    EXPECT_TRUE(time.ScrollToTime(Hour));
    EXPECT_EQ(time.RangeStart, Hour);
    EXPECT_EQ(time.GetTimePosition(), Hour + 10 * Second);
    EXPECT_EQ(time.TakeRequests(), RequestInvalidateAll);

    // Past the end: the range ends with the document.
    EXPECT_TRUE(time.ScrollToTime(10 * Hour));
    // The 3 h document ends at 3 h, so the range can start no later than 3 h − 1 h = 2 h.
    EXPECT_EQ(time.RangeStart, 2 * Hour);
    // A document shorter than the range keeps it at the start.
    time.SetDocumentRange(0, 10 * 60 * Second);
    EXPECT_TRUE(time.ScrollToTime(Hour));
    EXPECT_EQ(time.RangeStart, 0);
}

// In whole-document mode the range stays at 0 and the end position is 10 s − 640,000,000, one
// visible span before the end, with only an overview-strip request. In one-hour mode over 3 h, the
// range also moves to its last hour, starting at 2 h.
TEST_F(GraphTime, BeginAndEndOfDocument)
{
    time.TimeScale = 1e-6;
    time.ScrollToEnd();
    EXPECT_EQ(time.RangeStart, 0);
    EXPECT_EQ(time.GetTimePosition(), 10 * Second - 640000000);
    EXPECT_EQ(time.TakeRequests(), RequestOverviewStrip);
    time.ScrollToBegin();
    EXPECT_EQ(time.GetTimePosition(), 0);

    time.SetDocumentRange(0, 3 * Hour);
    time.ScrollRangeMode = ScrollRange::OneHour;
    time.ScrollToEnd();
    EXPECT_EQ(time.RangeStart, 2 * Hour);
    EXPECT_EQ(time.GetTimePosition(), 3 * Hour - 640000000);
    time.ScrollToBegin();
    EXPECT_EQ(time.RangeStart, 0);
    EXPECT_EQ(time.GetTimePosition(), 0);
}

// None of these hints changes the scale or the position; each maps to a fixed set of requests.
// Hint 7 asks for the property tool box only when the third argument is true. An unknown hint,
// such as 42, requests nothing.
TEST_F(GraphTime, UpdateHintsWithoutTimeChanges)
{
    const struct {
        int hint;
        bool current;
        unsigned requests;
    } cases[] = {
        {0, true, RequestNone},
        {2, true, RequestRedrawSignalArea},
        {3, true, RequestSelectNoSignal},
        {4, true, RequestRedrawSampleBar | RequestInvalidateWindow},
        {7, true, RequestUpdatePropertyToolBox | RequestUpdateRowScrollBar | RequestInvalidateAll},
        {7, false, RequestUpdateRowScrollBar | RequestInvalidateAll},
        {42, true, RequestNone},
    };
    time.TimeScale = 1e-6;
    time.UpdateScrollTool(true);
    time.TimeScroller.SetPos(Second);
    time.TakeRequests();
    for (const auto& c : cases) {
        time.OnUpdate(c.hint, 1.0, c.current);
        EXPECT_EQ(time.TakeRequests(), c.requests) << c.hint;
        EXPECT_EQ(time.TimeScale, 1e-6);
        EXPECT_EQ(time.GetTimePosition(), Second);
    }
}

// Hint 1 behaves as ResetView does: initial scale, whole-document mode, and a full invalidation.
TEST_F(GraphTime, HintOneResetsTheView)
{
    time.TimeScale = 1e-3;
    time.ScrollRangeMode = ScrollRange::OneSecond;
    time.OnUpdate(1, 1.0, true);
    EXPECT_EQ(time.TimeScale, CVisGraphTime::InitialTimeScale);
    EXPECT_EQ(time.ScrollRangeMode, ScrollRange::WholeDocument);
    EXPECT_EQ(time.TakeRequests(), RequestInvalidateAll);
}

// Hint 5 passes a maximum scale. A scale of 1e-3 above the maximum 1e-4 is lowered to it, and the
// page becomes 640 / 1e-4 = 6,400,000. A scale already below the maximum is left alone, with the
// page unchanged, but a full invalidation is still requested.
TEST_F(GraphTime, HintFiveLowersAScaleAboveTheMaximum)
{
    time.TimeScale = 1e-3;
    time.OnUpdate(5, 1e-4, true);
    EXPECT_EQ(time.TimeScale, 1e-4);
    EXPECT_EQ(time.TimeScroller.Page, static_cast<std::int64_t>(640 / 1e-4));
    EXPECT_EQ(time.TakeRequests(), RequestInvalidateAll);

    time.UpdateScrollTool(false);
    time.TakeRequests();
    const std::int64_t page = time.TimeScroller.Page;
    time.OnUpdate(5, 1e-2, true);
    EXPECT_EQ(time.TimeScale, 1e-4);
    EXPECT_EQ(time.TimeScroller.Page, page);
    EXPECT_EQ(time.TakeRequests(), RequestInvalidateAll);
}

// Hint 6 compares the document range with the one the scroller holds. A range that has not changed
// requests nothing. When the range has grown, the scroller's maximum follows and the position is
// kept. When the start passes the position, both the range and the position move to the new start.
TEST_F(GraphTime, HintSixFollowsTheDocumentRange)
{
    time.TimeScale = 1e-6;
    time.UpdateScrollTool(true);
    time.TimeScroller.SetPos(4 * Second);
    time.TakeRequests();

    // Unchanged range: nothing.
    time.OnUpdate(6, 1.0, true);
    EXPECT_EQ(time.TakeRequests(), RequestNone);

    // The whole document grew: the scroller spans the new range.
    time.SetDocumentRange(0, 20 * Second);
    time.OnUpdate(6, 1.0, true);
    EXPECT_EQ(time.TimeScroller.Maximum, 20 * Second);
    EXPECT_EQ(time.GetTimePosition(), 4 * Second);
    EXPECT_EQ(time.TakeRequests(), RequestInvalidateAll);

    // The start moved past the position: the range starts with the document.
    time.SetDocumentRange(6 * Second, 20 * Second);
    time.OnUpdate(6, 1.0, true);
    EXPECT_EQ(time.RangeStart, 6 * Second);
    EXPECT_EQ(time.GetTimePosition(), 6 * Second);

    // In a fixed mode the range stays; a position past the end is clamped.
    time.ScrollRangeMode = ScrollRange::OneHour;
    time.SetDocumentRange(0, 3 * Hour);
    time.UpdateScrollTool(true);
    time.TimeScroller.SetPos(30 * 60 * Second);
    time.TakeRequests();
    // In one-hour mode, a document range that has not changed still requests nothing. Shrinking
    // the document to 20 min, below the 30 min position, forces a full invalidation.
    time.OnUpdate(6, 1.0, true);
    EXPECT_EQ(time.TakeRequests(), RequestNone);
    time.SetDocumentRange(0, 20 * 60 * Second);
    time.OnUpdate(6, 1.0, true);
    EXPECT_EQ(time.TakeRequests(), RequestInvalidateAll);
}

} // namespace
