// The graph's position in time: x and time conversions, the scroll range
// and the time scroller, and the reactions to the document update hints.

#include "kelvora-app/views/graph/CVisGraphLayout.h"
#include "kelvora-app/views/graph/CVisGraphTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

// All times are signed 64-bit nanosecond counts.
constexpr std::int64_t Second = 1000000000LL;
constexpr std::int64_t Hour = 3600 * Second;

// Plot from x 210, 640 px wide.
class GraphTime : public ::testing::Test {
protected:
    // The 150 px name column and the 50 px axis column put the plot at x 210..849. TakeRequests
    // drains whatever the setup raised, so each test starts with no pending requests.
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
    // Declared after layout, so it is built from an already constructed layout.
    CVisGraphTime time{layout};
};

// The cases fit x = trunc(210 + (t - VisibleStart) * TimeScale + 0.5), clamped to ±30000. For
// example, 100.6 px gives 311.1 and so 311, while -215.8 px gives -5.3 and so -5. At the top end,
// 29789 px gives 29999.5 and so 29999, and one more microsecond reaches 30000.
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

    // Here max - (-Second) overflows int64, yet the clamp must still pick the right end.
    time.VisibleStart = -Second;
    EXPECT_EQ(time.XAtTime(max), 30000);
    time.VisibleStart = max - 5;
    EXPECT_EQ(time.XAtTime(min), -30000);
}

// TimeAtX clamps x to the plot before converting, so every x left of 210 gives VisibleStart. Every
// x from 850 on gives VisibleStart + trunc(639 / scale), the time of the last pixel. Inside the
// plot, XAtTime(TimeAtX(x)) must return x.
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

// ResetView discards the earlier mode and scale: mode, scale, range and scroller all restart from
// the document, and one RequestInvalidateAll is raised.
TEST_F(GraphTime, ResetViewStartsWholeDocumentAtTheInitialScale)
{
    time.ScrollRangeMode = ScrollRange::OneMinute;
    time.TimeScale = 1e-3;
    time.SetDocumentRange(5 * Second, 50 * Second);
    time.ResetView();
    EXPECT_EQ(time.ScrollRangeMode, ScrollRange::WholeDocument);
    // InitialTimeScale is the smallest double above 2^-27 px per ns.
    EXPECT_EQ(time.TimeScale, std::nextafter(std::ldexp(1.0, -27), 1.0));
    EXPECT_EQ(time.RangeStart, 5 * Second);
    EXPECT_EQ(time.TimeScroller.Minimum, 5 * Second);
    EXPECT_EQ(time.TimeScroller.Maximum, 50 * Second);
    EXPECT_EQ(time.TimeScroller.Position, 5 * Second);
    EXPECT_TRUE(time.TimeScroller.Enabled);
    EXPECT_EQ(time.TakeRequests(), RequestInvalidateAll);
}

// The page is the visible span, 640 / 1e-6 = 640000000 ns, and the line step is a fiftieth of it
// plus one. With false, only the overview strip is requested. WholeDocument mode shows no range
// buttons.
TEST_F(GraphTime, ScrollToolFollowsScaleModeAndDocument)
{
    time.TimeScale = 1e-6; // 640 us visible
    time.UpdateScrollTool(false);
    EXPECT_EQ(time.TimeScroller.Page, 640000000);
    EXPECT_EQ(time.TimeScroller.Line, 640000000 / 50 + 1);
    EXPECT_TRUE(time.TimeScroller.RangeValid);
    EXPECT_EQ(time.TakeRequests(), RequestOverviewStrip);
    EXPECT_FALSE(time.AreRangeButtonsShown());

    // Each fixed mode gives the scroller exactly that span, the given pair of button bitmaps, and
    // visible range buttons.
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

    // A document of zero length disables the scroller.
    time.SetDocumentRange(Second, Second);
    time.UpdateScrollTool(true);
    EXPECT_FALSE(time.TimeScroller.Enabled);
}

// At 1e-8 px/ns the window is 64 s wide, so half is 32 s. With false, the time is centred: 600 s -
// 32 s = 568 s. The later cases with true make the time the window's start.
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
    // The one-hour range slides to 1 h..2 h so that it holds the clamped window end of 2 h.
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

