#pragma once
// Geometry of the graph window, free of any window: the widths of the name,
// value-axis, plot and sample-bar columns, the heights of the row area and
// the bottom bar, the places of the bottom bar's controls, and the zone a
// point lies in. The window feeds it the client size and the font and
// system metrics it measured, and places its controls where this says.

#include "core/WinTypes.h"
#include "kelvora-app/views/graph/GraphHitZone.h"
#include "kelvora-app/views/ScrollRange.h"

// What the layout is computed from.
struct GraphLayoutMetrics {
    int ClientWidth = 0;
    int ClientHeight = 0;
    // tmHeight of the default font and of the bold font.
    int TextHeight = 0;
    int BoldTextHeight = 0;
    // SM_CXHSCROLL, SM_CYHSCROLL, SM_CXVSCROLL.
    int HScrollArrowWidth = 0;
    int HScrollHeight = 0;
    int VScrollWidth = 0;
    // The "ValueColumn" setting: the sample bar is shown.
    bool ValueColumn = true;
    // The overview strip is thinner in Whole Document mode.
    ScrollRange ScrollRangeMode = ScrollRange::WholeDocument;
};

class CVisGraphLayout {
public:
    static constexpr int SplitterWidth = 5;
    static constexpr int ChainLevelHeight = 32;
    static constexpr int RangeButtonWidth = 26;
    static constexpr int MinAxisColumnWidth = 6;

    // Steps 1 to 10 of the layout, then the row scroll bar's visibility for
    // rows of the given total height; when that visibility changes the
    // layout runs once more. Answers whether the bar's visibility changed.
    bool ComputeLayout(const GraphLayoutMetrics& metrics, int rowsHeight);
    // Shows or hides the row scroll bar for rows of the given total height
    // (keeping its position in range) and re-lays out when that changed;
    // answers whether it changed.
    bool UpdateRowScrollBar(int rowsHeight);

    // The row scroll bar's page: the row area below the chain band.
    int GetRowPage() const { return RowAreaHeight - FlagLevels * ChainLevelHeight - 10; }
    int GetPlotLeft() const { return NameColumnWidth + AxisColumnWidth + 2 * SplitterWidth; }
    RECT GetPlotRect() const;
    // Top of the first row: below the chain band, moved up by the row
    // scroll position while the bar is shown.
    int GetRowsTop() const;
    int GetChainBandHeight() const { return FlagLevels * ChainLevelHeight; }
    int GetOverviewStripHeight() const;
    int GetTimeAxisHeight() const { return 2 * m_metrics.BoldTextHeight + 8; }
    // The line of the flag labels between the rows and the time axis, so
    // that the labels leave the axis's date readable.
    int GetFlagLabelLineHeight() const { return m_metrics.TextHeight; }
    int GetTextHeight() const { return m_metrics.TextHeight; }
    int GetClientWidth() const { return m_metrics.ClientWidth; }
    int GetClientHeight() const { return m_metrics.ClientHeight; }

    // Control ids of the four scroll-range buttons.
    static constexpr int RangeForwardPageButton = 3800;
    static constexpr int RangeForwardButton = 3801;
    static constexpr int RangeBackPageButton = 3802;
    static constexpr int RangeBackButton = 3803;
    RECT GetRangeButtonRect(int id) const;
    // The time scroller in the bottom bar; narrower when the range buttons
    // are shown (every mode but Whole Document).
    RECT GetTimeScrollerRect(bool buttonsShown) const;
    RECT GetRowScrollBarRect() const;

    // Sets HitZone from a point in client coordinates and answers it.
    GraphHitZone HitTest(POINT point);

    // Preferred widths (settings) and computed ones.
    int InfoMargin = 50;
    int AxisColumnWidth = 0;
    int AxisColumnRight = 0;
    int ValueMargin = 150;
    int SampleBarWidth = 0;
    int HeaderMargin = 150;
    int NameColumnWidth = 0;
    int PlotWidth = 0;
    int RowAreaHeight = 0;
    int BottomBarHeight = 0;
    int MinPlotWidth = 0;
    int RowScrollBarWidth = 0;
    bool RowScrollShown = false;
    // Position of the row scroll bar while it is shown.
    int RowScrollPos = 0;
    // The flag list's highest chain level: one 32-px band each.
    int FlagLevels = 0;
    GraphHitZone HitZone = GraphHitZone::BottomBar;

private:
    void ComputeColumns();

    GraphLayoutMetrics m_metrics;
};
