// The tool box in the rows of its dock bar: minimising into the row of
// caption strips, restoring, and the sizes the rows give their panes.

#include "kelvora-app/toolboxes/ActiveView.h"
#include "kelvora-app/toolboxes/CToolBox.h"
#include "kelvora-app/toolboxes/IToolBoxHost.h"
#include "platform/MainFrameWnd.h"

#include <algorithm>

namespace {

bool IsHorizontalSide(plat::DockSide side) { return side == plat::DockSide::Top || side == plat::DockSide::Bottom; }

// The minimised row lies at the frame's edge: the last row at the bottom and
// the right, the first at the top and the left.
bool OuterEdgeAtEnd(plat::DockSide side) { return side == plat::DockSide::Bottom || side == plat::DockSide::Right; }

// The query looks each id up through the host at call time, so it follows the boxes' current
// state; an id with no box counts as not minimised.
IsMinimizedQuery MinimizedIn(IToolBoxHost& host)
{
    return [&host](UINT id) {
        const CToolBox* box = host.GetToolBox(id);
        return box != nullptr && box->IsMinimized();
    };
}

// Raises the counter for its lifetime and lowers it on leaving scope, so scopes nest; FollowPane
// records nothing while the counter is nonzero, keeping sizes the frame reports mid-arrangement
// out of the remembered sizes.
class ArrangingScope {
public:
    explicit ArrangingScope(int& counter) : m_counter(counter) { ++m_counter; }
    ~ArrangingScope() { --m_counter; }
    ArrangingScope(const ArrangingScope&) = delete;
    ArrangingScope& operator=(const ArrangingScope&) = delete;

private:
    int& m_counter;
};

} // namespace

// Example: a caption height of 20 gives a 120×28 strip on the top or bottom bar and 28×120 on the
// left or right.
SIZE CToolBox::GetStripSize(plat::DockSide side) const
{
    const int caption = GetCaptionHeight();
    return IsHorizontalSide(side) ? SIZE{6 * caption, caption + 8} : SIZE{caption + 8, 6 * caption};
}

// Copies the pane's frame size into the remembered size for its side's orientation; skipped while
// arranging or dragging, when minimised, floating or hidden, and for an empty rect, so strip and
// transient sizes never become the remembered size.
void CToolBox::FollowPane()
{
    IToolBoxHost* host = GetToolBoxHost();
    if (host == nullptr || s_arranging != 0 || s_dragging || m_minimized)
        return;
    plat::MainFrameWnd& frame = host->GetToolBoxFrame();
    const UINT id = GetDlgCtrlID();
    const plat::DockSide side = frame.GetPaneSide(id);
    if (side == plat::DockSide::Floating || !frame.IsPaneVisible(id))
        return;
    const RECT pane = frame.GetPaneFrameRect(id);
    const SIZE size{pane.right - pane.left, pane.bottom - pane.top};
    if (size.cx <= 0 || size.cy <= 0)
        return;
    (IsHorizontalSide(side) ? m_horzSize : m_vertSize) = size;
}

// For each row, the non-minimised boxes get their remembered lengths along the row and the row's
// thickness becomes the largest remembered thickness. Example on the top bar: remembered 200×50
// and 300×80 give lengths {200, 300} and thickness 80.
void CToolBox::ApplyRowSizes(plat::DockSide side)
{
    IToolBoxHost* host = GetToolBoxHost();
    if (host == nullptr)
        return;
    plat::MainFrameWnd& frame = host->GetToolBoxFrame();
    const bool horizontal = IsHorizontalSide(side);
    {
        const ArrangingScope scope(s_arranging);
        for (const auto& row : frame.GetPaneRows(side)) {
            std::vector<UINT> ids;
            std::vector<int> lengths;
            int thickness = 0;
            for (UINT id : row) {
                const CToolBox* box = host->GetToolBox(id);
                // Minimised boxes keep the strip limits Minimize set and are left out of both
                // lists.
                if (box == nullptr || box->IsMinimized())
                    continue;
                const SIZE size = horizontal ? box->m_horzSize : box->m_vertSize;
                ids.push_back(id);
                lengths.push_back(horizontal ? size.cx : size.cy);
                thickness = std::max(thickness, int(horizontal ? size.cy : size.cx));
            }
            if (ids.empty())
                continue;
            frame.ResizePanes(ids, lengths, horizontal);
            frame.ResizePanes({ids.front()}, {thickness}, !horizontal);
        }
    }
    // What the panes show now is what the boxes keep.
    for (const auto& row : frame.GetPaneRows(side))
        for (UINT id : row)
            if (CToolBox* box = host->GetToolBox(id))
                box->FollowPane();
}

