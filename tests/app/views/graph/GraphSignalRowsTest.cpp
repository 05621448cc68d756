// The graph's rows and axes over a document's own signals: plug-in row
// heights within their limits, stacking by the "Background" flag, axes
// shared by equal value ranges, and value zoom and ranges set on signals.

#include "DocumentTestSupport.h"

#include "kelvora-app/views/graph/CVisGraphLayout.h"
#include "kelvora-app/views/graph/CVisGraphRows.h"
#include "ui/CBooleanProperty.h"
#include "kelvora-app/views/graph/GraphValueAxes.h"
#include "kelvora-app/views/graph/GraphValueRanges.h"

#include <cmath>

using namespace app_test;

namespace {

// Opens a written trace whose single entry "a" yields three signals. The 1000-px row area keeps
// every row within the area, so no test here depends on rows being cut off.
class GraphSignalRows : public ScratchFolder {
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        const auto path = Path("rows.kvtrace");
        WriteTrace(path, {{L"a", {{10, 20, 30}, {15, 25}, {12, 22}}}});
        ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
        ASSERT_EQ(document->GetSignals().size(), 3u);
        layout.RowAreaHeight = 1000;
        layout.NameColumnWidth = 150;
    }

    const std::vector<CSignal*>& Signals() { return document->GetSignals(); }

    TestHost host;
    MessageBoxes boxes;
    OpenDocument document;
    CVisGraphLayout layout;
};

// Describe limits each plug-in height to the signal's own bounds: 5 below the minimum becomes the
// minimum, 100 above the maximum becomes the maximum, and a height in between is kept. The total
// is the three heights plus one 5-px gap after each row except the last.
TEST_F(GraphSignalRows, RowHeightsComeFromThePluginsWithinTheirLimits)
{
    CSignal* first = Signals()[0];
    const int minimum = first->GetMinPlotHeight();
    const int maximum = first->GetMaxPlotHeight();
    ASSERT_LT(minimum, maximum);
    first->SetPlotHeight(minimum - 5);
    Signals()[1]->SetPlotHeight(maximum + 100);
    Signals()[2]->SetPlotHeight(minimum + 1);

    const std::vector<GraphRowSignal> described = CVisGraphRows::Describe(Signals());
    ASSERT_EQ(described.size(), 3u);
    EXPECT_EQ(described[0].PlotHeight, minimum);
    EXPECT_EQ(described[1].PlotHeight, maximum);
    EXPECT_EQ(described[2].PlotHeight, minimum + 1);

    const CVisGraphRows rows(described, layout, false, 13);
    EXPECT_EQ(rows.GetTotalHeight(), minimum + 5 + maximum + 5 + minimum + 1);
}

// Setting Background on signal 0 stacks it with signal 1, and hiding signal 2 removes it from the
// rows. The stack's first line is 15 px high, and its last line is at least 20 px. Asking for
// signal 0 returns 1, the stack's last signal. The stack spans from y 5 down to the end of both
// lines.
TEST_F(GraphSignalRows, BackgroundSignalsStackAndHiddenOnesLeaveTheRows)
{
    Signals()[0]->SetBackground(true);
    Signals()[1]->SetPlotHeight(Signals()[1]->GetMinPlotHeight());
    Signals()[2]->SetShown(false);
    const std::vector<GraphRowSignal> described = CVisGraphRows::Describe(Signals());
    EXPECT_TRUE(described[0].Background);
    EXPECT_FALSE(described[2].Shown);

    const CVisGraphRows rows(described, layout, false, 13);
    EXPECT_TRUE(rows.IsStacked(0));
    EXPECT_EQ(rows.GetLineHeight(0), 15);
    EXPECT_EQ(rows.GetLineHeight(1), std::max(20, Signals()[1]->GetMinPlotHeight()));
    RECT stack{};
    EXPECT_EQ(rows.FindPlotRow(0, 0, nullptr, &stack), 1);
    EXPECT_EQ(stack.top, 5);
    EXPECT_EQ(stack.bottom, 5 + 15 + rows.GetLineHeight(1));
}