// ScrollToTime moves the range to hold the time and shifts the position with it, keeping the 10 s
// offset. It returns whether the range moved, and a range that does not move raises no request.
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
    // The range start is the document end minus the span: 3 h - 1 h.
    EXPECT_EQ(time.RangeStart, 2 * Hour);
    // A document shorter than the range keeps it at the start.
    time.SetDocumentRange(0, 10 * 60 * Second);
    EXPECT_TRUE(time.ScrollToTime(Hour));
    EXPECT_EQ(time.RangeStart, 0);
}

// ScrollToEnd puts the window's end on the document end, 10 s - 0.64 s. In WholeDocument mode the
// range stays at 0 and only the overview strip is requested.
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
    // In OneHour mode the range also moves, to 3 h - 1 h.
    time.ScrollToEnd();
    EXPECT_EQ(time.RangeStart, 2 * Hour);
    EXPECT_EQ(time.GetTimePosition(), 3 * Hour - 640000000);
    time.ScrollToBegin();
    EXPECT_EQ(time.RangeStart, 0);
    EXPECT_EQ(time.GetTimePosition(), 0);
}

// Neither these hints nor the 1.0 argument touch the scale or the position. Hints 0 and 42 raise
// nothing. Hint 7 adds the property tool box only for the current view.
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

// Hint 1 has the same result as ResetView.
TEST_F(GraphTime, HintOneResetsTheView)
{
    time.TimeScale = 1e-3;
    time.ScrollRangeMode = ScrollRange::OneSecond;
    time.OnUpdate(1, 1.0, true);
    EXPECT_EQ(time.TimeScale, CVisGraphTime::InitialTimeScale);
    EXPECT_EQ(time.ScrollRangeMode, ScrollRange::WholeDocument);
    EXPECT_EQ(time.TakeRequests(), RequestInvalidateAll);
}

// For hint 5, the second argument is the largest scale allowed. A larger scale drops to it, and
// the page is recomputed as 640 / 1e-4 = 6400000 ns.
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
    // A scale already below the limit keeps its scale and page, yet a full invalidation is still
    // requested.
    time.OnUpdate(5, 1e-2, true);
    EXPECT_EQ(time.TimeScale, 1e-4);
    EXPECT_EQ(time.TimeScroller.Page, page);
    EXPECT_EQ(time.TakeRequests(), RequestInvalidateAll);
}

// Hint 6 compares the document range against the scroller. It raises nothing when they match, and
// a full invalidation when the range changed.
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
    // The document now starts at 6 s, past the 4 s position, so both the range and the position
    // move to 6 s.
    time.OnUpdate(6, 1.0, true);
    EXPECT_EQ(time.RangeStart, 6 * Second);
    EXPECT_EQ(time.GetTimePosition(), 6 * Second);

    // In a fixed mode the range stays; a position past the end is clamped.
    time.ScrollRangeMode = ScrollRange::OneHour;
    time.SetDocumentRange(0, 3 * Hour);
    time.UpdateScrollTool(true);
    time.TimeScroller.SetPos(30 * 60 * Second);
    time.TakeRequests();
    time.OnUpdate(6, 1.0, true);
    EXPECT_EQ(time.TakeRequests(), RequestNone);
    time.SetDocumentRange(0, 20 * 60 * Second);
    time.OnUpdate(6, 1.0, true);
    EXPECT_EQ(time.TakeRequests(), RequestInvalidateAll);
}

