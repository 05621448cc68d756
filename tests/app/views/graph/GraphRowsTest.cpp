// Rows and stacks of the graph: line heights, the row walk, finding a row,
// stack extents, name cells and which signal a point hits.

#include "kelvora-app/views/graph/CVisGraphLayout.h"
#include "kelvora-app/views/graph/CVisGraphRows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A single signal, a stack of three, a hidden signal and a tall single one;
// rows start at y 5.
class GraphRows : public ::testing::Test {
protected:
    GraphRows()
    {
        layout.RowAreaHeight = 500;
        layout.NameColumnWidth = 150;
    }

    CVisGraphRows Rows(bool compact = false) const { return CVisGraphRows(signals, layout, compact, 13); }

    CVisGraphLayout layout;
    std::vector<GraphRowSignal> signals{
        {true, false, 10}, // 0 single
        {true, true, 10},  // 1 stacked
        {true, true, 10},  // 2 stacked
        {true, false, 10}, // 3 ends the stack
        {false, false, 80}, // 4 hidden
        {true, false, 40}, // 5 single, the document's last
    };
};

TEST_F(GraphRows, LineHeightsAndTotal)
{
    const CVisGraphRows rows = Rows();
    const int expected[] = {10, 15, 15, 20, -1, 40};
    for (int i : {0, 1, 2, 3, 5})
        EXPECT_EQ(rows.GetLineHeight(i), expected[i]) << i;
    // Gaps after the two single rows and the stack, none after the last.
    EXPECT_EQ(rows.GetTotalHeight(), 10 + 5 + 15 + 15 + 20 + 5 + 40);
    EXPECT_EQ(Rows(true).GetTotalHeight(), 10 + 2 + 50 + 2 + 40);
}

TEST_F(GraphRows, GapAfterLastShownSignalWhenTheDocumentsLastIsHidden)
{
    signals[5].Shown = false;
    EXPECT_EQ(Rows().GetTotalHeight(), 10 + 5 + 50 + 5);
}

TEST_F(GraphRows, TrailingBackgroundSignalKeepsARowOfItsOwn)
{
    signals = {{true, false, 30}, {true, true, 30}, {false, false, 30}};
    const CVisGraphRows rows = Rows();
    EXPECT_FALSE(rows.IsStacked(1));
    std::vector<GraphRowVisit> visits;
    rows.ForEachPlotRow([&](const GraphRowVisit& v) {
        visits.push_back(v);
        return true;
    });
    ASSERT_EQ(visits.size(), 2u);
    EXPECT_EQ(visits[1].StackFirst, 1);
    EXPECT_EQ(visits[1].LineBottom - visits[1].LineTop, 30);
    EXPECT_EQ(visits[1].StackBottom, visits[1].LineBottom);
}

TEST_F(GraphRows, WalkGivesLinesAndStacks)
{
    std::vector<GraphRowVisit> visits;
    Rows().ForEachPlotRow([&](const GraphRowVisit& v) {
        visits.push_back(v);
        return true;
    });
    const struct {
        int index, first, top, bottom, stackTop, stackBottom;
    } expected[] = {
        {0, 0, 5, 15, 5, 15},   {1, 1, 20, 35, 20, -1},   {2, 1, 35, 50, 20, -1},
        {3, 1, 50, 70, 20, 70}, {5, 5, 75, 115, 75, 115},
    };
    ASSERT_EQ(visits.size(), std::size(expected));
    for (size_t i = 0; i < visits.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(visits[i].Index, expected[i].index);
        EXPECT_EQ(visits[i].StackFirst, expected[i].first);
        EXPECT_EQ(visits[i].LineTop, expected[i].top);
        EXPECT_EQ(visits[i].LineBottom, expected[i].bottom);
        EXPECT_EQ(visits[i].StackTop, expected[i].stackTop);
        EXPECT_EQ(visits[i].StackBottom, expected[i].stackBottom);
    }
}

TEST_F(GraphRows, WalkStopsAtTheRowAreaBottomOrWhenTold)
{
    layout.RowAreaHeight = 80; // no row starts at y 75 or below
    std::vector<int> seen;
    Rows().ForEachPlotRow([&](const GraphRowVisit& v) {
        seen.push_back(v.Index);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));

    // A stack that begins above the bottom is walked to its last signal, so
    // its visible part is a row too.
    layout.RowAreaHeight = 45;
    seen.clear();
    int stackBottom = -1;
    Rows().ForEachPlotRow([&](const GraphRowVisit& v) {
        seen.push_back(v.Index);
        stackBottom = v.StackBottom;
        return true;
    });
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(stackBottom, 70);
    EXPECT_EQ(Rows().FindPlotRow(-1, 30, nullptr, nullptr), 3);

    seen.clear();
    Rows().ForEachPlotRow([&](const GraphRowVisit& v) {
        seen.push_back(v.Index);
        return v.Index != 1;
    });
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
}

