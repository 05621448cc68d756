/*
 * Computes the graph's column widths and heights from window metrics, decides whether the row
 * scroll bar is shown, and answers rectangles and hit zones from the stored results. ComputeLayout
 * stores the metrics, computes the columns, then updates the scroll bar. Because the bar narrows
 * the plot, UpdateRowScrollBar computes the columns again whenever the bar appears or disappears.
 * All getters read fields from the last computation, so ComputeLayout must run after any size or
 * metric change.
 */
#include "kelvora-app/views/graph/CVisGraphLayout.h"

#include <algorithm>

bool CVisGraphLayout::ComputeLayout(const GraphLayoutMetrics& metrics, int rowsHeight)
{
    m_metrics = metrics;
    ComputeColumns();
    return UpdateRowScrollBar(rowsHeight);
}

void CVisGraphLayout::ComputeColumns()
{
    const int width = m_metrics.ClientWidth;
    MinPlotWidth = 3 * m_metrics.HScrollArrowWidth + 104;
    BottomBarHeight = std::max(m_metrics.HScrollHeight, m_metrics.TextHeight + 4);
    PlotWidth = std::max(width - InfoMargin - HeaderMargin - 10, MinPlotWidth);
    AxisColumnWidth = std::max(width - HeaderMargin - PlotWidth - 10, MinAxisColumnWidth);
    if (m_metrics.ValueColumn) {
        // The sample bar is capped so the plot keeps 50 pixels. With a ValueMargin of 120 and a
        // plot of 150, the bar gets 100 and the plot keeps 50.
        SampleBarWidth = std::min(ValueMargin, PlotWidth - 50);
        PlotWidth -= SampleBarWidth;
    } else {
        SampleBarWidth = 0;
    }
    // The name column takes the width left over, never below zero.
    NameColumnWidth = std::max(width - (AxisColumnWidth + PlotWidth + SampleBarWidth + 10), 0);
    RowScrollBarWidth = m_metrics.VScrollWidth;
    // This reads the RowScrollShown value left by the last UpdateRowScrollBar.
    if (RowScrollShown)
        PlotWidth -= RowScrollBarWidth;
    // The row area is the client height minus the bottom bar, the overview strip, the time axis
    // and the flag label line.
    RowAreaHeight = m_metrics.ClientHeight - BottomBarHeight - GetOverviewStripHeight() - GetTimeAxisHeight() -
                    GetFlagLabelLineHeight();
}

bool CVisGraphLayout::UpdateRowScrollBar(int rowsHeight)
{
    const int page = GetRowPage();
    // For example, 800 pixels of rows with a page of 500 show the bar. A position of 400 is then
    // clamped to 300.
    const bool shown = page < rowsHeight;
    // The bar spans [0, rowsHeight - 1] with this page, so removed rows pull
    // the position back.
    RowScrollPos = shown ? std::clamp(RowScrollPos, 0, rowsHeight - page) : 0;
    // Returns true only when the bar's visibility changes, after the columns are recomputed for
    // the new plot width.
    if (shown == RowScrollShown)
        return false;
    RowScrollShown = shown;
    ComputeColumns();
    return true;
}

int CVisGraphLayout::GetOverviewStripHeight() const
{
    return m_metrics.ScrollRangeMode == ScrollRange::WholeDocument ? 5 : 10;
}

RECT CVisGraphLayout::GetPlotRect() const
{
    const int left = GetPlotLeft();
    return RECT{left, 0, left + PlotWidth, RowAreaHeight};
}

int CVisGraphLayout::GetRowsTop() const
{
    const int top = GetChainBandHeight() + 5;
    // The rows move up by the scroll position only while the bar is shown.
    return RowScrollShown ? top - RowScrollPos : top;
}

RECT CVisGraphLayout::GetRangeButtonRect(int id) const
{
    int left = 0;
    switch (id) {
    case RangeBackPageButton:
        left = GetPlotLeft();
        break;
    case RangeBackButton:
        left = GetPlotLeft() + RangeButtonWidth;
        break;
    case RangeForwardButton:
        left = m_metrics.ClientWidth - 2 * RangeButtonWidth;
        break;
    case RangeForwardPageButton:
        left = m_metrics.ClientWidth - RangeButtonWidth;
        break;
    default:
        // An unknown id gives an empty rectangle.
        return RECT{0, 0, 0, 0};
    }
    const int top = m_metrics.ClientHeight - BottomBarHeight;
    return RECT{left, top, left + RangeButtonWidth, top + BottomBarHeight};
}

RECT CVisGraphLayout::GetTimeScrollerRect(bool buttonsShown) const
{
    RECT rect{GetPlotLeft(), m_metrics.ClientHeight - BottomBarHeight, m_metrics.ClientWidth,
              m_metrics.ClientHeight};
    // With the range buttons shown, the scroller loses two button widths on each side.
    if (buttonsShown) {
        rect.left += 2 * RangeButtonWidth;
        rect.right -= 2 * RangeButtonWidth;
    }
    return rect;
}

RECT CVisGraphLayout::GetRowScrollBarRect() const
{
    return RECT{m_metrics.ClientWidth - RowScrollBarWidth, 0, m_metrics.ClientWidth, RowAreaHeight};
}

GraphHitZone CVisGraphLayout::HitTest(POINT point)
{
    GraphHitZone zone;
    // Each column's width plus its splitter is subtracted in turn. With a name column of 100, a
    // splitter of 4 and an axis column of 50, x = 102 leaves 2, giving NameSplitter. x = 130
    // leaves 30, then minus 54 gives -24, giving AxisColumn.
    int a = point.x - NameColumnWidth;
    if (a < 0) {
        zone = GraphHitZone::NameColumn;
    } else if (a < SplitterWidth) {
        zone = GraphHitZone::NameSplitter;
    } else if ((a -= AxisColumnWidth + SplitterWidth) < 0) {
        zone = GraphHitZone::AxisColumn;
    } else if (a < SplitterWidth) {
        zone = GraphHitZone::AxisSplitter;
    } else if ((a -= PlotWidth + SplitterWidth) < 0) {
        zone = GraphHitZone::Plot;
    } else if (a < SplitterWidth) {
        zone = GraphHitZone::SampleBarSplitter;
    } else {
        zone = GraphHitZone::SampleBar;
    }
    const bool underPlot = zone == GraphHitZone::Plot || zone == GraphHitZone::SampleBarSplitter ||
                           zone == GraphHitZone::SampleBar;
    // The bottom bar overrides the columns. It is the scroller bar under the plot and the range
    // buttons elsewhere.
    if (point.y >= m_metrics.ClientHeight - BottomBarHeight) {
        zone = underPlot ? GraphHitZone::BottomBar : GraphHitZone::ScrollRangeButton;
    } else if (zone == GraphHitZone::Plot) {
        if (point.y >= RowAreaHeight)
            zone = point.y < RowAreaHeight + m_metrics.TextHeight ? GraphHitZone::FlagLabelLine
                                                                   : GraphHitZone::TimeAxis;
        else if (point.y < GetChainBandHeight())
            zone = GraphHitZone::ChainArea;
    }
    // The zone is also kept in HitZone for later reads.
    HitZone = zone;
    return zone;
}
