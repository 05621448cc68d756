// What the graph paints under its overlay (name column, value axes, time
// axis, overview strip), the row jobs, and the overlay itself.

#include "kelvora-app/views/graph/CVisGraph.h"

#include "core/CXmlArchive.h"
#include "core/TimeStamp.h"
#include "ui/gfx/GraphEx.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/flags/MeasureValuesSwitch.h"
#include "kelvora-app/views/graph/CFlagOverlay.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/views/graph/CVisGraphJob.h"
#include "kelvora-app/views/graph/GraphOverviewStrip.h"
#include "kelvora-app/views/graph/GraphTimeAxis.h"
#include "kelvora-app/views/graph/GraphTimeSpan.h"
#include "kelvora-app/views/graph/GraphValueAxes.h"
#include "kelvora-app/views/IViewHost.h"
#include "kelvora-app/views/SignalHeaderCell.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/Resources.h"
#include "platform/SystemColors.h"
#include "signals/CSignal.h"
#include "signals/CSignalAxis.h"
#include "signals/PresentationSettings.h"

#include <algorithm>
#include <array>

// Indexes the table by the numeric value of ScrollRangeMode, so the order must follow the
// ScrollRange enumerators. A value beyond the table gives an empty string.
std::wstring CVisGraph::GetScrollRangeText() const
{
    // The items of the View menu's "Scroll &Range" popup without their '&'.
    static const std::array<const wchar_t*, 5> texts{L"Whole Document", L"One Day", L"One Hour", L"One Minute",
                                                     L"One Second"};
    const auto mode = static_cast<std::size_t>(Time.ScrollRangeMode);
    return mode < texts.size() ? texts[mode] : L"";
}

// The overview strip sits directly on top of the bottom bar and runs from the plot's left edge to
// the right edge of the client area.
RECT CVisGraph::GetOverviewStripRect() const
{
    const int bottom = Layout.GetClientHeight() - Layout.BottomBarHeight;
    return RECT{Layout.GetPlotLeft(), bottom - Layout.GetOverviewStripHeight(), Layout.GetClientWidth(), bottom};
}

// Range, row scroll bar and visible start are brought up to date first, so every part drawn below
// works from the same state.
void CVisGraph::DrawBackground(plat::DC& dc, const RECT& client)
{
    SyncDocumentRange();
    UpdateRowScrollBar();
    Time.SyncVisibleStart();
    const int plotLeft = Layout.GetPlotLeft();
    DrawDropDownLabel(dc, RECT{client.left, client.bottom - Layout.BottomBarHeight, plotLeft, client.bottom},
                      GetScrollRangeText());
    DrawNameColumn(dc, false);
    DrawAxisColumn(dc);

    // The top is the smaller of RowAreaHeight and five pixels below the chain band. The overview
    // strip returns the height it used, and that is cut from the bottom so the time axis sits
    // above the strip.
    RECT area{plotLeft, std::min(Layout.RowAreaHeight, Layout.GetChainBandHeight() + 5), client.right,
              client.bottom - Layout.BottomBarHeight};
    area.bottom -= DrawOverviewStrip(&dc, area);
    DrawTimeAxis(dc, area);
    DrawSampleBar(dc);
}

TimeAxisContext CVisGraph::MakeTimeAxisContext() const
{
    CKelvoraDoc* document = GetDocument();
    TimeAxisContext context;
    context.TimeScale = Time.TimeScale;
    context.DocumentStart = document->GetStartTime();
    // Absolute time aligns ticks to local midnight. Relative time aligns them to zero when
    // relative signals exist, and to the document start otherwise.
    if (!document->ShowsRelativeTime())
        context.Alignment = TimeAxisAlignment::LocalMidnight;
    else if (document->HasRelativeSignals())
        context.Alignment = TimeAxisAlignment::Zero;
    else
        context.Alignment = TimeAxisAlignment::DocumentStart;
    // The formatter captures the document pointer, so the context must not outlive the document.
    context.FormatTime = [document](std::int64_t t) { return document->FormatTime(TimeStamp().FromNanoseconds(t), 8); };
    return context;
}

