/*
 * Drives the graph window with simulated clicks, drags, key presses and commands, then reads back
 * the document's flag list, the graph's hover and drag fields, the menus it kept and the message
 * boxes it raised. Each test starts from the fixture's four-signal document, painted once so that
 * XAtTime maps times to the pixels the clicks use. Cursor, flag and measurement tests create flags
 * through input and find them again through Flags(). Splitter tests call the exposed tracking
 * methods directly. Scrolling tests compare the time scroller's position or the range start before
 * and after the input.
 */
#include "GraphInputFixture.h"

#include "kelvora-app/flags/CFlagGroup.h"
#include "ui/CInPlaceEditor.h"
#include "kelvora-app/flags/FlagTexts.h"
#include "platform/InputSimulator.h"
#include "platform/WinMessages.h"
#include "signals/CSignal.h"
#include "signals/PresentationSettings.h"

using namespace app_test;

namespace {

using plat::MouseButton;

class GraphInputTest : public GraphInputFixture {
protected:
    // Modifiers are the MK_ key flags handed to the simulator with the click, for example
    // MK_CONTROL for a Ctrl-click; the default is a plain left click.
    void Click(POINT point, UINT modifiers = 0, MouseButton button = MouseButton::Left)
    {
        plat::SimulateClick(graph, button, point, modifiers);
    }
    // A press, a move with the button held and the release there.
    void Drag(POINT from, POINT to)
    {
        plat::SimulateMouseDown(graph, MouseButton::Left, from);
        // The move carries MK_LBUTTON, so the graph sees the left button held between the press
        // and the release.
        plat::SimulateMouseMove(graph, to, MK_LBUTTON);
        plat::SimulateMouseUp(graph, MouseButton::Left, to);
    }
    // Index 0 is used as a plain ramp row; the binary test below relies on a click there adding no
    // measurement.
    int Ramp() { return 0; }
};

// TimeScale is in pixels per nanosecond, so 1 / TimeScale is the time one pixel covers, and every
// time check here allows one pixel of rounding.
TEST_F(GraphInputTest, ClickMovesOrCreatesTheRedCursorAndDragsIt)
{
    const std::int64_t t = kGraphStart + 20 * kSec;
    Click(At(t, Ramp()));
    CFlag* red = Flags().GetRedCursor();
    ASSERT_NE(red, nullptr);
    // As a COLORREF, 0x0000FF is pure red; the blue cursor below checks for 0xFF0000.
    EXPECT_EQ(red->GetColor(), 0x0000FFu);
    EXPECT_EQ(red->GetDescription(), L"(red cursor)");
    EXPECT_NEAR(double(red->GetTime()), double(t), 1 / graph.Time.TimeScale);

    // Hovered, it is dragged without being moved first.
    plat::SimulateMouseMove(graph, At(red->GetTime(), Ramp()));
    // Hovering alone makes the cursor the active flag, so the drag that follows starts on it
    // instead of moving it to the press point.
    EXPECT_EQ(graph.ActiveFlag, red);
    const std::int64_t to = kGraphStart + 50 * kSec;
    Drag(At(red->GetTime(), Ramp()), At(to, Ramp()));
    EXPECT_EQ(Flags().GetRedCursor(), red);
    EXPECT_NEAR(double(red->GetTime()), double(to), 1 / graph.Time.TimeScale);
    // The release must clear the drag state, or the next move would still carry the flag.
    EXPECT_FALSE(graph.FlagDragging);

    // A flag within 5 pixels is dragged instead of the cursor.
    ASSERT_TRUE(Flags().AddFlag(new CFlag(L"F", kGraphStart + 70 * kSec, 0, FlagKind::Flag, true, L"")));
    CFlag* flag = Flags().FindFlag(L"F");
    // Three pixels right of the flag's line, at the ramp row's middle height; At(0, ...) is used
    // only for its y.
    const POINT near{graph.XAtTime(flag->GetTime()) + 3, At(0, Ramp()).y};
    plat::SimulateMouseMove(graph, near);
    Drag(near, At(kGraphStart + 80 * kSec, Ramp()));
    EXPECT_NEAR(double(flag->GetTime()), double(kGraphStart + 80 * kSec), 1 / graph.Time.TimeScale);
    // The red cursor at 50 s stays where it was: the press near the flag picked the flag.
    EXPECT_NEAR(double(red->GetTime()), double(to), 1 / graph.Time.TimeScale);
}

TEST_F(GraphInputTest, CtrlClickBeyondTheFlagLimitShowsTheLimitAndKeepsTheCount)
{
    // A Ctrl-click places one ordinary flag, named "New Flag", instead of moving a cursor.
    Click(At(kGraphStart + 20 * kSec, Ramp()), MK_CONTROL);
    ASSERT_EQ(Flags().size(), 1u);
    EXPECT_EQ(Flags().begin().operator*()->GetName(), L"New Flag");
    // Starts at 1 because the Ctrl-click above already made the first flag, so the list ends full
    // at kMaxFlags.
    for (int i = 1; i < kMaxFlags; ++i)
        ASSERT_TRUE(Flags().AddFlag(new CFlag(L"f", kGraphStart + i, 0, FlagKind::Flag, true, L"")));
    // Cleared so that only a box raised by the refused click is counted.
    boxes.shown.clear();
    Click(At(kGraphStart + 30 * kSec, Ramp()), MK_CONTROL);
    EXPECT_EQ(Flags().size(), std::size_t(kMaxFlags));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, L"At most 10000 flags can be placed into each document.");
    EXPECT_FALSE(graph.FlagDragging);
    // Either nothing is active or the active flag is still one in the list; a pointer to the
    // refused flag would dangle.
    EXPECT_TRUE(graph.ActiveFlag == nullptr ||
                std::find(Flags().begin(), Flags().end(), graph.ActiveFlag) != Flags().end())
        << "nothing points to the refused flag";
}