// StepRange moves by one span, or by a page: 7 days for OneDay, 1 day for OneHour, 10 minutes for
// OneMinute and 10 s for OneSecond. The range start is clamped to [document start, document end -
// span], so a back page from 3 days lands on 0 and a forward page from 25 days lands on 29 days.
// It returns true only when the range start changed.
TEST_F(GraphTime, RangeButtonsStepAndPageByModeAndStopAtTheDocumentEnds)
{
    constexpr std::int64_t Minute = 60 * Second;
    constexpr std::int64_t Day = 24 * Hour;
    time.SetDocumentRange(0, 30 * Day);
    // 640 us is shorter than every mode's span, so only the span and the document ends limit the
    // step.
    time.TimeScale = 1e-3; // 640 us visible: the range span decides
    const struct {
        ScrollRange mode;
        std::int64_t start;
        bool forward, page;
        std::int64_t landed;
    } cases[] = {
        {ScrollRange::OneDay, 10 * Day, true, true, 17 * Day},
        {ScrollRange::OneDay, 10 * Day, true, false, 11 * Day},
        {ScrollRange::OneDay, 10 * Day, false, true, 3 * Day},
        {ScrollRange::OneDay, 3 * Day, false, true, 0},
        {ScrollRange::OneDay, 25 * Day, true, true, 29 * Day},
        {ScrollRange::OneHour, 10 * Day, true, true, 11 * Day},
        {ScrollRange::OneHour, 10 * Day, false, false, 10 * Day - Hour},
        {ScrollRange::OneMinute, 10 * Day, true, true, 10 * Day + 10 * Minute},
        {ScrollRange::OneMinute, 10 * Day, false, false, 10 * Day - Minute},
        {ScrollRange::OneSecond, 10 * Day, true, true, 10 * Day + 10 * Second},
        {ScrollRange::OneSecond, 10 * Day, false, false, 10 * Day - Second},
        {ScrollRange::OneSecond, 30 * Day - Second, true, false, 30 * Day - Second},
        {ScrollRange::OneSecond, 0, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " from " << c.start << (c.forward ? " +" : " -")
                                        << (c.page ? "page" : "step"));
        time.ScrollRangeMode = c.mode;
        time.RangeStart = c.start;
        time.UpdateScrollTool(true);
        time.TimeScroller.SetPos(c.start + 100);
        time.TakeRequests();
        EXPECT_EQ(time.StepRange(c.forward, c.page), c.landed != c.start);
        EXPECT_EQ(time.RangeStart, c.landed);
        // The visible window moves with the range.
        EXPECT_EQ(time.GetTimePosition(), c.landed + 100);
        EXPECT_EQ(time.TakeRequests(), c.landed != c.start ? RequestInvalidateAll : RequestNone);
    }

    // Whole Document has no buttons to step with.
    time.ScrollRangeMode = ScrollRange::WholeDocument;
    time.RangeStart = 0;
    EXPECT_FALSE(time.StepRange(true, true));
    EXPECT_EQ(time.RangeStart, 0);
}