TEST_F(GraphRows, FindPlotRowBySignalOrHeight)
{
    const CVisGraphRows rows = Rows();
    RECT row{1, -1, 2, -1};
    RECT stack{3, -1, 4, -1};
    EXPECT_EQ(rows.FindPlotRow(2, 0, &row, &stack), 3);
    EXPECT_EQ(row.top, 35);
    EXPECT_EQ(row.bottom, 50);
    EXPECT_EQ(stack.top, 20);
    EXPECT_EQ(stack.bottom, 70);
    // Left and right are the caller's.
    EXPECT_EQ(row.left, 1);
    EXPECT_EQ(stack.right, 4);

    EXPECT_EQ(rows.FindPlotRow(-1, 40, nullptr, &stack), 3);
    EXPECT_EQ(rows.FindPlotRow(-1, 100, nullptr, &stack), 5);
    EXPECT_EQ(stack.top, 75);
    EXPECT_EQ(stack.bottom, 115);
    EXPECT_EQ(rows.FindPlotRow(-1, 17, nullptr, nullptr), -1); // in a gap
    EXPECT_EQ(rows.FindPlotRow(-1, 300, nullptr, nullptr), -1); // below all rows
    EXPECT_EQ(rows.FindPlotRow(4, 0, nullptr, nullptr), -1);   // hidden
}

TEST_F(GraphRows, StackFirstAndExtent)
{
    const CVisGraphRows rows = Rows();
    const struct {
        int index, first, after, total, lastHeight;
    } cases[] = {
        {0, 0, 0, 1, 20}, {1, 1, 2, 3, 20}, {2, 1, 1, 3, 20}, {3, 1, 0, 3, 20}, {5, 5, 0, 1, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(rows.GetPlotRowFirst(c.index), c.first);
        const GraphStackExtent extent = rows.GetStackExtent(c.index);
        EXPECT_EQ(extent.After, c.after);
        EXPECT_EQ(extent.Total, c.total);
        EXPECT_EQ(extent.LastHeight, c.lastHeight);
    }
}

TEST_F(GraphRows, NameCellsAreIndentedByStackPlace)
{
    const CVisGraphRows rows = Rows();
    // Three in the stack: indent min(13, 150 / 2 / 3) = 13.
    const struct {
        int index, top;
        RECT cell;
    } cases[] = {
        {0, 5, {5, 5, 150, 15}},
        {1, 20, {31, 20, 150, 45}},
        {2, 35, {18, 35, 137, 60}},
        {3, 50, {5, 50, 124, 70}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const RECT cell = rows.GetNameCell(c.index, c.top);
        EXPECT_EQ(cell.left, c.cell.left);
        EXPECT_EQ(cell.top, c.cell.top);
        EXPECT_EQ(cell.right, c.cell.right);
        EXPECT_EQ(cell.bottom, c.cell.bottom);
    }
    // A narrow name column limits the indent to its half per signal.
    layout.NameColumnWidth = 30;
    EXPECT_EQ(Rows().GetNameCell(1, 20).left, 5 + 2 * 5);
}

TEST_F(GraphRows, HitTestRowTakesTheLastCellThatHoldsThePoint)
{
    const CVisGraphRows rows = Rows();
    const struct {
        POINT point;
        int index;
    } cases[] = {
        {{100, 10}, 0},
        {{100, 17}, -1},  // gap
        {{100, 40}, 2},   // in the cells of 1 and 2: the later one wins
        {{20, 40}, 2},    // left of 1's deeper indent
        {{10, 40}, -1},   // left of both indented cells
        {{140, 40}, 1},   // right of 2's cell, inside 1's
        {{10, 55}, 3},
        {{100, 80}, 5},
        {{4, 80}, -1},    // the column's left margin
        {{100, 496}, -1}, // in the last 5 px of the row area
    };
    for (const auto& c : cases)
        EXPECT_EQ(rows.HitTestRow(c.point), c.index) << c.point.x << "," << c.point.y;

    // Scrolled by 20 rows up: the stack starts at the top.
    layout.RowScrollShown = true;
    layout.RowScrollPos = 20;
    EXPECT_EQ(Rows().HitTestRow({100, 10}), 1);
    EXPECT_EQ(Rows().HitTestRow({100, 4}), -1); // above the rows' top limit
}

} // namespace
