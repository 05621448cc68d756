// The graph's input over its name column: selection, re-ordering and
// stacking of rows by drag and drop, the signal context menu, and scrolling
// the rows by keys, wheel and while a drag holds the pointer outside them.

#include "kelvora-app/views/graph/CVisGraph.h"

#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/views/CKelvoraView.h"
#include "kelvora-app/views/IViewHost.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "platform/KeyState.h"
#include "platform/SystemColors.h"
#include "platform/WinMessages.h"

void CVisGraph::OnActivate(bool shown)
{
    if (!shown)
        return;
    UpdatePropertyToolBox(2);
    if (IViewHost* host = GetViewHost())
        host->UpdateToolBoxes(kMeasureToolBox, nullptr, false);
}

void CVisGraph::OnLButtonDown(UINT flags, POINT point)
{
    if (GetFocus() != this)
        SetFocus();
    if (Layout.HitTest(point) == GraphHitZone::NameColumn)
        OnSignalButtonDown(flags, point);
}

void CVisGraph::OnLButtonUp(UINT, POINT) { OnSignalButtonUp(); }

void CVisGraph::OnMouseMove(UINT, POINT point)
{
    m_dragPoint = point;
    OnSignalMouseMove(point, CSignalListSelection::kGraphDragThreshold);
}

void CVisGraph::OnRButtonDown(UINT flags, POINT point)
{
    if (IsPressed() || IsDragging()) {
        CancelDrag();
        return;
    }
    if (Layout.HitTest(point) == GraphHitZone::NameColumn)
        OnSignalRButtonDown(flags, point, false);
}

void CVisGraph::OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags)
{
    if (virtualKey == VK_ESCAPE) {
        if (IsPressed() || IsDragging()) {
            CancelDrag();
        } else {
            // Hint 2 skips this window's view: the names are redrawn here.
            if (GetDocument()->SelectSignals(-4, 0)) {
                RedrawSignalArea(false, true);
                NotifySelectionChanged(GetView());
            }
        }
        return;
    }
    if (IsPressed() || IsDragging())
        return;
    if (IViewHost* host = GetViewHost()) {
        const UINT modifiers = plat::GetKeyModifiers();
        host->HandleToolBoxHotKey((modifiers & MK_SHIFT) != 0, (modifiers & MK_CONTROL) != 0, virtualKey);
    }
    if ((virtualKey == VK_PRIOR || virtualKey == VK_NEXT) && Layout.RowScrollShown)
        OnRowScroll(virtualKey == VK_PRIOR ? CScrollBarCtrl::SB_PAGEUP : CScrollBarCtrl::SB_PAGEDOWN, 0);
    OnSignalKeyDown(virtualKey);
    CKelvoraVisWnd::OnKeyDown(virtualKey, repeatCount, flags);
}

bool CVisGraph::OnMouseWheel(UINT, short delta, POINT)
{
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