void CVisGraph::DrawTimeAxis(plat::DC& dc, const RECT& rect)
{
    TimeAxisContext context = MakeTimeAxisContext();
    // Under the value-axis column and its splitters nothing else is drawn.
    context.LabelRoomLeft = rect.left - Layout.NameColumnWidth;
    const std::int64_t from = Time.VisibleStart;
    // Pixel width divided by the scale gives the visible duration. Example: 500 pixels at a scale
    // of 0.001 gives 500000.
    const auto span = static_cast<std::int64_t>(double(rect.right - rect.left) / Time.TimeScale);
    ::DrawTimeAxis(dc, &rect, from, from + span, context);
}

// Copies the document, scroll-range and visible spans into the strip's state. Returns the height
// the strip drew.
int CVisGraph::DrawOverviewStrip(plat::DC* dc, const RECT& rect) const
{
    OverviewStripState state;
    state.WholeDocument = Time.ScrollRangeMode == ScrollRange::WholeDocument;
    state.DocumentStart = Time.GetDocumentStart();
    state.DocumentEnd = Time.GetDocumentEnd();
    state.RangeStart = Time.RangeStart;
    state.RangeSpan = Time.GetScrollRangeSpan();
    state.VisibleStart = Time.VisibleStart;
    state.VisibleSpan = Time.GetVisibleSpan();
    return ::DrawOverviewStrip(dc, rect, state);
}

// Returns true only when it scrolled the rows to bring the focused signal into view. A column
// narrower than 7 pixels is not drawn at all.
bool CVisGraph::DrawNameColumn(plat::DC& dc, bool ensureFocusVisible)
{
    const int width = Layout.NameColumnWidth;
    if (width < 7)
        return false;
    const bool compact = IsCompact();
    const int gap = compact ? 2 : 5;
    const int levels = Layout.FlagLevels;
    const RECT client{0, 0, Layout.GetClientWidth(), Layout.GetClientHeight()};
    const int saved = dc.SaveDC();
    dc.SelectObject(*GetDefaultFont());
    // The flag-level header is drawn under its own clip. The DC is then restored and saved again,
    // so the clipping that follows starts fresh.
    if (levels > 0) {
        dc.IntersectClipRect(RECT{5, 5, width, Layout.RowAreaHeight - gap});
        SignalHeaderCell cell;
        cell.NonSignal = true;
        cell.Primary = plat::LoadString(210);
        DrawSignalHeaderCell(dc, RECT{5, 5, width, levels * CVisGraphLayout::ChainLevelHeight + (compact ? 3 : 0)},
                             cell);
        dc.RestoreDC(saved);
        dc.SaveDC();
    }
    {
        SignalHeaderCell cell;
        cell.NonSignal = true;
        cell.Primary = plat::LoadString(211);
        DrawSignalHeaderCell(dc,
                             RECT{5, Layout.RowAreaHeight, width,
                                  client.bottom - Layout.BottomBarHeight - Layout.GetOverviewStripHeight()},
                             cell);
    }

    // The rows begin below the flag levels. Name cells are clipped to a band starting one gap
    // lower and ending five pixels above the row area's bottom.
    const int top = levels * CVisGraphLayout::ChainLevelHeight + (compact ? 3 : 0);
    const RECT area{5, top, width, Layout.RowAreaHeight};
    if (area.top < area.bottom)
        dc.FillSolidRect(area, plat::GetSysColor(COLOR_WINDOW));
    const RECT band{5, top + gap, width, Layout.RowAreaHeight - 5};
    dc.IntersectClipRect(band);

    CKelvoraDoc* document = GetDocument();
    const std::vector<CSignal*>& signals = document->GetSignals();
    const int focus = document->GetFocusSignalIndex();
    const bool windowFocused = HasKeyboardFocus();
    const CVisGraphRows rows = MakeRows();
    const bool dragging = IsDragging();
    DropMark mark;
    mark.Top = top;
    // Visits each plot row once, tracking the drop mark while dragging and drawing only the name
    // cells that overlap the band.
    rows.ForEachPlotRow([&](const GraphRowVisit& visit) {
        CSignal* signal = signals[static_cast<std::size_t>(visit.Index)];
        const bool focused = visit.Index == focus && windowFocused;
        // The dragged signals land after every row whose lower half the
        // pointer has passed, and after the rows scrolled away above.
        if (dragging && (m_dragPoint.y > (visit.LineTop + visit.LineBottom) / 2 || visit.LineBottom < top)) {
            // The mark is clamped into the band and moved up by one gap inside stacks. Only
            // unselected rows above it count toward the drop index.
            const bool stacked = rows.IsStacked(visit.Index);
            mark.Top = std::clamp(visit.LineBottom - (stacked ? gap : 0), top, Layout.RowAreaHeight - 5);
            mark.Before = visit.Index;
            if (!signal->IsSelected())
                ++mark.UnselectedAbove;
        }
        const RECT cell = rows.GetNameCell(visit.Index, visit.LineTop);
        if (cell.bottom > band.top && cell.top < band.bottom) {
            SignalHeaderCell info;
            SignalNameShortening rule;
            info.Primary = GetSignalHeaderText(*signal, true, &rule);
            info.PrimaryRule = rule;
            info.Secondary = GetSignalHeaderText(*signal, false, &rule);
            info.SecondaryRule = rule;
            info.Selected = signal->IsSelected();
            info.Focused = focused;
            info.WindowFocused = windowFocused;
            info.TimeOffset = signal->GetTimeOffset();
            // Marked stacked when further members of the stack follow this row.
            info.Stacked = rows.GetStackExtent(visit.Index).After > 0;
            info.Linked = signal->IsLinked();
            DrawSignalHeaderCell(dc, cell, info);
        }
        return true;
    });
    dc.RestoreDC(saved);
    if (dragging) {
        SetDropIndex(mark.UnselectedAbove);
        DrawDropMark(dc, mark, rows);
    }
    // Scrolling is tried only when asked for, with keyboard focus, a focused signal and a visible
    // row scroll bar.
    if (!ensureFocusVisible || !windowFocused || focus < 0 || !Layout.RowScrollShown)
        return false;
    // The focused row may lie beyond the band, where the row walk stops.
    int lineTop = Layout.GetRowsTop();
    // Sums the heights of the shown rows before the focus, adding a gap only after rows that are
    // not stacked.
    for (int i = 0; i < focus; ++i)
        if (signals[static_cast<std::size_t>(i)]->IsShown())
            lineTop += rows.GetLineHeight(i) + (rows.IsStacked(i) ? 0 : gap);
    const RECT cell = rows.GetNameCell(focus, lineTop);
    int scrollBy = 0;
    // Scrolls up to the band's top, or down by the overshoot without pushing the row's top above
    // the band. Example: band 40..300, lineTop 280, cell bottom 320 gives min(20, 240) = 20.
    if (lineTop < band.top)
        scrollBy = lineTop - band.top;
    else if (cell.bottom > band.bottom)
        scrollBy = std::min(cell.bottom - band.bottom, lineTop - band.top);
    if (scrollBy == 0)
        return false;
    Layout.RowScrollPos = std::max(0, Layout.RowScrollPos + scrollBy);
    Layout.UpdateRowScrollBar(rows.GetTotalHeight());
    PlaceRowScrollBar();
    return true;
}

