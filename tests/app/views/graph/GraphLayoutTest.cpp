// Column widths, heights, control places and hit zones of the graph window.

#include "kelvora-app/views/graph/CVisGraphLayout.h"

#include <gtest/gtest.h>

namespace {

GraphLayoutMetrics Metrics(int width, bool valueColumn, int arrowWidth = 17)
{
    GraphLayoutMetrics metrics;
    metrics.ClientWidth = width;
    metrics.ClientHeight = 600;
    metrics.TextHeight = 16;
    metrics.BoldTextHeight = 16;
    metrics.HScrollArrowWidth = arrowWidth;
    metrics.HScrollHeight = 17;
    metrics.VScrollWidth = 17;
    metrics.ValueColumn = valueColumn;
    return metrics;
}

TEST(GraphLayout, ColumnWidthsFollowMarginsAndLimits)
{
    struct Case {
        int width;
        bool valueColumn;
        int arrowWidth;
        int name, axis, plot, sampleBar;
    };
    const Case cases[] = {
        {1000, false, 17, 150, 50, 790, 0},
        {1000, true, 17, 150, 50, 640, 150},
        // 200 px of plot before the sample bar: the bar keeps 150, the plot 50.
        {410, true, 17, 150, 50, 50, 150},
        // 120 px before the bar: the plot keeps its 50 px, the bar gets 70.
        {330, true, 5, 150, 50, 50, 70},
        // Narrower than the margins: minimum plot, 6-px axis column, the
        // name column shrinks down to nothing.
        {300, false, 17, 129, 6, 155, 0},
        {100, false, 17, 0, 6, 155, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        CVisGraphLayout layout;
        EXPECT_FALSE(layout.ComputeLayout(Metrics(c.width, c.valueColumn, c.arrowWidth), 0));
        EXPECT_EQ(layout.NameColumnWidth, c.name);
        EXPECT_EQ(layout.AxisColumnWidth, c.axis);
        EXPECT_EQ(layout.PlotWidth, c.plot);
        EXPECT_EQ(layout.SampleBarWidth, c.sampleBar);
        EXPECT_EQ(layout.GetPlotLeft(), c.name + c.axis + 10);
    }
}

TEST(GraphLayout, HeightsDependOnFontAndScrollRangeMode)
{
    CVisGraphLayout layout;
    GraphLayoutMetrics metrics = Metrics(1000, true);
    layout.ComputeLayout(metrics, 0);
    // 600 - bottom bar (16 + 4) - overview strip 5 - time axis (2 x 16 + 8)
    // - flag label line 16.
    EXPECT_EQ(layout.BottomBarHeight, 20);
    EXPECT_EQ(layout.RowAreaHeight, 519);
    EXPECT_EQ(layout.GetPlotRect().bottom, 519);

    metrics.ScrollRangeMode = ScrollRange::OneHour;
    metrics.TextHeight = 10;
    layout.ComputeLayout(metrics, 0);
    // The scroll bar's height wins over a small font; the strip is 10 px.
    EXPECT_EQ(layout.BottomBarHeight, 17);
    EXPECT_EQ(layout.RowAreaHeight, 600 - 17 - 10 - 40 - 10);
}

TEST(GraphLayout, RowScrollBarAppearsForTallRowsAndNarrowsThePlot)
{
    CVisGraphLayout layout;
    layout.FlagLevels = 2;
    const GraphLayoutMetrics metrics = Metrics(1000, true);
    layout.ComputeLayout(metrics, 100);
    ASSERT_FALSE(layout.RowScrollShown);
    const int page = layout.GetRowPage();
    EXPECT_EQ(page, 519 - 64 - 10);

    EXPECT_TRUE(layout.ComputeLayout(metrics, page + 1));
    EXPECT_TRUE(layout.RowScrollShown);
    EXPECT_EQ(layout.PlotWidth, 640 - 17);
    EXPECT_EQ(layout.SampleBarWidth, 150);
    const RECT bar = layout.GetRowScrollBarRect();
    EXPECT_EQ(bar.left, 1000 - 17);
    EXPECT_EQ(bar.bottom, layout.RowAreaHeight);

    // Fewer rows pull the position back into the bar's range.
    layout.RowScrollPos = 30;
    EXPECT_FALSE(layout.UpdateRowScrollBar(page + 10));
    EXPECT_EQ(layout.RowScrollPos, 10);

    // Rows that fit exactly hide it again and give the width back.
    EXPECT_TRUE(layout.UpdateRowScrollBar(page));
    EXPECT_FALSE(layout.RowScrollShown);
    EXPECT_EQ(layout.PlotWidth, 640);
    EXPECT_FALSE(layout.UpdateRowScrollBar(page));
}

TEST(GraphLayout, RowsTopFollowsChainBandAndRowScroll)
{
    CVisGraphLayout layout;
    layout.FlagLevels = 3;
    layout.RowScrollPos = 40;
    EXPECT_EQ(layout.GetRowsTop(), 101);
    layout.RowScrollShown = true;
    EXPECT_EQ(layout.GetRowsTop(), 61);
}

TEST(GraphLayout, BottomBarControlsSitUnderThePlot)
{
    CVisGraphLayout layout;
    layout.ComputeLayout(Metrics(1000, true), 0);
    const struct {
        int id;
        int left;
    } buttons[] = {{CVisGraphLayout::RangeBackPageButton, 210},
                   {CVisGraphLayout::RangeBackButton, 236},
                   {CVisGraphLayout::RangeForwardButton, 948},
                   {CVisGraphLayout::RangeForwardPageButton, 974}};
    for (const auto& button : buttons) {
        const RECT rect = layout.GetRangeButtonRect(button.id);
        EXPECT_EQ(rect.left, button.left) << button.id;
        EXPECT_EQ(rect.right - rect.left, 26);
        EXPECT_EQ(rect.top, 580);
        EXPECT_EQ(rect.bottom, 600);
    }
    const RECT wide = layout.GetTimeScrollerRect(false);
    EXPECT_EQ(wide.left, 210);
    EXPECT_EQ(wide.right, 1000);
    const RECT narrow = layout.GetTimeScrollerRect(true);
    EXPECT_EQ(narrow.left, 262);
    EXPECT_EQ(narrow.right, 948);
    EXPECT_EQ(narrow.top, 580);
}

TEST(GraphLayout, HitTestFindsEveryZone)
{
    CVisGraphLayout layout;
    layout.FlagLevels = 1;
    layout.ComputeLayout(Metrics(1000, true), 0);
    // Name 150, axis 50, plot 210..850, sample bar from 850; rows end at
    // 519, the flag label line is 16 px above the time axis, the bottom bar
    // starts at 580.
    const struct {
        POINT point;
        GraphHitZone zone;
    } cases[] = {
        {{10, 100}, GraphHitZone::NameColumn},
        {{100, 10}, GraphHitZone::NameColumn},
        {{150, 100}, GraphHitZone::NameSplitter},
        {{154, 100}, GraphHitZone::NameSplitter},
        {{155, 100}, GraphHitZone::AxisColumn},
        {{205, 100}, GraphHitZone::AxisSplitter},
        {{210, 100}, GraphHitZone::Plot},
        {{849, 100}, GraphHitZone::Plot},
        {{850, 100}, GraphHitZone::SampleBarSplitter},
        {{855, 100}, GraphHitZone::SampleBar},
        {{300, 10}, GraphHitZone::ChainArea},
        {{300, 32}, GraphHitZone::Plot},
        {{300, 519}, GraphHitZone::FlagLabelLine},
        {{300, 534}, GraphHitZone::FlagLabelLine},
        {{300, 535}, GraphHitZone::TimeAxis},
        {{900, 560}, GraphHitZone::SampleBar},
        {{300, 580}, GraphHitZone::BottomBar},
        {{852, 590}, GraphHitZone::BottomBar},
        {{100, 590}, GraphHitZone::ScrollRangeButton},
        {{207, 590}, GraphHitZone::ScrollRangeButton},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(layout.HitTest(c.point), c.zone) << c.point.x << "," << c.point.y;
        EXPECT_EQ(layout.HitZone, c.zone);
    }
}

} // namespace
