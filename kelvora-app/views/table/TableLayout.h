#pragma once
// The geometry of the table window: the time column on the left, the signal
// area, the flag column and the right strip with the scroll tool; the row
// and header heights from the font; the hit zones; and the bounds of the
// column border drags. The preferred widths come from the trace and may be
// anything: negative ones count as 0, a zero sum shares 1:1, and the
// arithmetic is 64-bit, so no stored pair can break the layout.

#include "core/WinTypes.h"

struct TableMetrics {
    int ClientWidth = 0;
    int ClientHeight = 0;
    int TextHeight = 0;
    // "SecondaryHdrText" 4: the headers have no second line.
    bool OneHeaderLine = false;
    int HorizontalArrowWidth = 17;  // SM_CXHSCROLL
    int HorizontalBarHeight = 17;   // SM_CYHSCROLL
    int VerticalBarWidth = 17;      // SM_CXVSCROLL
};

enum TableZone : int {
    ZoneTimeColumn = 1,
    ZoneTimeBorder = 2,
    ZoneHeader = 3,
    ZoneSignalArea = 4,
    ZoneFlagBorder = 5,
    ZoneFlagColumn = 6,
    ZoneSignalBottomBar = 7,
    ZoneRightStrip = 8,
    ZoneFlagBottomBar = 9,
};

class TableLayout {
public:
    static constexpr int kDefaultColumnWidth = 150;
    static constexpr int kBorderWidth = 5;
    static constexpr int kOverviewStripWidth = 10;
    static constexpr int kStepButtonHeight = 18;

    void Compute(const TableMetrics& metrics, int preferredTime, int preferredFlag);

    int GetSignalAreaLeft() const { return TimeColumnWidth + kBorderWidth; }
    int GetSignalAreaRight() const { return GetSignalAreaLeft() + SignalAreaWidth; }
    int GetStripLeft() const { return ClientWidth - RightStripWidth; }
    int GetFlagColumnLeft() const { return GetStripLeft() - FlagColumnWidth - 1; }
    int GetScrollToolWidth() const;
    // The top of body row r.
    int GetRowTop(int row) const { return HeaderHeight + RowHeight * row + 7; }
    TableZone HitTestZone(POINT point) const;

    // A drag of the time column's border from pressX to x: the new preferred
    // widths (the flag column keeps its width) and the tracker's x.
    int TrackTimeBorder(int pressX, int x, int* preferredTime, int* preferredFlag) const;
    // The same for the flag column's border.
    int TrackFlagBorder(int pressX, int x, int* preferredTime, int* preferredFlag) const;

    TableMetrics Metrics;
    int ClientWidth = 0;
    int ClientHeight = 0;
    int RowHeight = 0;
    int HeaderHeight = 0;
    int LeftReserve = 0;
    int BottomBarHeight = 0;
    int RightStripWidth = 0;
    int TimeColumnWidth = 0;
    int FlagColumnWidth = 0;
    int SignalAreaWidth = 0;
    int VisibleRows = 0;
};