// The bar is one gap high. Its indent per stack member is min(fontHeight, width / 2 / size).
// Example: width 200, a 4-member stack and font height 16 give min(16, 25) = 16.
void CVisGraph::DrawDropMark(plat::DC& dc, const DropMark& mark, const CVisGraphRows& rows) const
{
    const int gap = rows.GetGap();
    const int fontHeight = GetFontHeight();
    const int width = Layout.NameColumnWidth;
    RECT bar{5, mark.Top, width, mark.Top + gap};
    // The bar keeps to the indentation of the stack it lies in or next to.
    const auto indent = [&](int stackSize) { return std::min(fontHeight, width / 2 / std::max(1, stackSize)); };
    const int next = mark.Before < 0 ? NextShownSignal(-1, 1) : NextShownSignal(mark.Before, 1);
    const CSignal* first = GetFirstSelected();
    const CSignal* last = GetLastSelected();
    const std::vector<CSignal*>& signals = GetDocument()->GetSignals();
    const auto stackOf = [&](const CSignal* signal) {
        const auto it = std::find(signals.begin(), signals.end(), signal);
        return it == signals.end() ? -1 : rows.GetPlotRowFirst(static_cast<int>(it - signals.begin()));
    };
    // The bar is indented in three cases: inside a stack; after the stack holding the first
    // selected signal; or before the stack holding the last selected signal.
    if (mark.Before >= 0 && next >= 0 && rows.IsStacked(mark.Before)) {
        const GraphStackExtent extent = rows.GetStackExtent(next);
        const int d = indent(extent.Total);
        bar.left += d * extent.After + d / 2;
        bar.right -= d / 2 + d * (extent.Total - extent.After - 2);
    } else if (mark.Before >= 0 && first != nullptr && rows.GetPlotRowFirst(mark.Before) == stackOf(first)) {
        const int size = rows.GetStackExtent(rows.GetPlotRowFirst(mark.Before)).Total;
        bar.right -= indent(size) * (size - 1);
    } else if (next >= 0 && last != nullptr && rows.GetPlotRowFirst(next) == stackOf(last)) {
        const int size = rows.GetStackExtent(next).Total;
        bar.left += indent(size) * (size - 1);
    }
    // A window-coloured bar is filled first. Then, when taller than 3 pixels, it is inset by a
    // pixel at top and bottom and filled with text colour, which leaves a border.
    dc.FillSolidRect(bar, plat::GetSysColor(COLOR_WINDOW));
    if (bar.bottom - bar.top > 3) {
        ++bar.top;
        --bar.bottom;
    }
    dc.FillSolidRect(bar, plat::GetSysColor(COLOR_WINDOWTEXT));
}

