// The tool box's frame: which edges can be dragged and what a point of the
// frame answers. In the running program the frame's dock separators sit on
// exactly these edges and carry the drag.

#include "kelvora-app/toolboxes/CToolBox.h"
#include "kelvora-app/toolboxes/IToolBoxHost.h"
#include "platform/MainFrameWnd.h"

#include <algorithm>

namespace {

// Maps a dock-bar id to its side; any id other than the four docked bars answers Floating.
plat::DockSide SideOf(UINT dockBar)
{
    switch (dockBar) {
    case kDockBarTop: return plat::DockSide::Top;
    case kDockBarLeft: return plat::DockSide::Left;
    case kDockBarRight: return plat::DockSide::Right;
    case kDockBarBottom: return plat::DockSide::Bottom;
    default: return plat::DockSide::Floating;
    }
}

} // namespace

// The reverse of SideOf for the four docked sides, so those round-trip; Floating and any other
// side answer kDockBarFloat.
UINT DockBarOfSide(plat::DockSide side)
{
    switch (side) {
    case plat::DockSide::Top: return kDockBarTop;
    case plat::DockSide::Left: return kDockBarLeft;
    case plat::DockSide::Right: return kDockBarRight;
    case plat::DockSide::Bottom: return kDockBarBottom;
    default: return kDockBarFloat;
    }
}

// m_dockBarId is updated first because GetMinimumSize reads it for a minimised box's strip, so the
// size pushed to the frame fits the new side before the dock-state handler runs.
void CToolBox::OnPaneSideChanged(plat::DockSide side)
{
    m_dockBarId = DockBarOfSide(side);
    ApplyMinimumSize();
    OnDockStateChanged();
}

void CToolBox::ApplyMinimumSize()
{
    // Without a host nothing is pushed; otherwise the pane registered under this control's id gets
    // the minimum for the current state.
    if (IToolBoxHost* host = GetToolBoxHost())
        host->GetToolBoxFrame().SetPaneMinimumSize(GetDlgCtrlID(), GetMinimumSize());
}

SIZE CToolBox::GetMinimumSize() const
{
    // A minimised box is only its caption strip.
    if (m_minimized)
        return IsFloating() ? SIZE{0, 0} : GetStripSize(SideOf(m_dockBarId));
    if (IsFloating())
        return m_minFloatSize;
    return IsHorizontal() ? m_minHorzSize : m_minVertSize;
}

void CToolBox::RecalcSizingEdges(bool firstInRow, bool lastInRow)
{
    // Clears the low four bits of m_style before rebuilding; a floating or minimised box returns
    // with none of the edge flags below set.
    m_style &= ~DWORD(0xF);
    if (IsFloating() || m_minimized)
        return;
    const bool horizontal = IsHorizontal();
    // Example: a horizontal box on the top bar between two row mates ends with left, right and
    // bottom; the first box of that row gets only right and bottom.
    if (!firstInRow)
        m_style |= horizontal ? kToolBoxEdgeLeft : kToolBoxEdgeTop;
    if (!lastInRow)
        m_style |= horizontal ? kToolBoxEdgeRight : kToolBoxEdgeBottom;
    // The edge towards the frame's centre.
    switch (m_dockBarId) {
    case kDockBarTop: m_style |= kToolBoxEdgeBottom; break;
    case kDockBarLeft: m_style |= kToolBoxEdgeRight; break;
    case kDockBarRight: m_style |= kToolBoxEdgeLeft; break;
    // The bottom bar, and any id not matched above, takes the top edge.
    default: m_style |= kToolBoxEdgeTop; break;
    }
}

// The row counts only panes on this box's side that are visible and belong to non-minimised boxes,
// so hidden or minimised neighbours never block an edge; an empty row, or no host, makes the box
// both first and last.
void CToolBox::RecalcSizingEdges()
{
    IToolBoxHost* host = GetToolBoxHost();
    if (host == nullptr)
        return RecalcSizingEdges(true, true);
    plat::MainFrameWnd* frame = &host->GetToolBoxFrame();
    const std::vector<UINT> panes = frame->GetPanesAt(SideOf(m_dockBarId));
    std::vector<UINT> row;
    std::copy_if(panes.begin(), panes.end(), std::back_inserter(row), [&](UINT id) {
        const CToolBox* box = host->GetToolBox(id);
        return frame->IsPaneVisible(id) && box != nullptr && !box->IsMinimized();
    });
    const UINT id = GetDlgCtrlID();
    RecalcSizingEdges(row.empty() || row.front() == id, row.empty() || row.back() == id);
}

