/*
 * Drives the graph's zoom tool with simulated mouse, key and wheel input on the GraphInputFixture
 * graph, then reads back the time scale, the visible start and span, and the value ranges of the
 * rows. A click or a tiny drag zooms time by a factor of the square root of two about the pointer,
 * while modifiers choose whether time, values or both zoom. A band dragged over rows zooms time to
 * its span and, when one row dominates it, that row's values. Each step that changes the view is
 * followed by Paint before the result is read. A second suite runs a scripted sequence of cursors,
 * a flag drag, cursor zoom and a band, and saves a picture at each stage.
 */
#include "GraphInputFixture.h"

#include "platform/InputSimulator.h"
#include "platform/WinMessages.h"
#include "signals/CSignal.h"
#include "signals/PresentationSettings.h"

#include <cmath>
#include "TestPaths.h"

using namespace app_test;

namespace {

using plat::MouseButton;

// The mouse zoom is switched on for every test here, so a left press goes to the zoom tool and
// sets no cursor or flag.
class ZoomToolTest : public GraphInputFixture {
protected:
    void SetUp() override
    {
        GraphInputFixture::SetUp();
        graph.SetMouseZoom(true);
    }
    // One press, a single move with the left button held and a release, then a paint, so the zoom
    // the release made is in Time and the axes before the test reads them.
    void Drag(POINT from, POINT to)
    {
        plat::SimulateMouseDown(graph, MouseButton::Left, from);
        plat::SimulateMouseMove(graph, to, MK_LBUTTON);
        plat::SimulateMouseUp(graph, MouseButton::Left, to);
        Paint();
    }
    // The tests read element 1 minus element 0 of this range as the row's value span, which is why
    // they assert two elements first.
    std::vector<double> Range(int index) { return Signal(index)->GetAxis().GetRange(); }
};

TEST_F(ZoomToolTest, ATinyDragIsAClickThatZoomsInAboutThePointer)
{
    const double scale = graph.Time.TimeScale;
    const POINT from = At(kGraphStart + 40 * kSec, 0);
    const POINT to{from.x + 2, from.y + 2};
    // The time under the release point is taken before the zoom; afterwards the same x must show
    // it within two pixels' worth of time (2 / TimeScale), which is what zooming about the pointer
    // means here.
    const std::int64_t under = graph.TimeAtX(to.x);
    Drag(from, to);
    EXPECT_FALSE(graph.ZoomTool.IsBandShown());
    // A move of two pixels each way still counts as a click: no band stays shown and the scale
    // grows by exactly the square root of two.
    EXPECT_DOUBLE_EQ(graph.Time.TimeScale, scale * std::sqrt(2.0));
    EXPECT_NEAR(double(graph.TimeAtX(to.x)), double(under), 2 / graph.Time.TimeScale);
    EXPECT_TRUE(Flags().empty()) << "the zoom tool took the press";
}

// Shift makes a click zoom the values of the row under the pointer instead
// of time; Ctrl+Shift zooms both.
TEST_F(ZoomToolTest, ShiftClickZoomsValuesAndCtrlShiftClickZoomsBoth)
{
    struct Case {
        UINT modifiers;
        bool time;
        bool values;
    };
    // All three cases click at 40 s in row 0, one after another, so the scale and ranges are read
    // again at the start of each case rather than once.
    for (const Case& c : {Case{0, true, false}, Case{MK_SHIFT, false, true}, Case{MK_CONTROL | MK_SHIFT, true, true}}) {
        const double scale = graph.Time.TimeScale;
        const std::vector<double> before = Range(0);
        const std::vector<double> other = Range(1);
        ASSERT_EQ(before.size(), 2u);
        plat::SimulateClick(graph, MouseButton::Left, At(kGraphStart + 40 * kSec, 0), c.modifiers);
        Paint();
        EXPECT_EQ(graph.Time.TimeScale != scale, c.time) << c.modifiers;
        if (c.time) {
            EXPECT_DOUBLE_EQ(graph.Time.TimeScale, scale * std::sqrt(2.0)) << c.modifiers;
        }
        const std::vector<double> after = Range(0);
        ASSERT_EQ(after.size(), 2u);
        if (c.values) {
            EXPECT_LT(after[1] - after[0], before[1] - before[0]) << c.modifiers;
        } else {
            EXPECT_EQ(after, before) << c.modifiers;
        }
        // Row 1 is never under the pointer, so its range must stay the same in every case, even
        // when values zoom.
        EXPECT_EQ(Range(1), other) << "only the row under the pointer, " << c.modifiers;
    }
}

TEST_F(ZoomToolTest, BandInOneRowZoomsItsValuesAcrossTwoEqualRowsOnlyTime)
{
    const GraphRowVisit row = Row(0);
    const std::vector<double> before = Range(0);
    ASSERT_EQ(before.size(), 2u);
    const std::vector<double> otherBefore = Range(1);
    const std::int64_t from = kGraphStart + 20 * kSec;
    const std::int64_t to = kGraphStart + 40 * kSec;
    // The band runs from 20 s to 40 s and stays 5 px inside row 0's stack, so that row alone
    // overlaps it and the visible start must land at 20 s within one pixel.
    Drag(POINT{graph.XAtTime(from), row.StackTop + 5}, POINT{graph.XAtTime(to), row.StackBottom - 5});
    EXPECT_NEAR(double(graph.Time.VisibleStart), double(from), 1 / graph.Time.TimeScale);
    EXPECT_NEAR(double(graph.Time.GetVisibleSpan()), double(to - from), 2 / graph.Time.TimeScale);
    const std::vector<double> after = Range(0);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_LT(after[1] - after[0], before[1] - before[0]) << "the row's values zoomed";
    EXPECT_EQ(Range(1), otherBefore) << "the other row's values stay";

    // Equal overlap with two rows: values stay.
    const std::vector<double> first = Range(0);
    const std::vector<double> second = Range(1);
    const GraphRowVisit lower = Row(1);
    // Halfway between row 0's bottom and row 1's top, reaching 20 px each way, the band overlaps
    // both rows equally, so neither dominates and both value ranges stay as they were.
    const int middle = (row.StackBottom + lower.StackTop) / 2;
    const int reach = 20;
    Drag(POINT{graph.Layout.GetPlotLeft() + 100, middle - reach}, POINT{graph.Layout.GetPlotLeft() + 300, middle + reach});
    EXPECT_EQ(Range(0), first);
    EXPECT_EQ(Range(1), second);
}

TEST_F(ZoomToolTest, DominantRowNeedsTwiceTheOverlapAndTheBandWithinTenPixels)
{
    using Group = CZoomTool::RowGroup;
    // A band from 95 to 205 lies within ten pixels of the group's 100 to 200; a band whose top is
    // at 80 lies 20 px above the group's top and finds no dominant row.
    std::vector<Group> single{{30, 100, 200, {}}};
    EXPECT_NE(CZoomTool::FindDominantRow(single, RECT{0, 95, 10, 205}), nullptr);
    EXPECT_EQ(CZoomTool::FindDominantRow(single, RECT{0, 80, 10, 205}), nullptr) << "11 px above";
    // The first number of each group is what the twice rule compares: 20 is at least twice 10, so
    // the group at 100 wins, but 20 is less than twice 11, so no group does.
    std::vector<Group> twice{{10, 0, 50, {}}, {20, 100, 200, {}}};
    const Group* dominant = CZoomTool::FindDominantRow(twice, RECT{0, 100, 10, 190});
    ASSERT_NE(dominant, nullptr);
    EXPECT_EQ(dominant->Top, 100);
    std::vector<Group> close{{11, 0, 50, {}}, {20, 100, 200, {}}};
    EXPECT_EQ(CZoomTool::FindDominantRow(close, RECT{0, 100, 10, 190}), nullptr);
}

// The band is shown by a press and a move without a release, so the first Escape meets an open
// band.
TEST_F(ZoomToolTest, EscapeFirstCancelsTheBandThenSwitchesTheZoomOff)
{
    const POINT from = At(kGraphStart + 20 * kSec, 0);
    plat::SimulateMouseDown(graph, MouseButton::Left, from);
    plat::SimulateMouseMove(graph, POINT{from.x + 50, from.y + 10}, MK_LBUTTON);
    ASSERT_TRUE(graph.ZoomTool.IsBandShown());
    const double scale = graph.Time.TimeScale;
    plat::SimulateKey(graph, VK_ESCAPE);
    EXPECT_FALSE(graph.ZoomTool.IsBandShown());
    EXPECT_TRUE(graph.ZoomTool.IsOn());
    // After the cancel the release still arrives; it must leave the scale as it was, and only a
    // second Escape switches the tool off.
    plat::SimulateMouseUp(graph, MouseButton::Left, POINT{from.x + 50, from.y + 10});
    EXPECT_EQ(graph.Time.TimeScale, scale) << "a cancelled band zooms nothing";
    plat::SimulateKey(graph, VK_ESCAPE);
    EXPECT_FALSE(graph.ZoomTool.IsOn());
}

TEST_F(ZoomToolTest, CtrlWheelOnTheTimeAxisZoomsTimeWithTheSwitchOff)
{
    graph.SetMouseZoom(false);
    const double scale = graph.Time.TimeScale;
    // The point lies below the row area by one text height plus five pixels, which the layout's
    // hit test must place on the time axis.
    POINT axis{graph.Layout.GetPlotLeft() + 200, graph.Layout.RowAreaHeight + graph.Layout.GetTextHeight() + 5};
    ASSERT_EQ(graph.Layout.HitTest(axis), GraphHitZone::TimeAxis);
    // With the zoom switch off, Ctrl and a wheel notch of +120 zoom in by the square root of two,
    // and a notch of -120 undoes it exactly.
    plat::SimulateWheel(graph, axis, 120, MK_CONTROL);
    EXPECT_DOUBLE_EQ(graph.Time.TimeScale, scale * std::sqrt(2.0));
    plat::SimulateWheel(graph, axis, -120, MK_CONTROL);
    EXPECT_DOUBLE_EQ(graph.Time.TimeScale, scale);
    plat::SimulateWheel(graph, axis, 120);
    EXPECT_DOUBLE_EQ(graph.Time.TimeScale, scale) << "a plain wheel does not zoom";
}

TEST_F(ZoomToolTest, VerticalBandZoomsTheRowsValuesAndTakesTheLargestScale)
{
    const GraphRowVisit row = Row(0);
    const std::vector<double> before = Range(0);
    const int x = graph.XAtTime(kGraphStart + 20 * kSec);
    // Both ends share one x, so the band has no width in time: the scale goes to the largest zoom
    // scale while the row's values still zoom.
    Drag(POINT{x, row.StackTop + 5}, POINT{x, row.StackBottom - 5});
    EXPECT_EQ(graph.Time.TimeScale, GetMaxZoomScale());
    EXPECT_LT(Range(0)[1] - Range(0)[0], before[1] - before[0]);
}

} // namespace