TEST_F(GraphInputTest, RightClickPlacesTheBlueCursorOrShowsTheMenuByBehaviourAndZone)
{
    struct Case {
        int behaviour;
        UINT modifiers;
        bool onTimeAxis;
        bool menu;
    };
    // Behaviour 0 places the blue cursor on a plain click and shows the menu on Ctrl; behaviour 1
    // swaps these, with Shift placing the cursor; on the time axis the menu appears even under
    // behaviour 0.
    const Case cases[] = {
        {0, 0, false, false}, {0, MK_CONTROL, false, true}, {1, 0, false, true},
        {1, MK_SHIFT, false, false}, {0, 0, true, true},
    };
    for (const Case& c : cases) {
        viewHost.rightClickBehaviour = c.behaviour;
        graph.menus.clear();
        // Removes the previous case's blue cursor, so the check below sees only what this click
        // made.
        if (CFlag* blue = Flags().GetBlueCursor())
            Flags().DeleteFlag(blue);
        POINT point = At(kGraphStart + 30 * kSec, Ramp());
        // The flag label line is one text height tall directly below the rows, so this point lies
        // 5 px into the time axis.
        if (c.onTimeAxis)
            point.y = graph.Layout.RowAreaHeight + graph.Layout.GetTextHeight() + 5;
        Click(point, c.modifiers, MouseButton::Right);
        EXPECT_EQ(graph.menus.size(), c.menu ? 1u : 0u) << c.behaviour << " " << c.modifiers;
        EXPECT_EQ(Flags().GetBlueCursor() != nullptr, !c.menu) << c.behaviour << " " << c.modifiers;
        if (!c.menu) {
            EXPECT_EQ(Flags().GetBlueCursor()->GetColor(), 0xFF0000u);
        } else {
            // The second member is the menu's item count: 9 on the time axis, 5 over a row.
            EXPECT_EQ(graph.menus[0].second, c.onTimeAxis ? 9 : 5) << "timeline items on the time axis";
        }
    }
}