TEST_F(GraphSignalRows, EqualValueRangesShareAnAxis)
{
    // Signals 0 and 2 get the same range and signal 1 a different one, so grouping should yield
    // {0, 2} and {1}. The last argument passed below marks signal 1's group as Focused.
    Signals()[0]->GetAxis().SetRange({0.0, 10.0}, 0);
    Signals()[1]->GetAxis().SetRange({-5.0, 20.0}, 0);
    Signals()[2]->GetAxis().SetRange({0.0, 10.0}, 0);
    ASSERT_EQ(Signals()[2]->GetAxis().GetRange(), (std::vector<double>{0.0, 10.0}));

    const std::vector<GraphAxisGroup> groups = GraphValueAxes::CollectAxisGroups(Signals(), 0, 2, Signals()[1]);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].Members, (std::vector<int>{0, 2}));
    EXPECT_FALSE(groups[0].Focused);
    EXPECT_FALSE(groups[0].Floating);
    EXPECT_EQ(groups[1].Members, (std::vector<int>{1}));
    EXPECT_TRUE(groups[1].Focused);

    // This is true only when every given signal shares one range. Adding signal 1 with its range
    // of -5 to 20 makes it false.
    EXPECT_TRUE(GraphValueAxes::HasCommonIntegerRange(std::vector<CSignal*>{Signals()[0], Signals()[2]}));
    EXPECT_FALSE(GraphValueAxes::HasCommonIntegerRange(Signals()));

    // A hidden axis leaves its signal out of every group.
    Signals()[1]->GetAxis().SetVisible(false);
    EXPECT_EQ(GraphValueAxes::CollectAxisGroups(Signals(), 0, 2, nullptr).size(), 1u);
}

TEST_F(GraphSignalRows, ValueZoomKeepsThePointersValueAndEndsAutomaticScaling)
{
    CSignal* a = Signals()[0];
    CSignal* b = Signals()[1];
    a->GetAxis().SetRange({0.0, 100.0}, 0);
    b->GetAxis().SetRange({-40.0, 60.0}, 0);
    a->GetAutoScaleProperty()->SetValue(true);
    // The stack runs from y 100 to y 300, so y 150 is a quarter of the way down. That is the value
    // the zoom must keep under the pointer.
    const RECT stack{0, 100, 50, 300};
    const int y = 150;
    double before = 0.0;
    ASSERT_TRUE(a->PixelToValue(stack, y, &before));

    // Different ranges: no rounding, so zooming out undoes zooming in.
    ASSERT_TRUE(GraphValueRanges::ZoomSignals({a, b}, stack, y, true));
    const std::vector<double> zoomed = a->GetAxis().GetRange();
    ASSERT_EQ(zoomed.size(), 2u);
    EXPECT_NEAR(zoomed[1] - zoomed[0], 100.0 / std::sqrt(2.0), 1e-9);
    int pixel = 0;
    ASSERT_TRUE(a->ValueToPixel(stack, before, &pixel));
    EXPECT_NEAR(pixel, y, 1);
    EXPECT_FALSE(a->GetAutoScaleProperty()->GetValue());

    ASSERT_TRUE(GraphValueRanges::ZoomSignals({a, b}, stack, y, false));
    const std::vector<double> restored = a->GetAxis().GetRange();
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_NEAR(restored[0], 0.0, 1e-9);
    EXPECT_NEAR(restored[1], 100.0, 1e-9);
    EXPECT_NEAR(b->GetAxis().GetRange()[0], -40.0, 1e-9);

    // Integer signals on one range keep whole numbers, narrowed inward.
    b->GetAxis().SetRange({0.0, 100.0}, 0);
    ASSERT_TRUE(GraphValueRanges::ZoomSignals({a, b}, stack, y, true));
    for (double v : a->GetAxis().GetRange())
        EXPECT_EQ(v, std::round(v));
    EXPECT_EQ(a->GetAxis().GetRange(), b->GetAxis().GetRange());
}

// SetAxisValueRange refuses a range whose minimum equals its maximum, and in that case leaves the
// range and automatic scaling untouched. A valid range of -3 to 7 is taken as given and turns
// automatic scaling off.
TEST_F(GraphSignalRows, AxisValueRangeNeedsMinimumBelowMaximum)
{
    CSignal* a = Signals()[0];
    a->GetAxis().SetRange({0.0, 10.0}, 0);
    a->GetAutoScaleProperty()->SetValue(true);
    EXPECT_FALSE(GraphValueRanges::SetAxisValueRange({a}, 5.0, 5.0));
    EXPECT_EQ(a->GetAxis().GetRange(), (std::vector<double>{0.0, 10.0}));
    EXPECT_TRUE(a->GetAutoScaleProperty()->GetValue());

    EXPECT_TRUE(GraphValueRanges::SetAxisValueRange({a}, -3.0, 7.0));
    EXPECT_EQ(a->GetAxis().GetRange(), (std::vector<double>{-3.0, 7.0}));
    EXPECT_FALSE(a->GetAutoScaleProperty()->GetValue());
}

} // namespace