void CVisGraph::DrawAxisColumn(plat::DC& dc)
{
    const RECT column = GraphValueAxes::GetAxisColumnRect(Layout);
    // AxisColumnRight is recorded even for an empty column, because DrawOverlay passes it when
    // drawing measure values.
    Layout.AxisColumnRight = column.right;
    if (column.left >= column.right || column.top >= column.bottom)
        return;
    dc.FillSolidRect(column, plat::GetSysColor(COLOR_WINDOW));
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(column);
    CKelvoraDoc* document = GetDocument();
    const std::vector<CSignal*>& signals = document->GetSignals();
    const auto same = [&signals](int a, int b) {
        return signals[static_cast<std::size_t>(a)]->GetAxis().IsSameAxis(signals[static_cast<std::size_t>(b)]->GetAxis());
    };
    // Signals are grouped by whether they share an axis. The first member of each group draws the
    // axis for all of them, and floating groups pass false as the last argument.
    const std::vector<GraphAxisPlacement> axes = GraphValueAxes::PlaceAxes(
        MakeRows(), GraphValueAxes::Describe(signals, document->GetCurrentSignal()), same, Layout);
    for (const GraphAxisPlacement& axis : axes) {
        std::vector<CSignal*> members;
        for (int index : axis.Group.Members)
            members.push_back(signals[static_cast<std::size_t>(index)]);
        if (!members.empty())
            members.front()->GetAxis().Draw(dc, axis.Rect, members, axis.Several, !axis.Group.Floating);
    }
    dc.RestoreDC(saved);
}

// Redraws only the name and axis columns, left of the plot. If the rows were scrolled, the whole
// window is invalidated.
void CVisGraph::RedrawSignalArea(bool ensureFocusVisible, bool notify)
{
    if (std::unique_ptr<plat::DC> dc = BeginIncrementalDraw()) {
        const bool scrolled = DrawNameColumn(*dc, ensureFocusVisible);
        DrawAxisColumn(*dc);
        const RECT shown{0, 0, Layout.GetPlotLeft(), Layout.GetClientHeight()};
        EndIncrementalDraw(std::move(dc), &shown);
        // The rows moved to show the focused one: everything is drawn anew.
        if (scrolled)
            InvalidateAll();
    }
    if (!notify)
        return;
    // With notify set, the window is invalidated when measure values are drawn, and the tool boxes
    // are refreshed while the window is visible.
    if (GetDrawMeasureValues())
        Invalidate(false);
    if (IsWindowVisible()) {
        UpdatePropertyToolBox(1);
        if (IViewHost* host = GetViewHost())
            host->UpdateToolBoxes(kMeasureToolBox, nullptr, false);
    }
}