TEST_F(GraphInputTest, DoubleClickOnACursorLabelRefusesAndRenamingRefusesReservedNames)
{
    Click(At(kGraphStart + 20 * kSec, Ramp()));
    CFlag* red = Flags().GetRedCursor();
    ASSERT_NE(red, nullptr);
    Paint();
    // Three pixels right of the cursor's line and 2 px below the rows, which the next assertion
    // confirms is the flag label line.
    const POINT label{graph.XAtTime(red->GetTime()) + 3, graph.Layout.RowAreaHeight + 2};
    ASSERT_EQ(graph.Layout.HitTest(label), GraphHitZone::FlagLabelLine);
    boxes.shown.clear();
    plat::SimulateDoubleClick(graph, MouseButton::Left, label);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, L"Flags \"R\" and \"B\" are cursors. Their names and colors are fixed.");

    ASSERT_TRUE(Flags().AddFlag(new CFlag(L"F", kGraphStart + 60 * kSec, 0, FlagKind::Flag, true, L"")));
    CFlag* flag = Flags().FindFlag(L"F");
    Paint();
    plat::SimulateDoubleClick(graph, MouseButton::Left,
                              POINT{graph.XAtTime(flag->GetTime()) + 3, graph.Layout.RowAreaHeight + 2});
    auto* editor = graph.GetDlgItem(CVisGraph::FlagNameEditorId);
    ASSERT_NE(editor, nullptr) << "the name editor opens on the label";
    auto* nameEditor = dynamic_cast<CInPlaceEditor*>(editor);
    ASSERT_NE(nameEditor, nullptr);
    // Even with a trailing space the name counts as the reserved "R": the rename is refused and
    // the flag keeps "F".
    nameEditor->SetText(L"R ");
    nameEditor->EndEdit(true);
    // Runs pending messages first, so any handling that EndEdit leaves queued has finished before
    // the boxes are checked.
    plat::PumpMessages();
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, L"\"R\" and \"B\" are reserved names for the cursors.");
    EXPECT_EQ(flag->GetName(), L"F");
    EXPECT_EQ(Flags().GetRedCursor(), red);
}

TEST_F(GraphInputTest, BinaryClickMeasuresThePulseAndASecondClickRemovesIt)
{
    const int pulse = IndexOfType(SDT_BOOL);
    ASSERT_GE(pulse, 0);
    ASSERT_GT(Row(pulse).LineBottom, Row(pulse).LineTop) << "the binary row is in view";
    // A second a pixel: the first pulses are in view.
    graph.SetScale(1e-9);
    Paint();
    graph.MeasureBinaryMode = true;
    // 30 s into the second pulse: sample 1, at 100 s, has value 1 % 2 = 1, so the signal is high
    // from 100 s to 200 s, which gives the measured start and length below.
    const POINT inPulse = At(kGraphStart + kPulse + 30 * kSec, pulse);
    Click(inPulse);
    ASSERT_EQ(Flags().size(), 1u);
    CFlag* dimension = *Flags().begin();
    EXPECT_EQ(dimension->GetKind(), FlagKind::BinaryMeasurement);
    EXPECT_EQ(dimension->GetTime(), kGraphStart + kPulse);
    EXPECT_EQ(dimension->GetDiff(), kPulse);
    EXPECT_EQ(dimension->GetSignal(), Signal(pulse));
    EXPECT_TRUE(dimension->IsBkColored()) << "the pulse is high";
    ASSERT_NE(dimension->GetGroup(), nullptr);
    // Clicking the same pulse again removes its measurement rather than adding a second one.
    Click(inPulse);
    EXPECT_EQ(Flags().size(), 0u);
    // Not on a binary row: nothing.
    Click(At(kGraphStart + 30 * kSec, Ramp()));
    EXPECT_EQ(Flags().size(), 0u);
}