// The frame rebuilds its rows under the scope; ApplyRowSizes runs only after it closes, so its
// final FollowPane pass is not blocked by this scope.
void CToolBox::ArrangeRows(plat::DockSide side, const ToolBoxRowList& rows)
{
    IToolBoxHost* host = GetToolBoxHost();
    if (host == nullptr)
        return;
    {
        const ArrangingScope scope(s_arranging);
        host->GetToolBoxFrame().ArrangePaneRows(side, rows);
    }
    ApplyRowSizes(side);
}

// Each call looks the box up through the current host and answers a pointer into that box's own
// m_placeholder; a box that is not minimised answers null.
PlaceholderQuery CToolBox::MinimizedPlaceholders()
{
    return [](UINT id) -> const ToolBoxPlaceholder* {
        IToolBoxHost* host = GetToolBoxHost();
        const CToolBox* box = host != nullptr ? host->GetToolBox(id) : nullptr;
        return box != nullptr && box->m_minimized ? &box->m_placeholder : nullptr;
    };
}

void CToolBox::Minimize()
{
    if (m_minimized)
        return;
    IToolBoxHost* host = GetToolBoxHost();
    if (host == nullptr) {
        // A lone box has no dock bar: it only remembers the state.
        m_minimized = true;
        return;
    }
    plat::MainFrameWnd& frame = host->GetToolBoxFrame();
    const UINT id = GetDlgCtrlID();
    const plat::DockSide side = frame.GetPaneSide(id);
    if (side == plat::DockSide::Floating)
        return;
    // Hidden with the focus, the box would pass it on to the next control of
    // the window, perhaps in another document's window, which would then
    // become the active one: the keyboard goes to the active view first.
    if (IsCaptionActive())
        FocusActiveView(true);
    ToolBoxRowList rows = frame.GetPaneRows(side);
    // m_minimized is still false here, so MinimizedPlaceholders answers null for this box and
    // MinimizeIntoRow finds it among the ordinary rows; with the flag set first the box would
    // count as already minimised and get an invalid placeholder.
    m_placeholder = MinimizeIntoRow(rows, id, OuterEdgeAtEnd(side), MinimizedPlaceholders());
    m_minimized = true;
    m_dockBarId = DockBarOfSide(side);
    // The pane keeps its caption; the client area goes away.
    ShowWindow(SW_HIDE);
    frame.UpdatePaneCaption(id);
    const SIZE strip = GetStripSize(side);
    // Minimum and maximum are both the strip, pinning the pane to the strip size.
    frame.SetPaneSizeLimits(id, strip, strip);
    ArrangeRows(side, rows);
}

void CToolBox::Restore()
{
    if (!m_minimized)
        return;
    IToolBoxHost* host = GetToolBoxHost();
    if (host == nullptr) {
        m_minimized = false;
        ShowWindow(SW_SHOW);
        return;
    }
    plat::MainFrameWnd& frame = host->GetToolBoxFrame();
    const UINT id = GetDlgCtrlID();
    const plat::DockSide side = frame.GetPaneSide(id);
    ToolBoxRowList rows = frame.GetPaneRows(side);
    // RestoreFromRow runs while m_minimized is still true, so the query still answers the box's
    // own placeholder; RestoreInPlace clears it afterwards. A floating box skips the row change.
    const size_t row = side == plat::DockSide::Floating
                           ? 0
                           : RestoreFromRow(rows, id, OuterEdgeAtEnd(side), MinimizedPlaceholders());
    RestoreInPlace();
    if (side == plat::DockSide::Floating) {
        host->OnToolBoxRestored(id);
        return;
    }
    // Its row starts over from the preferred sizes.
    const bool horizontal = IsHorizontalSide(side);
    // Every non-minimised box of the row it returned to, itself included now, goes back to its
    // preferred size; other rows keep their remembered sizes.
    for (UINT member : rows[row])
        if (CToolBox* box = host->GetToolBox(member); box != nullptr && !box->IsMinimized())
            (horizontal ? box->m_horzSize : box->m_vertSize) =
                horizontal ? box->m_preferredHorzSize : box->m_preferredVertSize;
    ArrangeRows(side, rows);
    host->OnToolBoxRestored(id);
}