void CVisGraph::QueueJobs()
{
    // Nothing is queued without plot width. Otherwise each plot row that overlaps the clip band
    // gets one job.
    if (Layout.PlotWidth <= 0)
        return;
    CKelvoraDoc* document = GetDocument();
    const std::vector<CSignal*>& signals = document->GetSignals();
    const int left = Layout.GetPlotLeft();
    const int right = left + Layout.PlotWidth;
    const RECT clip{left, Layout.GetChainBandHeight() + 5, right, Layout.RowAreaHeight - 5};
    const CVisGraphRows rows = MakeRows();
    const std::wstring path = document->GetPathName();
    rows.ForEachPlotRow([&](const GraphRowVisit& visit) {
        // Every member of a stack draws over the whole stack.
        const GraphStackExtent extent = rows.GetStackExtent(visit.Index);
        RECT row{left, visit.StackTop, right, visit.LineBottom};
        // A stack member's row covers its whole stack: StackTop plus StackedLineHeight for each
        // member but the last, plus LastHeight. So three members span 2 × StackedLineHeight +
        // LastHeight.
        if (extent.Total > 1)
            row.bottom = visit.StackTop + CVisGraphRows::StackedLineHeight * (extent.Total - 1) + extent.LastHeight;
        if (row.top <= clip.bottom && row.bottom >= clip.top) {
            CSignal* signal = signals[static_cast<std::size_t>(visit.Index)];
            AddJob(std::make_unique<CVisGraphJob>(signal, visit.Index, clip, row, Time.TimeScale,
                                                  Time.VisibleStart - 1, signal->IsBackground(), path,
                                                  signal->ReadSettingsBlock()));
        }
        return true;
    });
}

void CVisGraph::RunJob(plat::DC& dc, std::unique_ptr<IJob>& job, bool& atHead)
{
    // Runs one step of the row job per call. Read errors are posted as failures without stopping
    // the job, and the job is released once Step reports it finished.
    auto* rowJob = static_cast<CVisGraphJob*>(job.get());
    atHead = rowJob->RunsAtHead();
    const bool finished = rowJob->Step(dc);
    if (const DM::ResultCode code = rowJob->TakeReadError(); code != DM::Result::Success)
        PostJobFailure({JobFailureKind::BlockRead, rowJob->GetSignalName(), {}, code});
    if (finished)
        job.reset();
}

void CVisGraph::DrawOverlay(plat::DC& dc, const RECT& client)
{
    CKelvoraDoc* document = GetDocument();
    const CFlagList& flags = document->GetFlagList();
    FlagOverlayLayout layout;
    layout.client = client;
    layout.plotLeft = Layout.GetPlotLeft();
    layout.plotRight = layout.plotLeft + Layout.PlotWidth;
    layout.rowAreaHeight = Layout.RowAreaHeight;
    layout.levelCount = Layout.FlagLevels;
    layout.visibleStart = Time.VisibleStart;
    layout.timeScale = Time.TimeScale;
    const CFlagOverlay overlay(flags, layout);

    // The flags are drawn first and the zoom band last, so the band lies on top. Each section
    // saves the DC before drawing and restores it to the first saved state afterwards.
    const int saved = dc.SaveDC();
    dc.SelectObject(*GetDefaultFont());
    FlagOverlayOptions options;
    options.shadeBetweenCursors = ShadeBetweenCursors;
    options.documentEnd = document->GetEndTime();
    overlay.Draw(dc, options);
    dc.RestoreDC(saved);

    const CVisGraphRows rows = MakeRows();
    const std::vector<CSignal*>& signals = document->GetSignals();
    CSignal* current = document->GetCurrentSignal();
    // Measure values are drawn for the current signal only when that feature is on and the signal
    // has a plot row, and they use the row's stack rectangle.
    if (GetDrawMeasureValues() && current != nullptr) {
        const auto found = std::find(signals.begin(), signals.end(), current);
        RECT line{};
        RECT stack{layout.plotLeft, 0, layout.plotRight, 0};
        if (found != signals.end() && rows.FindPlotRow(int(found - signals.begin()), 0, &line, &stack) >= 0) {
            dc.SaveDC();
            overlay.DrawMeasureValues(dc, *current, stack, Layout.AxisColumnRight);
            dc.RestoreDC(saved);
        }
    }

    // Lets dimension drawing find a signal's line. It returns false for signals that are not in
    // the list or have no plot row.
    const SignalRowFinder findRow = [&](const CSignal* signal, int* top, int* bottom) {
        const auto found = std::find(signals.begin(), signals.end(), signal);
        if (found == signals.end())
            return false;
        RECT line{};
        RECT stack{};
        if (rows.FindPlotRow(int(found - signals.begin()), 0, &line, &stack) < 0)
            return false;
        *top = line.top;
        *bottom = line.bottom;
        return true;
    };
    const TimeSpanPainter paint = [](plat::DC& target, const FlagTimeSpan& span) {
        DrawTimeSpan(target, span.span, span.clip, span.length, span.colour, span.labelAbove, nullptr);
    };
    dc.SaveDC();
    overlay.DrawDimensions(dc, findRow, paint);
    dc.RestoreDC(saved);
    ZoomTool.DrawBand(dc);
}
