// Value axes of the graph: grouping a row's signals by axis, dividing the
// axis column, hitting an axis, and zooming value ranges.

#include "kelvora-app/views/graph/CVisGraphLayout.h"
#include "kelvora-app/views/graph/CVisGraphRows.h"
#include "kelvora-app/views/graph/GraphValueAxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(GraphValueAxes, SignalsWithEqualAxesShareAGroupInDisplayOrder)
{
    // Axis keys stand for ranges and enumerations; equal keys are equal axes.
    const std::vector<int> keys = {1, 2, 1, 3, 2, 1, 1};
    std::vector<GraphAxisSignal> signals(keys.size());
    signals[2].Floating = true;
    signals[4].Current = true;
    signals[5].Shown = false;
    signals[6].AxisShown = false;
    const auto same = [&](int a, int b) { return keys[a] == keys[b]; };

    const std::vector<GraphAxisGroup> groups = GraphValueAxes::CollectAxisGroups(signals, 0, 6, same);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].Members, (std::vector<int>{0, 2}));
    EXPECT_TRUE(groups[0].Floating);
    EXPECT_FALSE(groups[0].Focused);
    EXPECT_EQ(groups[1].Members, (std::vector<int>{1, 4}));
    EXPECT_TRUE(groups[1].Focused);
    EXPECT_FALSE(groups[1].Floating);
    EXPECT_EQ(groups[2].Members, (std::vector<int>{3}));

    // Only the given rows count.
    const auto part = GraphValueAxes::CollectAxisGroups(signals, 2, 3, same);
    ASSERT_EQ(part.size(), 2u);
    EXPECT_EQ(part[0].Members, (std::vector<int>{2}));
    EXPECT_TRUE(GraphValueAxes::CollectAxisGroups(signals, -1, 6, same).empty());
}