void CToolBox::RestoreInPlace()
{
    IToolBoxHost* host = GetToolBoxHost();
    // The scope keeps the limit and caption updates below from being recorded by FollowPane;
    // m_minimized is cleared before GetMinimumSize so the normal minimum, not the strip, is
    // applied.
    const ArrangingScope scope(s_arranging);
    m_minimized = false;
    m_placeholder = ToolBoxPlaceholder{};
    ShowWindow(SW_SHOW);
    if (host == nullptr)
        return;
    plat::MainFrameWnd& frame = host->GetToolBoxFrame();
    // The largest int as maximum lifts the upper bound the strip had set.
    frame.SetPaneSizeLimits(GetDlgCtrlID(), GetMinimumSize(), SIZE{0x7FFFFFFF, 0x7FFFFFFF});
    frame.UpdatePaneCaption(GetDlgCtrlID());
}

namespace {

// Answers the other ids of the first row holding id, in row order; empty when id is alone or in no
// row.
std::vector<UINT> RowMatesOf(const ToolBoxRowList& rows, UINT id)
{
    for (const auto& row : rows)
        if (std::find(row.begin(), row.end(), id) != row.end()) {
            std::vector<UINT> mates;
            std::copy_if(row.begin(), row.end(), std::back_inserter(mates), [id](UINT other) { return other != id; });
            return mates;
        }
    return {};
}

} // namespace

// Snapshots the side, the row mates and both remembered sizes so ArrangeDropped can tell whether
// the box came back to its own row; s_dragging stops FollowPane from recording sizes during the
// drag.
void CToolBox::OnDragStarted()
{
    IToolBoxHost* host = GetToolBoxHost();
    if (host == nullptr)
        return;
    plat::MainFrameWnd& frame = host->GetToolBoxFrame();
    m_dragSide = frame.GetPaneSide(GetDlgCtrlID());
    m_dragRowMates = RowMatesOf(frame.GetPaneRows(m_dragSide), GetDlgCtrlID());
    m_dragHorzSize = m_horzSize;
    m_dragVertSize = m_vertSize;
    s_dragging = true;
}

void CToolBox::OnDropped(bool cancelled)
{
    // s_dragging is cleared first, even for a cancelled drop or without a host.
    s_dragging = false;
    IToolBoxHost* host = GetToolBoxHost();
    if (host == nullptr || cancelled)
        return;
    plat::MainFrameWnd& frame = host->GetToolBoxFrame();
    const UINT id = GetDlgCtrlID();
    const plat::DockSide side = frame.GetPaneSide(id);
    m_dockBarId = DockBarOfSide(side);
    const bool wasMinimized = m_minimized;
    // A minimised box dropped anywhere comes back restored, and the host is told only after the
    // rows are arranged.
    if (wasMinimized)
        RestoreInPlace();
    if (side != plat::DockSide::Floating)
        ArrangeDropped(side);
    if (wasMinimized)
        host->OnToolBoxRestored(id);
}

void CToolBox::ArrangeDropped(plat::DockSide side)
{
    IToolBoxHost* host = GetToolBoxHost();
    plat::MainFrameWnd& frame = host->GetToolBoxFrame();
    const UINT id = GetDlgCtrlID();
    ToolBoxRowList rows = frame.GetPaneRows(side);
    const std::vector<UINT> mates = RowMatesOf(rows, id);
    // Example: dragged out of row {A, B, C}, A dropped into a row holding B on the same side keeps
    // its drag-time sizes; dropped beside D, or on another side, it takes its preferred sizes. A
    // box alone before and alone after on the same side also keeps them.
    const bool ownRow = side == m_dragSide && (mates.empty() ? m_dragRowMates.empty()
                                                             : std::any_of(mates.begin(), mates.end(), [&](UINT mate) {
                                                                   return std::find(m_dragRowMates.begin(),
                                                                                    m_dragRowMates.end(),
                                                                                    mate) != m_dragRowMates.end();
                                                               }));
    m_horzSize = ownRow ? m_dragHorzSize : m_preferredHorzSize;
    m_vertSize = ownRow ? m_dragVertSize : m_preferredVertSize;
    // Only when the box had to move inside the strip row are the rows rebuilt; otherwise sizes are
    // applied to the rows as they stand.
    if (PlaceInsideMinimizedRow(rows, id, OuterEdgeAtEnd(side), MinimizedIn(*host)))
        ArrangeRows(side, rows);
    else
        ApplyRowSizes(side);
}
