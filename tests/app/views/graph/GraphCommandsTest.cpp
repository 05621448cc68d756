/*
 * Drives graph commands by numeric id through GraphInputFixture. State reads a command's enabled,
 * checked and radio flags, and Run executes it. The tests then check the graph's time axis and
 * modes, the signal order and flags, and what the view host was told. Helpers place the red and
 * blue cursors, read the time at the last plot column, select signals by index and find where a
 * remembered signal has moved in the document's list.
 */
#include "GraphInputFixture.h"

#include "kelvora-app/flags/FlagTexts.h"
#include "signals/CSignal.h"
#include "signals/PresentationSettings.h"
#include "ui/CFloatProperty.h"

#include <cmath>

using namespace app_test;

namespace {

class GraphCommandsTest : public GraphInputFixture {
protected:
    void PlaceCursors(std::int64_t red, std::int64_t blue)
    {
        ASSERT_TRUE(Flags().AddFlag(new CFlag(L"R", red, kRedCursorColor, FlagKind::Flag, true, L"")));
        ASSERT_TRUE(Flags().AddFlag(new CFlag(L"B", blue, kBlueCursorColor, FlagKind::Flag, true, L"")));
    }
    // Time at the rightmost plot column (plot left + width - 1); tests compare it with expected
    // end times within 1/TimeScale.
    std::int64_t LastVisibleTime() { return graph.TimeAtX(graph.Layout.GetPlotLeft() + graph.Layout.PlotWidth - 1); }
    void Select(std::initializer_list<int> indices)
    {
        document->SelectSignals(-4, 0);
        for (int i : indices)
            Signal(i)->SetSelected(true);
    }
    std::vector<CSignal*> order;
    void RememberOrder() { order = document->GetSignals(); }
    // Gives where the signal that stood at originalIndex when RememberOrder ran stands now, or the
    // list size if it is gone.
    int PositionOf(int originalIndex)
    {
        const auto& now = document->GetSignals();
        return int(std::find(now.begin(), now.end(), order[std::size_t(originalIndex)]) - now.begin());
    }
};

TEST_F(GraphCommandsTest, ZoomStepsBySquareRootOfTwoAndIsDisabledAtTheScaleLimits)
{
    // 32779 multiplies TimeScale by the square root of two, and 32780 divides it back. At
    // GetMaxZoomScale, 32779 is disabled and running it keeps the scale; at SmallestTimeScale the
    // same holds for 32780.
    const double scale = graph.Time.TimeScale;
    EXPECT_TRUE(State(32779).enabled);
    Run(32779);
    EXPECT_DOUBLE_EQ(graph.Time.TimeScale, scale * std::sqrt(2.0));
    Run(32780);
    EXPECT_DOUBLE_EQ(graph.Time.TimeScale, scale);

    graph.SetScale(GetMaxZoomScale());
    EXPECT_FALSE(State(32779).enabled);
    EXPECT_TRUE(State(32780).enabled);
    Run(32779);
    EXPECT_EQ(graph.Time.TimeScale, GetMaxZoomScale());

    graph.SetScale(CVisGraphTime::SmallestTimeScale);
    EXPECT_FALSE(State(32780).enabled);
    Run(32780);
    EXPECT_EQ(graph.Time.TimeScale, CVisGraphTime::SmallestTimeScale);
}

TEST_F(GraphCommandsTest, CursorZoomShowsTheCursorsWithAThirtiethOfTheirSpanOnEitherSide)
{
    EXPECT_FALSE(State(32803).enabled) << "no cursors";
    // Cursors 30 s apart make a thirtieth 1 s, so the view should run from 9 s to 41 s after the
    // start, with the end checked within 1/TimeScale.
    PlaceCursors(kGraphStart + 10 * kSec, kGraphStart + 40 * kSec);
    EXPECT_TRUE(State(32803).enabled);
    Run(32803);
    Paint();
    EXPECT_EQ(graph.Time.VisibleStart, kGraphStart + 9 * kSec);
    EXPECT_NEAR(double(graph.Time.VisibleStart + graph.Time.GetVisibleSpan()), double(kGraphStart + 41 * kSec),
                1 / graph.Time.TimeScale);

    // Cursors at one time: disabled, and run anyway the largest scale, not a
    // division by zero.
    Flags().MoveFlag(Flags().GetBlueCursor(), kGraphStart + 10 * kSec);
    EXPECT_FALSE(State(32803).enabled);
    Run(32803);
    EXPECT_EQ(graph.Time.TimeScale, GetMaxZoomScale());
}

TEST_F(GraphCommandsTest, WholeDocumentLeavesARangeModeAndEndsThePlotAtTheDocumentEnd)
{
    // Starting an hour in, 32772 switches to the OneHour range. 32778 must leave it, show from
    // kGraphStart to the document end, and put the radio check on 32771.
    graph.SetVisibleStart(kGraphStart + 3600 * kSec, true);
    Run(32772);
    EXPECT_EQ(graph.Time.ScrollRangeMode, ScrollRange::OneHour);
    Run(32778);
    Paint();
    EXPECT_EQ(graph.Time.ScrollRangeMode, ScrollRange::WholeDocument);
    EXPECT_EQ(graph.Time.VisibleStart, kGraphStart);
    EXPECT_NEAR(double(LastVisibleTime()), double(document->GetEndTime()), 1 / graph.Time.TimeScale);
    EXPECT_TRUE(State(32771).checked);
    EXPECT_TRUE(State(32771).radio);
}

TEST_F(GraphCommandsTest, RangeModeStartsAtTheVisibleWindowAndShowsItsRadioMark)
{
    // 32774 enters the OneDay range starting at the visible start and shows the range back button.
    // Among the five range commands, only 32774 is checked.
    const std::int64_t noon = kGraphStart + 4000 * kSec;
    graph.SetVisibleStart(noon, true);
    Run(32774);
    EXPECT_EQ(graph.Time.ScrollRangeMode, ScrollRange::OneDay);
    EXPECT_EQ(graph.Time.RangeStart, noon);
    EXPECT_TRUE(graph.RangeBackButton.IsWindowVisible());
    for (const auto& [id, checked] : std::vector<std::pair<UINT, bool>>{
             {32771, false}, {32774, true}, {32772, false}, {32773, false}, {32775, false}})
        EXPECT_EQ(State(id).checked, checked) << id;
}

TEST_F(GraphCommandsTest, AllSignalDataShowsTheShownSignalsAndDoesNothingWithoutAny)
{
    // At scale 1e-6, 32800 fits the signals' data, kGraphStart to kGraphStart + kGraphSpan. With
    // every signal hidden it is disabled, and a forced run leaves the scale alone.
    graph.SetScale(1e-6);
    Run(32800);
    Paint();
    EXPECT_EQ(graph.Time.VisibleStart, kGraphStart);
    EXPECT_NEAR(double(LastVisibleTime()), double(kGraphStart + kGraphSpan), 1 / graph.Time.TimeScale);

    for (CSignal* signal : document->GetSignals())
        signal->SetShown(false);
    EXPECT_FALSE(State(32800).enabled);
    graph.SetScale(1e-6);
    Run(32800);
    EXPECT_EQ(graph.Time.TimeScale, 1e-6);
}

TEST_F(GraphCommandsTest, ModesExcludeEachOtherAndTheMouseZoom)
{
    // Each mode command turns off the one before it: 32798, 32877, 32879, 32878, then 32798 again.
    Run(32798);
    EXPECT_TRUE(graph.ZoomTool.IsOn());
    EXPECT_TRUE(State(32798).checked);
    Run(32877);
    EXPECT_TRUE(graph.SetFlagsMode);
    EXPECT_FALSE(graph.ZoomTool.IsOn());
    Run(32879);
    EXPECT_TRUE(graph.MeasureBinaryMode);
    EXPECT_FALSE(graph.SetFlagsMode);
    Run(32878);
    EXPECT_TRUE(graph.IsMeasureTimeSpansMode());
    EXPECT_FALSE(graph.MeasureBinaryMode);
    EXPECT_TRUE(State(32878).checked);
    Run(32798);
    EXPECT_FALSE(graph.IsMeasureTimeSpansMode());
    EXPECT_TRUE(graph.ZoomTool.IsOn());
    // Hidden, the window keeps no marking mode.
    Run(32877);
    graph.HideView();
    EXPECT_FALSE(graph.SetFlagsMode);
}

TEST_F(GraphCommandsTest, SnapSwitchesAndSampleBarChangeTheApplicationsValues)
{
    // 32880 changes the host's alignment from 7 to 5 and moves the check to 32881. 32839 turns off
    // the host's value column and gives its width to the plot.
    viewHost.flagAlignment = 7;
    Run(32880);
    EXPECT_EQ(viewHost.flagAlignment, 5);
    EXPECT_FALSE(State(32880).checked);
    EXPECT_TRUE(State(32881).checked);
    const int plotWidth = graph.Layout.PlotWidth;
    Run(32839);
    EXPECT_FALSE(viewHost.valueColumn);
    EXPECT_FALSE(State(32839).checked);
    EXPECT_GT(graph.Layout.PlotWidth, plotWidth) << "the sample bar's room goes to the plot";
}

TEST_F(GraphCommandsTest, PlaceCursorMovesAnExistingCursorToTheContextTimeAndShowsIt)
{
    // 32860 reuses the red cursor: the same object, moved to ContextTime at 25 s and shown again,
    // with the flag count still 2. 32835 then adds a third flag named New Flag.
    PlaceCursors(kGraphStart + 10 * kSec, kGraphStart + 40 * kSec);
    CFlag* red = Flags().GetRedCursor();
    red->SetVisible(false);
    graph.ContextTime = kGraphStart + 25 * kSec;
    Run(32860);
    EXPECT_EQ(Flags().GetRedCursor(), red);
    EXPECT_EQ(red->GetTime(), kGraphStart + 25 * kSec);
    EXPECT_TRUE(red->IsVisible());
    EXPECT_EQ(Flags().size(), 2u);

    Run(32835);
    EXPECT_EQ(Flags().size(), 3u);
    EXPECT_NE(Flags().FindFlag(L"New Flag"), nullptr);
}

TEST_F(GraphCommandsTest, StacksGatherWhereTheLastSelectedStoodAndUnstackAfterTheirStack)
{
    RememberOrder();
    // Selecting 0, 2 and 3 enables 32868 but not 32869. After 32868 the order is 1, 0, 2, 3: the
    // stack ends where 3 stood, its members before the last are marked background, and the last is
    // not.
    Select({0, 2, 3});
    EXPECT_TRUE(State(32868).enabled);
    EXPECT_FALSE(State(32869).enabled);
    Run(32868);
    // 0, 2 and 3 gather, in order, where 3 stood.
    EXPECT_EQ(PositionOf(1), 0);
    EXPECT_EQ(PositionOf(0), 1);
    EXPECT_EQ(PositionOf(2), 2);
    EXPECT_EQ(PositionOf(3), 3);
    EXPECT_TRUE(order[0]->IsBackground());
    EXPECT_TRUE(order[2]->IsBackground());
    EXPECT_FALSE(order[3]->IsBackground());
    EXPECT_FALSE(State(32868).enabled) << "all in a stack already";
    EXPECT_TRUE(State(32869).enabled);

    Select({});
    order[0]->SetSelected(true);
    // Unstacking 0 alone moves it after 3, giving 1, 2, 3, 0. Its background mark is cleared while
    // 2 keeps its own.
    Run(32869);
    // 0 leaves and goes after the rest of its former stack.
    EXPECT_EQ(PositionOf(2), 1);
    EXPECT_EQ(PositionOf(3), 2);
    EXPECT_EQ(PositionOf(0), 3);
    EXPECT_FALSE(order[0]->IsBackground());
    EXPECT_TRUE(order[2]->IsBackground());
}

TEST_F(GraphCommandsTest, AlignValueRangeGivesEverySelectedSignalTheUnionOfTheRanges)
{
    // The ranges -10..-5 and -3..-1 unite to -10..-1, which 32895 gives to both selected signals.
    CSignal* first = Signal(0);
    CSignal* second = Signal(1);
    ASSERT_NE(first->GetMinProperty(), nullptr);
    first->GetMinProperty()->SetValue(-10);
    first->GetMaxProperty()->SetValue(-5);
    second->GetMinProperty()->SetValue(-3);
    second->GetMaxProperty()->SetValue(-1);
    Select({0, 1});
    EXPECT_TRUE(State(32895).enabled);
    Run(32895);
    for (CSignal* signal : {first, second}) {
        EXPECT_EQ(signal->GetMinProperty()->GetValue(), -10);
        EXPECT_EQ(signal->GetMaxProperty()->GetValue(), -1);
    }
    EXPECT_TRUE(first->IsBackground()) << "and stacked";
}

TEST_F(GraphCommandsTest, ShiftFromRToBAndBackMovesTheSelectedSignalsOffset)
{
    Select({0});
    EXPECT_FALSE(State(32887).enabled) << "no cursors";
    // Red at 1 s and blue at 3 s: 32887 adds the 2 s between them to the selected signal's offset
    // only, and 32888 takes it back off.
    PlaceCursors(kGraphStart + 1 * kSec, kGraphStart + 3 * kSec);
    EXPECT_TRUE(State(32887).enabled);
    Run(32887);
    EXPECT_EQ(Signal(0)->GetTimeOffset(), 2 * kSec);
    EXPECT_EQ(Signal(1)->GetTimeOffset(), 0);
    Run(32888);
    EXPECT_EQ(Signal(0)->GetTimeOffset(), 0);
}

TEST_F(GraphCommandsTest, HidingTheEndOfAStackEndsItAtTheLastSignalLeft)
{
    // Signals 0 and 1 marked background, with 2 unmarked, form one stack 0..2. Hiding 1 and 2
    // leaves 0 alone, so its mark is cleared. Hiding only 1 leaves both marks in place.
    Signal(0)->SetBackground(true);
    Signal(1)->SetBackground(true);
    Select({1, 2});
    Run(32898);
    EXPECT_FALSE(Signal(1)->IsShown());
    EXPECT_FALSE(Signal(2)->IsShown());
    EXPECT_FALSE(Signal(0)->IsBackground());

    for (int i : {1, 2})
        Signal(i)->SetShown(true);
    Signal(0)->SetBackground(true);
    Select({1});
    Run(32898);
    EXPECT_TRUE(Signal(0)->IsBackground()) << "the first and last stay stacked";
    EXPECT_TRUE(Signal(1)->IsBackground());
}

TEST_F(GraphCommandsTest, SelectionCommandsFollowTheCommonProperty)
{
    // 32875 selects every signal. 32889 needs a selection of a single data type; from signal 0 it
    // adds signal 1 but not the SDT_BOOL one. 32876 then swaps: 0 out, the bool signal in.
    EXPECT_FALSE(State(32889).enabled) << "nothing selected";
    Run(32875);
    for (CSignal* signal : document->GetSignals())
        EXPECT_TRUE(signal->IsSelected());
    EXPECT_FALSE(State(32889).enabled) << "two data types";
    Select({0});
    EXPECT_TRUE(State(32889).enabled);
    Run(32889);
    EXPECT_TRUE(Signal(1)->IsSelected());
    EXPECT_FALSE(Signal(IndexOfType(SDT_BOOL))->IsSelected());
    Run(32876);
    EXPECT_FALSE(Signal(0)->IsSelected());
    EXPECT_TRUE(Signal(IndexOfType(SDT_BOOL))->IsSelected());
}

TEST_F(GraphCommandsTest, FlagMenuCommandsActOnTheContextFlag)
{
    // On a plain flag, 32788 and 32790 are enabled and 32795 is not. On the red cursor that flips,
    // with 32797 off and 32791 on. Back on the plain flag, 32791 and 32797 pass it to the host and
    // 32794 hides it. 32789 removes it, tells the host and clears the context flag, and 32870 asks
    // the host for tool box 3002.
    ASSERT_TRUE(Flags().AddFlag(new CFlag(L"F", kGraphStart + 5 * kSec, 0, FlagKind::Flag, true, L"")));
    CFlag* flag = Flags().FindFlag(L"F");
    graph.SetContextFlag(flag);
    EXPECT_TRUE(State(32788).enabled);
    EXPECT_FALSE(State(32795).enabled) << "only the cursors measure";
    EXPECT_TRUE(State(32790).enabled);
    graph.SetContextFlag(nullptr);
    PlaceCursors(kGraphStart + 10 * kSec, kGraphStart + 40 * kSec);
    graph.SetContextFlag(Flags().GetRedCursor());
    for (const auto& [id, enabled] : std::vector<std::pair<UINT, bool>>{
             {32788, false}, {32790, false}, {32797, false}, {32795, true}, {32791, true}})
        EXPECT_EQ(State(id).enabled, enabled) << id;
    graph.SetContextFlag(flag);
    Run(32791);
    EXPECT_EQ(viewHost.shownInList, std::vector<CFlag*>{flag});
    Run(32797);
    EXPECT_EQ(viewHost.describedFlags, std::vector<CFlag*>{flag});
    Run(32794);
    EXPECT_FALSE(flag->IsVisible());
    Run(32789);
    EXPECT_EQ(Flags().FindFlag(L"F"), nullptr);
    EXPECT_EQ(viewHost.forgottenFlags, std::vector<const CFlag*>{flag});
    EXPECT_EQ(graph.GetContextFlag(), nullptr);
    Run(32870);
    EXPECT_EQ(viewHost.shownToolBoxes, std::vector<unsigned>{3002});
}

} // namespace