namespace {

// The script suite keeps the fixture's setup without switching the mouse zoom on, so its first
// clicks set cursors.
class GraphScriptTest : public GraphInputFixture {};

// Cursors by click and right click, a flag dragged, cursor zoom, then a band
// drawn and zoomed to; pictures of each step are kept when it fails.
TEST_F(GraphScriptTest, ScriptedRunDrawsCursorsAndTheBandAndZooms)
{
    // Prints the client area, saves it as a PNG under the test picture path and returns the same
    // bitmap so its pixels can be checked.
    const auto save = [&](const char* name) {
        plat::Bitmap shot;
        EXPECT_TRUE(graph.PrintClient(shot));
        shot.SaveAsPng(kvtest::PicturePath(name));
        return shot;
    };
    plat::SimulateClick(graph, MouseButton::Left, At(kGraphStart + 20 * kSec, 0));
    plat::SimulateClick(graph, MouseButton::Right, At(kGraphStart + 60 * kSec, 0));
    // The flag is added at 30 s; the pointer first hovers over it in row 1, then drags it to 40 s,
    // and its new time must match within one pixel's worth of time.
    ASSERT_TRUE(Flags().AddFlag(new CFlag(L"Mark", kGraphStart + 30 * kSec, 0x008000, FlagKind::Flag, true, L"")));
    const POINT mark = At(kGraphStart + 30 * kSec, 1);
    plat::SimulateMouseMove(graph, mark);
    plat::SimulateMouseDown(graph, MouseButton::Left, mark);
    plat::SimulateMouseMove(graph, At(kGraphStart + 40 * kSec, 1), MK_LBUTTON);
    plat::SimulateMouseUp(graph, MouseButton::Left, At(kGraphStart + 40 * kSec, 1));
    EXPECT_NEAR(double(Flags().FindFlag(L"Mark")->GetTime()), double(kGraphStart + 40 * kSec),
                1 / graph.Time.TimeScale);
    // The command goes through OnCmdMsg, which must report it handled before the picture is
    // painted and saved.
    EXPECT_TRUE(graph.OnCmdMsg(32803, nullptr));
    Paint();
    save("graph-input-cursor-zoom.png");

    graph.SetMouseZoom(true);
    const GraphRowVisit row = Row(0);
    const POINT from{graph.Layout.GetPlotLeft() + 200, row.StackTop + 10};
    const POINT to{graph.Layout.GetPlotLeft() + 400, row.StackBottom - 10};
    plat::SimulateMouseDown(graph, MouseButton::Left, from);
    plat::SimulateMouseMove(graph, to, MK_LBUTTON);
    ASSERT_TRUE(graph.ZoomTool.IsBandShown());
    const plat::Bitmap band = save("graph-input-band.png");
    // The band's frame: black on its edge (shaded an eighth towards grey
    // with the band), white just outside.
    EXPECT_LE(GetRValue(band.GetPixel(from.x, (from.y + to.y) / 2)), 0x20);
    EXPECT_EQ(band.GetPixel(from.x - 1, (from.y + to.y) / 2), 0xFFFFFFu);
    // The band's start time is taken at its left edge before the release, because after the zoom
    // the visible start must equal it exactly.
    const std::int64_t bandStart = graph.TimeAtX(from.x);
    plat::SimulateMouseUp(graph, MouseButton::Left, to);
    Paint();
    save("graph-input-band-zoomed.png");
    EXPECT_FALSE(graph.ZoomTool.IsBandShown());
    EXPECT_EQ(graph.Time.VisibleStart, bandStart);
}

} // namespace