TEST_F(GraphInputTest, EscapeAfterAOnePointChainLeavesNoStalePointerBehind)
{
    // Runs a command by id as the menu would; after it, a plain click adds one point flag instead
    // of a red cursor.
    Run(32878);
    const POINT point = At(kGraphStart + 20 * kSec, Ramp());
    Click(point);
    ASSERT_EQ(Flags().size(), 1u);
    // Hovered again, the point becomes the active flag.
    plat::SimulateMouseMove(graph, POINT{point.x + 1, point.y});
    ASSERT_NE(graph.ActiveFlag, nullptr);
    // Escape must end the mode, delete the lone point and clear ActiveFlag together.
    plat::SimulateKey(graph, VK_ESCAPE);
    EXPECT_FALSE(graph.IsMeasureTimeSpansMode());
    EXPECT_EQ(Flags().size(), 0u) << "a one-point chain is removed";
    EXPECT_EQ(graph.ActiveFlag, nullptr);
    // A click without a move: a new red cursor, not a drag of the deleted point.
    Click(POINT{point.x + 1, point.y});
    ASSERT_NE(Flags().GetRedCursor(), nullptr);
    EXPECT_EQ(Flags().size(), 1u);
}

TEST_F(GraphInputTest, FlagDeletedElsewhereIsNoLongerHovered)
{
    ASSERT_TRUE(Flags().AddFlag(new CFlag(L"F", kGraphStart + 20 * kSec, 0, FlagKind::Flag, true, L"")));
    CFlag* flag = Flags().FindFlag(L"F");
    plat::SimulateMouseMove(graph, At(flag->GetTime(), Ramp()));
    ASSERT_EQ(graph.ActiveFlag, flag);
    graph.SetContextFlag(flag);
    const int levels = Flags().GetLevelCount();
    Flags().DeleteFlag(flag);
    // Notifies with the level count taken before the deletion, then lets the graph react; both its
    // hovered and its context flag must be dropped.
    Flags().NotifyFlagsChanged(levels);
    graph.OnFlagsChanged();
    EXPECT_EQ(graph.ActiveFlag, nullptr);
    EXPECT_EQ(graph.GetContextFlag(), nullptr);
}

TEST_F(GraphInputTest, SplittersStayWithinTheirBounds)
{
    const int names = graph.Layout.NameColumnWidth;
    const int width = graph.Layout.GetClientWidth();
    struct Case {
        int kind;
        int move;
        int expected;
    };
    const int axesRight = names + graph.Layout.AxisColumnWidth + 5;
    const int sampleLeft = width - graph.Layout.SampleBarWidth;
    // Kind 0 is the name splitter, 1 the axis splitter, 2 the sample bar splitter. Far left, the
    // name column stops at 90 px; far right, it leaves MinPlotWidth plus 10 px; the axis splitter
    // stays at least 11 px right of the names; the sample bar splitter stops 5 px from the right
    // edge. min and max keep a column that starts beyond its limit where it is.
    const Case cases[] = {
        {0, -1000, std::min(names, 90)},
        {0, 5000, std::max(names, width - graph.Layout.MinPlotWidth - 10)},
        {1, -1000, std::min(names + 11, axesRight)},
        {2, 5000, std::max(sampleLeft, width - 5)},
    };
    for (const Case& c : cases) {
        const POINT start{c.kind == 0 ? names : c.kind == 1 ? axesRight : sampleLeft, 100};
        graph.BeginSplitterTrack(c.kind, start);
        // Set directly, as a mouse move during tracking would.
        graph.SplitterCurrent = start.x + c.move;
        EXPECT_EQ(graph.DrawSplitterTracker().left, c.expected) << c.kind;
        graph.EndSplitterTrack();
        // Restores the margins and recomputes the layout, because names, axesRight and sampleLeft
        // were taken once before the loop and each case must start from those columns.
        graph.Layout.HeaderMargin = 150;
        graph.Layout.InfoMargin = 50;
        graph.Layout.ValueMargin = 150;
        graph.ComputeLayout();
    }
    // A row height follows the drag within the plug-in's limits.
    CSignal* signal = Signal(0);
    const int height = signal->GetPlotHeight();
    // The row-height splitter, kind 3, needs the resized signal and its row's top set before
    // tracking starts.
    graph.ResizeSignal = signal;
    graph.ResizeRowTop = Row(0).LineTop;
    graph.BeginSplitterTrack(3, POINT{50, Row(0).LineBottom});
    graph.SplitterCurrent = Row(0).LineBottom + 30;
    graph.DrawSplitterTracker();
    graph.EndSplitterTrack();
    // The height grows by the 30-px drag but never beyond the signal's maximum plot height.
    EXPECT_EQ(signal->GetPlotHeight(), std::min(height + 30, signal->GetMaxPlotHeight()));
}

