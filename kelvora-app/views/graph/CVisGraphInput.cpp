// The graph's keys, wheel, timers and focus: Esc ends modes and drags, the
// arrows step time, the wheel scrolls the rows (the zoom tool taking Ctrl
// and Shift first), and redraws wait for the 75-ms tick while something is
// dragged. Keys the graph leaves go to the main window's tool-box keys.

#include "kelvora-app/views/graph/CVisGraph.h"

#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "kelvora-app/views/CKelvoraView.h"
#include "kelvora-app/views/IViewHost.h"
#include "platform/KeyState.h"
#include "platform/SystemColors.h"
#include "platform/WinMessages.h"

#include <algorithm>

void CVisGraph::OnActivate(bool shown)
{
    if (!shown) {
        // A hidden window keeps no input mode.
        SetFlagsMode = false;
        MeasureBinaryMode = false;
        EndChainDimensioning();
        return;
    }
    UpdatePropertyToolBox(2);
    if (IViewHost* host = GetViewHost())
        host->UpdateToolBoxes(kMeasureToolBox, nullptr, false);
}

void CVisGraph::OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags)
{
    if (ZoomTool.OnKeyDown(virtualKey))
        return;
    if (virtualKey == VK_ESCAPE) {
        if (FlagDragging || IsPressed() || IsDragging() || SetFlagsMode || MeasureBinaryMode ||
            IsMeasureTimeSpansMode()) {
            SetFlagsMode = false;
            MeasureBinaryMode = false;
            if (FlagDragging)
                EndFlagDrag();
            CancelDrag();
            EndChainDimensioning();
        } else if (GetDocument()->SelectSignals(-4, 0)) {
            // Hint 2 skips this window's view: the names are redrawn here.
            RedrawSignalArea(false, true);
            NotifySelectionChanged(GetView());
        }
        return;
    }
    if (IsPressed() || IsDragging() || FlagDragging)
        return;
    const UINT modifiers = plat::GetKeyModifiers();
    const bool shift = (modifiers & MK_SHIFT) != 0;
    if (IViewHost* host = GetViewHost())
        if (host->HandleToolBoxHotKey(shift, (modifiers & MK_CONTROL) != 0, virtualKey))
            return;
    if (virtualKey == VK_LEFT || virtualKey == VK_RIGHT)
        StepTime(virtualKey == VK_RIGHT, shift);
    if ((virtualKey == VK_PRIOR || virtualKey == VK_NEXT) && Layout.RowScrollShown)
        OnRowScroll(virtualKey == VK_PRIOR ? CScrollBarCtrl::SB_PAGEUP : CScrollBarCtrl::SB_PAGEDOWN, 0);
    OnSignalKeyDown(virtualKey);
    CKelvoraVisWnd::OnKeyDown(virtualKey, repeatCount, flags);
}

bool CVisGraph::StepTime(bool forward, bool page)
{
    SyncDocumentRange();
    GraphTimeScroller& scroller = Time.TimeScroller;
    const std::int64_t before = scroller.Position;
    const std::int64_t step = page ? scroller.Page : scroller.Line;
    scroller.SetPos(forward ? before + step : before - step);
    if (scroller.Position != before) {
        ApplyRequests();
        InvalidateAll();
        return true;
    }
    // At the end of the scroll range the range itself moves on.
    std::int64_t distance = std::max<std::int64_t>(1, static_cast<std::int64_t>(Layout.PlotWidth / (Time.TimeScale * 30)));
    if (page)
        distance *= 5;
    return ScrollToTime(forward ? Time.RangeStart + distance : Time.RangeStart - distance);
}

bool CVisGraph::OnMouseWheel(UINT flags, short delta, POINT point)
{
    ScreenToClient(&point);
    const GraphHitZone zone = Layout.HitTest(point);
    if (ZoomTool.OnMouseWheel(flags, delta, point, zone))
        return true;
    if (!Layout.RowScrollShown)
        return true;
    // A wheel turn during a press on a name cell makes it a row drag.
    StartDragByWheel();
    const int lines = plat::GetWheelScrollLines();
    ScrollRowsTo(Layout.RowScrollPos + (delta > 0 ? -1 : 1) * lines * RowLineStep);
    return true;
}

void CVisGraph::OnTimer(UINT id)
{
    if (id == DeferredRedrawTimer) {
        if (ChangesPending) {
            ChangesPending = false;
            InvalidateAll();
            UpdateWindow();
        }
        if (Overshoot != 0)
            ScrollToTime(Time.RangeStart +
                         static_cast<std::int64_t>(Layout.PlotWidth * Overshoot / (200 * Time.TimeScale)));
        return;
    }
    if (id != kDragScrollTimer) {
        CKelvoraVisWnd::OnTimer(id);
        return;
    }
    // The rows follow a drag that holds the pointer above or below them.
    const int top = Layout.FlagLevels * CVisGraphLayout::ChainLevelHeight;
    const int y = m_dragPoint.y;
    if (y < top)
        ScrollRowsTo(y + Layout.RowScrollPos - top);
    else if (y > Layout.RowAreaHeight)
        ScrollRowsTo(Layout.RowScrollPos + (y - Layout.RowAreaHeight));
}

void CVisGraph::OnSetFocus(plat::Wnd* oldWnd)
{
    CKelvoraVisWnd::OnSetFocus(oldWnd);
    // The focused row's cell is drawn as focused only while the graph has the keys.
    RedrawSignalArea(false, false);
    UpdatePropertyToolBox(2);
}

void CVisGraph::OnKillFocus(plat::Wnd* newWnd)
{
    CKelvoraVisWnd::OnKillFocus(newWnd);
    RedrawSignalArea(false, false);
}
