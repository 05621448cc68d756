// The graph's rows and axes over a document's own signals: plug-in row
// heights within their limits, stacking by the "Background" flag, and axes
// shared by equal value ranges.

#include "DocumentTestSupport.h"

#include "kelvora-app/CVisGraphLayout.h"
#include "kelvora-app/CVisGraphRows.h"
#include "kelvora-app/GraphValueAxes.h"

using namespace app_test;

namespace {

// Opens a document whose trace holds three signals under one entry. The row area is 1000 px high
// and the name column 150 px wide, for every test.
class GraphSignalRows : public ScratchFolder {
protected:
    void SetUp() override
    {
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

// Describe clamps each stored plot height into the signal's limits: minimum − 5 becomes minimum,
// and maximum + 100 becomes maximum. The total is the three clamped heights plus 10 px, 5 for each
// of the first two rows.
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

// A background signal is stacked and gets a 15 px line. Signal 1's line is at least 20 px. The
// hidden signal stays in the description but takes no row. The stack found at the point (0, 0)
// starts 5 px down and spans both lines.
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

// Signals 0 and 2 share the range 0 to 10, so they form one group. Signal 1 has its own range and
// forms a second group, which is the only one marked focused because it holds the signal passed in
// as the focus.
TEST_F(GraphSignalRows, EqualValueRangesShareAnAxis)
{
    Signals()[0]->GetAxis().SetRange({0.0, 10.0}, 0);
    Signals()[1]->GetAxis().SetRange({-5.0, 20.0}, 0);
    Signals()[2]->GetAxis().SetRange({0.0, 10.0}, 0);
    // Confirms SetRange stores the range as given, so the grouping below rests on exactly equal
    // ranges.
    ASSERT_EQ(Signals()[2]->GetAxis().GetRange(), (std::vector<double>{0.0, 10.0}));

    const std::vector<GraphAxisGroup> groups = GraphValueAxes::CollectAxisGroups(Signals(), 0, 2, Signals()[1]);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].Members, (std::vector<int>{0, 2}));
    EXPECT_FALSE(groups[0].Focused);
    EXPECT_FALSE(groups[0].Floating);
    EXPECT_EQ(groups[1].Members, (std::vector<int>{1}));
    EXPECT_TRUE(groups[1].Focused);

    // The common integer range holds only for the pair with equal ranges; signal 1's −5 to 20
    // breaks it for all three.
    EXPECT_TRUE(GraphValueAxes::HasCommonIntegerRange(std::vector<CSignal*>{Signals()[0], Signals()[2]}));
    EXPECT_FALSE(GraphValueAxes::HasCommonIntegerRange(Signals()));

    // A hidden axis leaves its signal out of every group.
    Signals()[1]->GetAxis().SetVisible(false);
    // Only signals 0 and 2 remain, still as one group, and no signal is passed as the focus this
    // time.
    EXPECT_EQ(GraphValueAxes::CollectAxisGroups(Signals(), 0, 2, nullptr).size(), 1u);
}

} // namespace