TEST_F(GraphInputTest, MiddleReleaseRightAfterTheLastMoveShowsThePannedPicture)
{
    const POINT from = At(kGraphStart + 60 * kSec, Ramp());
    const std::int64_t before = graph.TimeScroller.GetPos();
    plat::SimulateMouseDown(graph, MouseButton::Middle, from);
    EXPECT_TRUE(graph.MiddleDragging);
    plat::SimulateMouseMove(graph, POINT{from.x - 100, from.y}, MK_MBUTTON);
    Paint();
    // Moves during a middle drag do not invalidate the picture at once; they wait for the timer.
    EXPECT_TRUE(graph.IsPictureValid()) << "moves wait for the timer";
    plat::SimulateMouseUp(graph, MouseButton::Middle, POINT{from.x - 100, from.y});
    EXPECT_FALSE(graph.MiddleDragging);
    // The release redraws at once, so the last move's panning is not lost.
    EXPECT_FALSE(graph.IsPictureValid()) << "the release redraws what is pending";
    // Moving 100 px left scrolls the view by 100 pixels' worth of time, 100 / TimeScale
    // nanoseconds, within one pixel.
    EXPECT_NEAR(double(graph.TimeScroller.GetPos() - before), 100 / graph.Time.TimeScale, 1 / graph.Time.TimeScale);
}

TEST_F(GraphInputTest, ArrowsAtTheEndOfARangeMoveTheRangeByAThirtiethOfTheView)
{
    // 1e-8 pixels per nanosecond is 10 px a second.
    graph.SetScale(1e-8);
    graph.SetVisibleStart(kGraphStart + 3600 * kSec, true);
    // Runs a command by id; the next assertion needs the range to start at the visible start
    // afterwards.
    Run(32772);
    ASSERT_EQ(graph.Time.RangeStart, kGraphStart + 3600 * kSec);
    // To the range's end by pages.
    for (int i = 0; i < 100 && graph.TimeScroller.GetPos() + graph.TimeScroller.GetPage() < graph.TimeScroller.GetRangeMax(); ++i)
        plat::SimulateKey(graph, VK_RIGHT, {}, MK_SHIFT);
    // A thirtieth of the visible span in nanoseconds: a 640-px plot at 10 px a second shows 64 s,
    // so the step is about 2.13 s.
    const std::int64_t step = static_cast<std::int64_t>(graph.Layout.PlotWidth / (graph.Time.TimeScale * 30));
    const std::int64_t range = graph.Time.RangeStart;
    plat::SimulateKey(graph, VK_RIGHT);
    EXPECT_EQ(graph.Time.RangeStart, range + step);
    plat::SimulateKey(graph, VK_RIGHT, {}, MK_SHIFT);
    // Shift moves five steps at once, so after the single step above the range lies six steps
    // further on.
    EXPECT_EQ(graph.Time.RangeStart, range + 6 * step);
}

TEST_F(GraphInputTest, UnhandledKeysReachTheToolBoxKeys)
{
    plat::SimulateKey(graph, 'P', L"p");
    // The 'P' key, unused by the graph, reaches the view host's hot key list exactly once.
    EXPECT_EQ(viewHost.hotKeys, std::vector<unsigned>{'P'});
}

} // namespace