// ZoomToRange sets the scale to 639 / (to - from), so that from is on the first pixel and to on
// the last. The scale is capped at maxScale and held at least at SmallestTimeScale, and the
// position becomes from, clamped to the document. The page is trunc(640 / scale).
TEST_F(GraphTime, ZoomToRangeFillsThePlotWithinTheScaleLimits)
{
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    time.SetDocumentRange(0, 100 * Second);
    const struct {
        std::int64_t from, to;
        double maxScale;
        double scale;
        std::int64_t position;
    } cases[] = {
        // The plot's last pixel falls on the range's end.
        {Second, 2 * Second, 1.0, 639.0 / Second, Second},
        {0, 100 * Second, 1.0, 639.0 / (100 * Second), 0},
        // Ten nanoseconds would need 63.9 px/ns: held at the largest scale.
        {5 * Second, 5 * Second + 10, 1e-3, 1e-3, 5 * Second},
        // The widest span there is: raised to the smallest scale, no overflow.
        {min, max, 1.0, CVisGraphTime::SmallestTimeScale, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        time.TimeScale = CVisGraphTime::InitialTimeScale;
        time.UpdateScrollTool(true);
        time.TimeScroller.SetPos(50 * Second);
        time.TakeRequests();
        time.ZoomToRange(c.from, c.to, c.maxScale);
        EXPECT_DOUBLE_EQ(time.TimeScale, c.scale);
        EXPECT_EQ(time.TimeScroller.Page, static_cast<std::int64_t>(640 / c.scale));
        EXPECT_EQ(time.GetTimePosition(), c.position);
        EXPECT_EQ(time.TakeRequests(), RequestInvalidateAll);
    }

    // The same range again changes no scale: only the position is set.
    time.TimeScroller.SetPos(0);
    time.ZoomToRange(Second, 2 * Second, 1.0);
    time.TakeRequests();
    time.TimeScroller.SetPos(0);
    time.ZoomToRange(Second, 2 * Second, 1.0);
    EXPECT_EQ(time.TakeRequests(), RequestNone);
    EXPECT_EQ(time.GetTimePosition(), Second);

    // Empty and reversed ranges leave everything as it is.
    const double scale = time.TimeScale;
    // An empty range (from equal to to) or a reversed one (from after to) changes neither the
    // scale nor the position, and raises nothing.
    for (const auto& [from, to] : {std::pair{3 * Second, 3 * Second}, std::pair{4 * Second, 3 * Second}}) {
        time.ZoomToRange(from, to, 1.0);
        EXPECT_EQ(time.TimeScale, scale);
        EXPECT_EQ(time.GetTimePosition(), Second);
        EXPECT_EQ(time.TakeRequests(), RequestNone);
    }
}

// SetWholeDocumentRange switches a fixed mode to WholeDocument, moves the range to the document
// start and returns true. Once the mode is already WholeDocument, it returns false and leaves the
// range start alone.
TEST_F(GraphTime, WholeDocumentRangeStartsWithTheDocumentOnce)
{
    time.SetDocumentRange(Second, 3 * Hour);
    time.ScrollRangeMode = ScrollRange::OneHour;
    time.RangeStart = Hour;
    EXPECT_TRUE(time.SetWholeDocumentRange());
    EXPECT_EQ(time.ScrollRangeMode, ScrollRange::WholeDocument);
    EXPECT_EQ(time.RangeStart, Second);
    time.RangeStart = 2 * Second;
    EXPECT_FALSE(time.SetWholeDocumentRange());
    EXPECT_EQ(time.RangeStart, 2 * Second);
}

// OnDocumentGrown takes the follow flag, the old document end and the last-sample-bar flag.
// Whatever the case, the scroller maximum follows the new end and the range start follows the
// document start. A window that ends exactly at the old end gets a full invalidation. Following,
// or a range the document start has passed, moves the window to end at 12 s.
TEST_F(GraphTime, GrowingDocumentRedrawsWhatTheWindowShowsAndFollowsWhenAsked)
{
    // 640 ms visible of a document that grew from 10 s to 12 s.
    const std::int64_t visible = 640 * 1000000LL;
    const struct {
        const char* what;
        std::int64_t documentStart;
        std::int64_t position;
        bool follow, lastSampleBar;
        unsigned requests;
        std::int64_t landed;
    } cases[] = {
        {"window ends at the old end", 0, 10 * Second - visible, false, true, RequestInvalidateAll,
         10 * Second - visible},
        {"window elsewhere", 0, Second, false, true, RequestOverviewStrip | RequestRedrawSampleBar, Second},
        {"window elsewhere, no last-sample bar", 0, Second, false, false, RequestOverviewStrip, Second},
        {"window one ns short of the old end", 0, 10 * Second - visible - 1, false, false, RequestOverviewStrip,
         10 * Second - visible - 1},
        {"following", 0, Second, true, false, RequestOverviewStrip, 12 * Second - visible},
        {"following, window at the end", 0, 10 * Second - visible, true, false,
         RequestInvalidateAll | RequestOverviewStrip, 12 * Second - visible},
        // The document's start passed the range: back to its end anyway.
        {"range left the document", 2 * Second, 2 * Second, false, false, RequestOverviewStrip,
         12 * Second - visible},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        time.SetDocumentRange(0, 10 * Second);
        time.TimeScale = 1e-6;
        time.RangeStart = 0;
        time.UpdateScrollTool(true);
        time.TimeScroller.SetPos(c.position);
        time.SyncVisibleStart();
        time.TakeRequests();

        time.SetDocumentRange(c.documentStart, 12 * Second);
        time.OnDocumentGrown(c.follow, 10 * Second, c.lastSampleBar);
        // A window that is not at the old end and not following only asks for the overview strip,
        // plus the sample bar when the last-sample-bar flag is set.
        EXPECT_EQ(time.TakeRequests(), c.requests);
        EXPECT_EQ(time.GetTimePosition(), c.landed);
        EXPECT_EQ(time.TimeScroller.Maximum, 12 * Second);
        EXPECT_EQ(time.RangeStart, c.documentStart);
    }
}

} // namespace