RECT CToolBox::GetEdgeRect(const RECT& window, UINT code) const
{
    RECT r = window;
    // With any sizing edge set, the strips are measured inside a one-pixel inset of the window.
    if (m_style & kToolBoxSizingEdges)
        r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    const bool horizontal = IsHorizontal();
    // Edges along the row stop short of the ends across it, and the reverse.
    const int along = horizontal ? kEdgeWidth : 0;
    const int across = horizontal ? 0 : kEdgeWidth;
    switch (code) {
    case plat::HTLEFT:
        if (m_style & kToolBoxEdgeLeft)
            return RECT{r.left, r.top + along, r.left + kEdgeWidth, r.bottom - along};
        break;
    case plat::HTRIGHT:
        if (m_style & kToolBoxEdgeRight)
            return RECT{r.right - kEdgeWidth, r.top + along, r.right, r.bottom - along};
        break;
    case plat::HTTOP:
        if (m_style & kToolBoxEdgeTop)
            return RECT{r.left + across, r.top, r.right - across, r.top + kEdgeWidth};
        break;
    case plat::HTBOTTOM:
        if (m_style & kToolBoxEdgeBottom)
            return RECT{r.left + across, r.bottom - kEdgeWidth, r.right - across, r.bottom};
        break;
    default: break;
    }
    // An unset edge, or a code other than the four, answers an empty RECT.
    return RECT{};
}

UINT CToolBox::HitTestFrame(POINT point, const RECT& window) const
{
    // Edges are tried left, top, right, bottom, so where two strips overlap the earlier code wins.
    if (!IsFloating() && !m_minimized)
        for (UINT code : {plat::HTLEFT, plat::HTTOP, plat::HTRIGHT, plat::HTBOTTOM})
            if (GetEdgeRect(window, code).Contains(point))
                return code;
    if (IsFloating())
        return plat::HTCLIENT; // the floating frame draws its own title
    // The caption sits inside the border and the edges that can be dragged.
    const int inset = kEdgeWidth;
    const bool sizing = (m_style & kToolBoxSizingEdges) && !m_minimized;
    RECT caption{window.left + inset + (sizing && (m_style & kToolBoxEdgeLeft) ? kEdgeWidth : 0),
                 window.top + inset + (sizing && (m_style & kToolBoxEdgeTop) ? kEdgeWidth : 0),
                 window.right - inset - (sizing && (m_style & kToolBoxEdgeRight) ? kEdgeWidth : 0), 0};
    // A minimised box is all caption: a strip along a side dock bar.
    caption.bottom = m_minimized ? window.bottom - inset : caption.top + GetCaptionHeight();
    if (!caption.Contains(point))
        return plat::HTCLIENT;
    // Points go to HitTestCaption relative to the caption's top-left corner, with a rect that
    // starts at 0,0.
    const POINT local{point.x - caption.left, point.y - caption.top};
    return HitTestCaption(local, RECT{0, 0, caption.right - caption.left, caption.bottom - caption.top});
}

UINT CToolBox::HitTestFloatingFrame(POINT point, const RECT& window)
{
    // A point outside the window answers HTCLIENT, the same as the inside.
    if (!window.Contains(point))
        return plat::HTCLIENT;
    const int b = kFloatingBorder;
    const bool left = point.x < window.left + b;
    const bool right = point.x >= window.right - b;
    const bool top = point.y < window.top + b;
    const bool bottom = point.y >= window.bottom - b;
    // Corners win over sides because top and bottom are tested first. Example: a point at
    // (window.left, window.top + b) is not top, since the test is strict, so it answers HTLEFT;
    // one pixel higher it answers HTTOPLEFT.
    if (top)
        return left ? plat::HTTOPLEFT : right ? plat::HTTOPRIGHT : plat::HTTOP;
    if (bottom)
        return left ? plat::HTBOTTOMLEFT : right ? plat::HTBOTTOMRIGHT : plat::HTBOTTOM;
    if (left)
        return plat::HTLEFT;
    if (right)
        return plat::HTRIGHT;
    return plat::HTCLIENT;
}