TEST(GraphValueAxes, ColumnIsDividedAmongTheAxes)
{
    const struct {
        int column, count;
        double width;
    } cases[] = {
        {100, 1, 100.0},
        {100, 3, 30.0}, // (100 - 10) / 3
        {101, 3, 91.0 / 3},
        {50, 20, 6.0}, // never below 6 px
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(GraphValueAxes::GetAxisWidth(c.column, c.count), c.width) << c.column << "/" << c.count;
    EXPECT_DOUBLE_EQ(GraphValueAxes::GetAxisStart(150, 30.0, 2), 225.0);
}

TEST(GraphValueAxes, AxisAtXLeavesTheGapsOut)
{
    // Name column 150: axes [155, 185), [190, 220), [225, 255).
    const struct {
        int column, x, axis;
    } cases[] = {
        {100, 154, -1}, {100, 155, 0}, {100, 184, 0}, {100, 185, -1}, {100, 189, -1}, {100, 190, 1},
        {100, 254, 2},  {100, 255, -1},
        // Widths of 30.33 px: axis 1 starts at 190.33 and ends at round(220.67).
        {101, 190, -1}, {101, 191, 1}, {101, 220, 1}, {101, 221, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GraphValueAxes::AxisAtX(150, c.column, c.x, 3), c.axis) << c.column << " x " << c.x;
    EXPECT_EQ(GraphValueAxes::AxisAtX(150, 100, 160, 0), -1);
}

TEST(GraphValueAxes, ZoomKeepsTheValueInPlaceAndOutUndoesIn)
{
    const auto in = GraphValueAxes::ZoomRange(0.0, 100.0, 25.0, true);
    EXPECT_NEAR(in.first, 25.0 - 25.0 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(in.second, 25.0 + 75.0 / std::sqrt(2.0), 1e-12);
    // The value keeps its relative height in the range.
    EXPECT_NEAR((25.0 - in.first) / (in.second - in.first), 0.25, 1e-12);
    const auto out = GraphValueAxes::ZoomRange(in.first, in.second, 25.0, false);
    EXPECT_NEAR(out.first, 0.0, 1e-9);
    EXPECT_NEAR(out.second, 100.0, 1e-9);

    EXPECT_EQ(GraphValueAxes::GetZoomRoundingMode(true, true), 2);
    EXPECT_EQ(GraphValueAxes::GetZoomRoundingMode(false, true), 1);
    EXPECT_EQ(GraphValueAxes::GetZoomRoundingMode(true, false), 0);
    EXPECT_EQ(GraphValueAxes::GetZoomRoundingMode(false, false), 0);
}

TEST(GraphValueAxes, ZoomWorksOnTheHitAxisElseOnTheWholeRow)
{
    std::vector<GraphAxisSignal> signals(5);
    signals[2].Shown = false;
    signals[3].AxisShown = false;
    const std::vector<GraphAxisGroup> groups = {{{0, 4}, false, false}, {{1}, false, false}};
    EXPECT_EQ(GraphValueAxes::GetZoomSignals(signals, 0, 4, groups, 1, false), (std::vector<int>{1}));
    // In a gap, or during a value pan: every shown signal of the row, also
    // one whose axis is hidden.
    EXPECT_EQ(GraphValueAxes::GetZoomSignals(signals, 0, 4, groups, -1, false), (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(GraphValueAxes::GetZoomSignals(signals, 1, 3, groups, 0, true), (std::vector<int>{1, 3}));
}

TEST(GraphValueAxes, CommonIntegerRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        std::vector<GraphAxisRange> signals;
        bool common;
    } cases[] = {
        {{}, true},
        {{{false, {0, 10}}, {false, {0, 10}}}, true},
        {{{false, {}}, {false, {}}}, true},
        {{{false, {0, 10}}, {true, {0, 10}}}, false},
        {{{true, {0, 10}}}, false},
        {{{false, {0, 10}}, {false, {0, 11}}}, false},
        {{{false, {0, 10}}, {false, {}}}, false},
        {{{false, {0, nan}}, {false, {0, nan}}}, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(GraphValueAxes::HasCommonIntegerRange(cases[i].signals), cases[i].common) << i;
}

// A single row and a stack of three whose first and last signals share an
// axis; the last row's axis is hidden. Axis column 150..260, rows from y 5.
class GraphAxisColumn : public ::testing::Test {
protected:
    GraphAxisColumn()
    {
        layout.NameColumnWidth = 150;
        layout.AxisColumnWidth = 100;
        layout.RowAreaHeight = 500;
        axes[4].AxisShown = false;
    }

    CVisGraphRows Rows() const { return CVisGraphRows(rows, layout, false, 13); }

    CVisGraphLayout layout;
    std::vector<GraphRowSignal> rows{{true, false, 10}, {true, true, 10}, {true, true, 10}, {true, false, 10},
                                     {true, false, 30}};
    std::vector<GraphAxisSignal> axes = std::vector<GraphAxisSignal>(5);
    std::vector<int> keys{1, 1, 2, 1, 3};
    GraphValueAxes::SameAxis same = [this](int a, int b) { return keys[a] == keys[b]; };
};

TEST_F(GraphAxisColumn, AxesArePlacedPerRowOverTheStack)
{
    const RECT column = GraphValueAxes::GetAxisColumnRect(layout);
    EXPECT_EQ(column.left, 150);
    EXPECT_EQ(column.right, 260);
    EXPECT_EQ(column.top, 5);
    EXPECT_EQ(column.bottom, 495);

    const std::vector<GraphAxisPlacement> placed = GraphValueAxes::PlaceAxes(Rows(), axes, same, layout);
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(layout.AxisColumnRight, 260); // nothing focused
    const struct {
        RECT rect;
        std::vector<int> members;
        bool several;
    } expected[] = {
        {{155, 5, 255, 15}, {0}, false},
        // Two axes of 47.5 px over the stack's lines 20..70.
        {{155, 20, 203, 70}, {1, 3}, true},
        {{208, 20, 255, 70}, {2}, true},
    };
    for (size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(placed[i].Rect.left, expected[i].rect.left);
        EXPECT_EQ(placed[i].Rect.top, expected[i].rect.top);
        EXPECT_EQ(placed[i].Rect.right, expected[i].rect.right);
        EXPECT_EQ(placed[i].Rect.bottom, expected[i].rect.bottom);
        EXPECT_EQ(placed[i].Group.Members, expected[i].members);
        EXPECT_EQ(placed[i].Several, expected[i].several);
    }

    axes[2].Current = true;
    GraphValueAxes::PlaceAxes(Rows(), axes, same, layout);
    EXPECT_EQ(layout.AxisColumnRight, 255);
}

TEST_F(GraphAxisColumn, ClickFindsTheSignalsOfAnAxis)
{
    const struct {
        POINT point;
        std::vector<int> members;
    } cases[] = {
        {{170, 10}, {0}},
        {{170, 40}, {1, 3}},
        {{230, 60}, {2}},
        {{205, 40}, {}}, // between the two axes
        {{170, 17}, {}}, // between rows
        {{170, 90}, {}}, // a row without a shown axis
    };
    for (const auto& c : cases)
        EXPECT_EQ(GraphValueAxes::GetAxisSignalsAt(Rows(), axes, same, layout, c.point), c.members)
            << c.point.x << "," << c.point.y;
}

TEST_F(GraphAxisColumn, ZoomAtAPointTakesTheAxisElseTheRow)
{
    RECT stack{7, 0, 9, 0};
    EXPECT_EQ(GraphValueAxes::FindZoomSignals(Rows(), axes, same, layout, {230, 40}, &stack), (std::vector<int>{2}));
    EXPECT_EQ(stack.top, 20);
    EXPECT_EQ(stack.bottom, 70);
    EXPECT_EQ(stack.left, 7);
    // Over the plot, or between the axes: the whole row.
    EXPECT_EQ(GraphValueAxes::FindZoomSignals(Rows(), axes, same, layout, {500, 40}, &stack),
              (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(GraphValueAxes::FindZoomSignals(Rows(), axes, same, layout, {205, 40}, &stack),
              (std::vector<int>{1, 2, 3}));
    // A row whose only axis is hidden still zooms its signal.
    EXPECT_EQ(GraphValueAxes::FindZoomSignals(Rows(), axes, same, layout, {170, 90}, &stack), (std::vector<int>{4}));
    EXPECT_TRUE(GraphValueAxes::FindZoomSignals(Rows(), axes, same, layout, {170, 17}, &stack).empty());
}

} // namespace
