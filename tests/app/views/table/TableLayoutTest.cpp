// The table's geometry: the share of the time and flag columns, whatever
// widths a trace stores, the header height, the hit zones and the bounds of
// the column border drags.

#include "kelvora-app/views/table/TableLayout.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TableMetrics Metrics(int width, bool oneLine = false)
{
    TableMetrics m;
    m.ClientWidth = width;
    m.ClientHeight = 600;
    m.TextHeight = 13;
    m.OneHeaderLine = oneLine;
    return m;
}

TEST(TableLayoutTest, ColumnWidthsFromStoredPreferences)
{
    // Left reserve 68, right strip 30: m = width - 108.
    struct Case {
        const char* name;
        int width;
        int time;
        int flag;
        int timeWidth;
        int flagWidth;
    };
    const Case cases[] = {
        {"wide window keeps both", 1108, 150, 150, 150, 150},
        {"narrow window shares 1:1", 308, 150, 150, 100, 100},
        {"shares in proportion", 408, 300, 100, 225, 75},
        {"zero sum shares alike", 308, 0, 0, 0, 0},
        {"negative counts as zero", 308, -150, 150, 0, 150},
        {"huge values do not overflow", 1108, INT_MAX, INT_MAX, 500, 500},
        {"window smaller than its fixed parts", 50, 150, 150, -29, -29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableLayout layout;
        layout.Compute(Metrics(c.width), c.time, c.flag);
        EXPECT_EQ(layout.TimeColumnWidth, c.timeWidth);
        EXPECT_EQ(layout.FlagColumnWidth, c.flagWidth);
        // The columns and borders fill the window up to the right strip.
        EXPECT_EQ(layout.GetSignalAreaRight() + 5 + layout.FlagColumnWidth, c.width - layout.RightStripWidth);
    }
}

TEST(TableLayoutTest, HeaderAndRowHeights)
{
    TableLayout layout;
    layout.Compute(Metrics(800, true), 150, 150);
    EXPECT_EQ(layout.HeaderHeight, 13 + 6);
    EXPECT_EQ(layout.RowHeight, 17);
    // (600 - 19 - 17 - 8) / 17
    EXPECT_EQ(layout.VisibleRows, 32);
    layout.Compute(Metrics(800, false), 150, 150);
    EXPECT_EQ(layout.HeaderHeight, 2 * 13 + 6);
}

TEST(TableLayoutTest, HitZones)
{
    TableLayout layout;
    layout.Compute(Metrics(1108), 150, 150);
    const int bottom = 600 - layout.BottomBarHeight;
    const int flagLeft = layout.GetSignalAreaRight() + 5;
    const struct {
        POINT point;
        TableZone zone;
    } cases[] = {
        {{10, 100}, ZoneTimeColumn},
        {{152, 100}, ZoneTimeBorder},
        {{300, 10}, ZoneHeader},
        {{300, 100}, ZoneSignalArea},
        {{300, bottom}, ZoneSignalBottomBar},
        {{flagLeft - 2, 100}, ZoneFlagBorder},
        {{flagLeft + 10, 100}, ZoneFlagColumn},
        {{flagLeft + 10, bottom}, ZoneFlagBottomBar},
        {{flagLeft + 150, 100}, ZoneRightStrip},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout.HitTestZone(c.point), c.zone) << c.point.x << "," << c.point.y;
}

TEST(TableLayoutTest, BorderDragsStayInsideTheWindow)
{
    TableLayout layout;
    layout.Compute(Metrics(1108), 150, 150);
    int time = 0;
    int flag = 0;
    // Past x 0: the time column vanishes, the flag column keeps its width.
    EXPECT_EQ(layout.TrackTimeBorder(150, -40, &time, &flag), 0);
    EXPECT_EQ(time, 0);
    EXPECT_EQ(flag, 150);
    // To the right it stops where the flag column and the reserve still fit.
    layout.TrackTimeBorder(150, 5000, &time, &flag);
    EXPECT_EQ(time, 1108 - 30 - 68 - 150 - 10);
    // The flag border past the right edge: no flag column.
    EXPECT_EQ(layout.TrackFlagBorder(900, 2000, &time, &flag), 1108 - 30 - 5);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(time, 150);
    EXPECT_EQ(layout.TrackFlagBorder(900, 880, &time, &flag), 1108 - 30 - 170 - 5);
    EXPECT_EQ(flag, 170);
    // A window narrower than its fixed parts gives no negative bound.
    layout.Compute(Metrics(60), 150, 150);
    layout.TrackTimeBorder(0, 100, &time, &flag);
    EXPECT_EQ(time, 0);
    layout.TrackFlagBorder(100, 0, &time, &flag);
    EXPECT_EQ(flag, 0);
}

} // namespace
