/*
 * Shows a document's flag list as list rows whose item data points at the entries, and keeps the
 * entries' selected flags in step with the rows' states. Fill rebuilds every row from CollectRows,
 * sorted unless in time order. ExpandRow and CollapseRow insert or remove only the rows of one
 * group. Mouse handling runs in a fixed order: a press selects rows or toggles an icon, a release
 * on the sole selected row arms a timer lasting the double-click time, and the timer opens the
 * in-place editor unless a later press, double click or key cancelled it. The description editor
 * always receives the focused row's entry, and header clicks change the sort mode and refill.
 */
#include "kelvora-app/toolboxes/flags/CFlagListCtrl.h"

#include "core/TextHelpers.h"
#include "kelvora-app/document/CDocFrame.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/toolboxes/flags/FlagRowOrder.h"
#include "kelvora-app/views/CKelvoraView.h"
#include "kelvora-app/views/IViewHost.h"
#include "kelvora-app/views/graph/CVisGraph.h"
#include "platform/CursorPos.h"
#include "platform/KeyState.h"
#include "platform/MessageBox.h"
#include "platform/WinMessages.h"
#include "ui/ControlHelpers.h"
#include "ui/gfx/GraphEx.h"

#include <algorithm>

namespace {

// Only columns from Name onward use these values. GetDefaultColumnWidth gives the three icon
// columns kIconColumnWidth instead.
constexpr int kDefaultWidths[CFlagListCtrl::kColumnCount] = {20, 20, 20, 130, 50, 170, 100, 180};
constexpr UINT kIconBitmap = 445;
constexpr UINT kMixedStripBitmap = 446;

bool NoModifiers(UINT modifiers)
{
    // True only when none of Shift, Ctrl or Alt is present in the given bits.
    return (modifiers & (MK_SHIFT | MK_CONTROL | MK_ALT)) == 0;
}

} // namespace

CFlagListCtrl::CFlagListCtrl() = default;

CFlagListCtrl::~CFlagListCtrl() { DestroyWindow(); }

int CFlagListCtrl::GetDefaultColumnWidth(int column)
{
    // Out-of-range columns get 0. The icon columns keep an unscaled fixed width, while the rest
    // are DPI-scaled: column 3 gives ScaleForDpi(130).
    if (column < 0 || column >= kColumnCount)
        return 0;
    return column <= kKindColumn ? kIconColumnWidth : ScaleForDpi(kDefaultWidths[column]);
}

int CFlagListCtrl::OnCreate()
{
    const plat::TEXTMETRICW metrics = GetFontMetrics(GetListFont());
    // The row height must be set before the base class creates the list.
    SetRowHeight(metrics.tmHeight + metrics.tmExternalLeading + 1);
    if (CListCtrl::OnCreate() == -1)
        return -1;
    ModifyListStyle(0, LVS_OWNERDRAWFIXED);
    for (int column = 0; column < kColumnCount; ++column)
        InsertColumn(column, LoadStringField(kColumnTitles, column), GetDefaultColumnWidth(column));
    plat::Bitmap strip;
    // The icon strip is added only when its bitmap loads.
    if (strip.LoadFromResource(kIconBitmap))
        m_icons.Add(strip);
    m_mixedStrip.LoadFromResource(kMixedStripBitmap);
    return 0;
}

void CFlagListCtrl::OnDestroy()
{
    // Stopping the edit timer first keeps a pending timer from opening an editor on a list being
    // torn down. An open editor is closed without keeping its text.
    CancelPendingEdit();
    if (m_editor.IsOpen())
        m_editor.EndEdit(false);
    // The description editor may be gone already when the windows close.
    m_descriptionEditor = nullptr;
    m_document = nullptr;
    m_flags = nullptr;
    DeleteAllItems();
    CListCtrl::OnDestroy();
}

CFlagListCtrlEntry* CFlagListCtrl::GetRowEntry(int row) const
{
    return reinterpret_cast<CFlagListCtrlEntry*>(GetItemData(row));
}

int CFlagListCtrl::FindRow(const CFlagListCtrlEntry* entry) const
{
    // A null entry returns -1 without scanning. Otherwise the rows are searched one by one.
    for (int row = 0; entry != nullptr && row < GetItemCount(); ++row)
        if (GetRowEntry(row) == entry)
            return row;
    return -1;
}

std::vector<CFlagListCtrlEntry*> CFlagListCtrl::CollectRows() const
{
    std::vector<CFlagListCtrlEntry*> rows;
    if (m_flags == nullptr)
        return rows;
    rows.reserve(m_flags->size());
    // A group gets one row, at the place of its first member in the list. The other members are
    // skipped here, and if the group is expanded they follow it in the group's own member order.
    for (CFlag* flag : *m_flags) {
        if (!flag->HasGroup()) {
            rows.push_back(flag);
        } else if (flag->IsFirstInGroup()) {
            CFlagGroup* group = flag->GetGroup();
            rows.push_back(group);
            if (group->IsExpanded())
                rows.insert(rows.end(), group->GetMembers().begin(), group->GetMembers().end());
        }
    }
    return rows;
}

void CFlagListCtrl::SortEntries(std::vector<CFlagListCtrlEntry*>& entries) const
{
    if (m_flags != nullptr)
        CFlagRowOrder(m_sortMode, *m_flags).Sort(entries);
}

void CFlagListCtrl::AppendRow(CFlagListCtrlEntry* entry, bool focused)
{
    const int row = InsertItem(GetItemCount(), std::wstring());
    SetItemData(row, reinterpret_cast<LPARAM>(entry));
    // The selected state comes from the entry, so a rebuild keeps the selection.
    const UINT state = (entry->IsSelected() ? LVIS_SELECTED : 0) | (focused ? LVIS_FOCUSED : 0);
    if (state != 0)
        SetItemState(row, state, LVIS_SELECTED | LVIS_FOCUSED);
}

void CFlagListCtrl::Fill(CKelvoraDoc* document, CFlagListCtrlEntry* focus)
{
    CancelPendingEdit();
    // The default focus is read from the current rows before DeleteAllItems removes them.
    if (focus == nullptr)
        focus = GetRowEntry(GetNextItem(-1, LVNI_FOCUSED));
    CFlagList* flags = document != nullptr ? &document->GetFlagList() : nullptr;
    const bool sameList = flags != nullptr && flags == m_flags;
    // The first visible row is kept only when the same flag list is shown again; another list
    // starts at the top.
    const int top = sameList ? GetTopIndex() : 0;
    const bool documentChanged = document != m_document;
    m_document = document;
    m_flags = flags;

    SetRedraw(false);
    DeleteAllItems();
    std::vector<CFlagListCtrlEntry*> rows = CollectRows();
    // Time order is the order CollectRows already produces, so only other modes are sorted.
    if (m_sortMode != kSortTime)
        SortEntries(rows);
    // An editor on an entry that is gone could only write into freed memory.
    if (m_editor.IsOpen() && std::find(rows.begin(), rows.end(), m_editTarget) == rows.end()) {
        m_editTarget = nullptr;
        m_editor.EndEdit(false);
    }
    for (CFlagListCtrlEntry* entry : rows)
        AppendRow(entry, entry == focus);
    // When the focus entry has no row, the first selected row takes the focus.
    if (GetNextItem(-1, LVNI_FOCUSED) < 0) {
        const int selected = GetNextItem(-1, LVNI_SELECTED);
        if (selected >= 0)
            SetItemState(selected, LVIS_FOCUSED, LVIS_FOCUSED);
    }
    // The row that ends the old page is scrolled to first and then the old top row, so the old top
    // row ends up at or near the top. Example: top 40 with 20 rows per page shows row 59 at the
    // bottom, giving top 40, and then row 40. The item count caps the first target.
    if (top > 0) {
        EnsureVisible(std::min(GetItemCount() - 1, top + GetCountPerPage() - 1));
        EnsureVisible(top);
    }
    SetRedraw(true);
    // On a refill of the same document, the description editor keeps its entry.
    if (documentChanged)
        UpdateDescriptionEditor();
}

bool CFlagListCtrl::SetSortMode(int mode)
{
    if (!IsValidFlagSortMode(mode))
        return false;
    m_sortMode = mode;
    // Refills the current document. The focus stays on the focused row's entry.
    Fill(m_document, nullptr);
    return true;
}

void CFlagListCtrl::SetDescriptionEditor(IFlagDescriptionEditor* editor)
{
    if (m_descriptionEditor != nullptr)
        m_descriptionEditor->SetEntry(nullptr);
    m_descriptionEditor = editor;
}

void CFlagListCtrl::UpdateDescriptionEditor()
{
    if (m_descriptionEditor != nullptr)
        m_descriptionEditor->SetEntry(GetRowEntry(GetNextItem(-1, LVNI_FOCUSED)));
}

void CFlagListCtrl::SetRowSelected(int row, bool selected)
{
    // Both the entry and the row are updated so that they agree.
    if (CFlagListCtrlEntry* entry = GetRowEntry(row))
        entry->SetSelected(selected);
    SetItemState(row, selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

void CFlagListCtrl::SelectOnly(int row)
{
    for (int other = 0; other < GetItemCount(); ++other)
        SetRowSelected(other, other == row);
    SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
    SetSelectionMark(row);
}

void CFlagListCtrl::SelectEntry(CFlagListCtrlEntry* entry, bool select)
{
    const int row = FindRow(entry);
    // An entry without a row, such as a member of a collapsed group, changes nothing and scrolls
    // nothing.
    if (row < 0)
        return;
    if (select) {
        SelectOnly(row);
        UpdateDescriptionEditor();
    }
    EnsureVisible(row);
}

void CFlagListCtrl::TakeSelectionFromRows()
{
    for (int row = 0; row < GetItemCount(); ++row)
        GetRowEntry(row)->SetSelected(GetItemState(row, LVIS_SELECTED) != 0);
}

std::vector<CFlagListCtrlEntry*> CFlagListCtrl::GetSelectedEntries() const
{
    std::vector<CFlagListCtrlEntry*> entries;
    // Entries are returned in row order.
    for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED))
        entries.push_back(GetRowEntry(row));
    return entries;
}

bool CFlagListCtrl::ExpandRow(int row, bool redraw)
{
    CFlagGroup* group = AsGroup(GetRowEntry(row));
    // Returns false for a row that is not a group or is already expanded.
    if (group == nullptr || group->IsExpanded())
        return false;
    group->Expand();
    std::vector<CFlagListCtrlEntry*> members(group->GetMembers().begin(), group->GetMembers().end());
    // Members are sorted the same way as the rows, then inserted directly below the group.
    if (m_sortMode != kSortTime)
        SortEntries(members);
    SetRedraw(false);
    int at = row + 1;
    for (CFlagListCtrlEntry* member : members) {
        InsertItem(at, std::wstring());
        SetItemData(at, reinterpret_cast<LPARAM>(member));
        if (member->IsSelected())
            SetItemState(at, LVIS_SELECTED, LVIS_SELECTED);
        ++at;
    }
    // With redraw false, drawing stays off, and the caller must switch it back on.
    if (redraw)
        SetRedraw(true);
    return true;
}

bool CFlagListCtrl::CollapseRow(int row)
{
    CFlagGroup* group = AsGroup(GetRowEntry(row));
    if (group == nullptr || !group->IsExpanded())
        return false;
    group->Collapse();
    SetRedraw(false);
    // Removes the rows below the group while they are its members, and stops at a group row, a
    // plain flag or another group's member.
    while (row + 1 < GetItemCount()) {
        const CFlagListCtrlEntry* next = GetRowEntry(row + 1);
        if (next->IsGroup() || next->GetGroup() != group)
            break;
        DeleteItem(row + 1);
    }
    SetRedraw(true);
    return true;
}

void CFlagListCtrl::NotifyChanged(int levelsBefore)
{
    // The caller passes the level count it read before the change. A differing count sends 0xF004
    // instead of 0xF003.
    const bool levelsChanged = m_flags != nullptr && m_flags->GetLevelCount() != levelsBefore;
    NotifyParent(levelsChanged ? kNotifyChainLevelsChanged : kNotifyFlagsChanged);
}

void CFlagListCtrl::CancelPendingEdit()
{
    // OnTimer opens the editor only while this flag is false. OnLButtonUp clears it each time it
    // arms the timer.
    m_editCancelled = true;
    if (m_editTimerPending) {
        KillTimer(kEditTimer);
        m_editTimerPending = false;
    }
}

int CFlagListCtrl::GetColumnLeft(int column) const
{
    // Sums the widths of the columns to the left. With default widths, column 3 starts at 20+20+20
    // = 60.
    int left = 0;
    for (int index = 0; index < column; ++index)
        left += GetColumnWidth(index);
    return left;
}

RECT CFlagListCtrl::GetCellRect(int row, int column) const
{
    // The item rectangle is already scrolled sideways, so adding the unscrolled column offset
    // gives the cell in client coordinates.
    RECT rect = GetItemRect(row);
    rect.left += GetColumnLeft(column);
    rect.right = rect.left + GetColumnWidth(column);
    return rect;
}

void CFlagListCtrl::ScrollCellIntoView(int row, int column)
{
    const RECT cell = GetCellRect(row, column);
    if (cell.left < 0 || cell.right > GetRowArea().right || column == kDescriptionColumn)
        Scroll(SIZE{cell.left, 0});
}

// Mouse.

void CFlagListCtrl::OnLButtonDown(UINT flags, POINT point)
{
    // Each press drops an armed edit, so a second click within the double-click time stops the
    // editor from opening.
    CancelPendingEdit();
    if (point.y < GetHeaderHeight()) {
        const int divider = DividerAt(point);
        // The icon columns keep their width.
        if (divider >= 0 && divider <= kKindColumn)
            return;
        // A drag on a content divider first closes an open editor without keeping its text.
        if (divider >= 0 && m_editor.IsOpen())
            m_editor.EndEdit(false);
        // Only a press on a header cell, not on a divider, is remembered for OnLButtonUp to treat
        // as a click.
        m_pressedHeaderColumn = divider < 0 ? ColumnAt(point.x) : -1;
        return CListCtrl::OnLButtonDown(flags, point);
    }
    SetFocus();
    // In list coordinates, where the icon columns lie.
    const int x = point.x + GetScrollX();
    // Clicks right of the last column do nothing.
    if (x >= GetColumnLeft(kColumnCount))
        return;
    const int row = HitTest(point);
    CFlagListCtrlEntry* entry = GetRowEntry(row);
    const bool rowSelected = row >= 0 && GetItemState(row, LVIS_SELECTED) != 0;
    // Read before the selection changes, so only a click on the row that was already the only
    // selected one can start an edit.
    m_singleSelectedClick = rowSelected && GetSelectedCount() == 1;
    m_iconClicked = false;
    if (entry != nullptr) {
        const bool memberRow = !entry->IsGroup() && entry->GetGroup() != nullptr;
        // The first column holds the expand icon of a group. A group that cannot expand is
        // collapsed instead.
        if (entry->IsGroup() && x < kIconColumnWidth) {
            m_iconClicked = true;
            if (!ExpandRow(row, true))
                CollapseRow(row);
            return;
        }
        // The second column holds the visibility icon. Member rows do not react to it.
        if (!memberRow && x >= kIconColumnWidth && x < 2 * kIconColumnWidth) {
            m_iconClicked = true;
            ToggleVisibility(row);
            return;
        }
    }
    const bool ctrl = (flags & MK_CONTROL) != 0;
    const bool shift = (flags & MK_SHIFT) != 0;
    if (!ctrl) {
        // A Shift click on empty space keeps the selection. Any other click without Ctrl clears it
        // first.
        if (row < 0 && shift)
            return;
        for (int other = 0; other < GetItemCount(); ++other)
            SetRowSelected(other, false);
    }
    if (row >= 0) {
        SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
        if (!shift) {
            SetSelectionMark(row);
            // Without Ctrl the row was just cleared, so it becomes selected; with Ctrl its state
            // is toggled.
            SetRowSelected(row, GetItemState(row, LVIS_SELECTED) == 0);
        } else {
            // With no mark, the range is the clicked row alone. Example: mark 2 and a click on row
            // 5 select rows 2 to 5.
            const int mark = GetSelectionMark() >= 0 ? GetSelectionMark() : row;
            for (int between = std::min(mark, row); between <= std::max(mark, row); ++between)
                SetRowSelected(between, true);
        }
    }
    UpdateDescriptionEditor();
}

void CFlagListCtrl::OnLButtonUp(UINT flags, POINT point)
{
    const int pressedHeader = m_pressedHeaderColumn;
    m_pressedHeaderColumn = -1;
    // Header releases and releases during a capture, such as a divider drag, go to the base class.
    // A header click counts only when the release falls on the column that was pressed.
    if (point.y < GetHeaderHeight() || GetCapture() == this) {
        CListCtrl::OnLButtonUp(flags, point);
        if (pressedHeader >= 0 && point.y >= 0 && point.y < GetHeaderHeight() && ColumnAt(point.x) == pressedHeader)
            OnHeaderClick(pressedHeader);
        return;
    }
    // Modifiers are taken both from the message and from the keyboard state, and any of them
    // prevents an edit.
    if (!NoModifiers(flags | plat::GetKeyModifiers()))
        return;
    const int row = HitTest(point);
    if (row < 0)
        return;
    m_editRow = row;
    m_editColumn = ColumnAt(point.x);
    const bool editable = m_editColumn == kNameColumn || m_editColumn == kColorColumn ||
                          m_editColumn == kPositionColumn || m_editColumn == kDescriptionColumn;
    // The timer waits the double-click time, so a double click cancels the edit through
    // OnLButtonDblClk before the editor opens. m_editRow and m_editColumn keep the target until
    // then.
    if (editable && m_singleSelectedClick && !m_editTimerPending) {
        m_editCancelled = false;
        m_editTimerPending = true;
        SetTimer(kEditTimer, plat::GetDoubleClickTime());
    }
}

void CFlagListCtrl::OnTimer(UINT id)
{
    if (id != kEditTimer)
        return CListCtrl::OnTimer(id);
    // The timer fires only once per arming.
    KillTimer(kEditTimer);
    m_editTimerPending = false;
    if (!m_editCancelled)
        BeginEdit(m_editRow, m_editColumn);
}

void CFlagListCtrl::OnLButtonDblClk(UINT flags, POINT point)
{
    if (point.y < GetHeaderHeight()) {
        const int divider = DividerAt(point);
        // A double click on a header cell acts as a second press. On a divider, only the Name to
        // Description columns are fitted, and only when rows exist.
        if (divider < 0)
            return OnLButtonDown(flags, point);
        if (divider >= kNameColumn && GetItemCount() > 0)
            SetColumnWidth(divider, GetFittingWidth(divider));
        return;
    }
    // A double click on an icon repeats the icon's action, so a group's expand icon expands and
    // then collapses.
    if (m_iconClicked)
        return OnLButtonDown(flags, point);
    CancelPendingEdit();
    if (HitTest(point) >= 0)
        NotifyParent(kNotifyScrollToEntry);
}

void CFlagListCtrl::OnRButtonDown(UINT, POINT point)
{
    CancelPendingEdit();
    SetFocus();
    const int row = HitTest(point);
    if (row < 0)
        return;
    // A right click on an unselected row makes it the only selection. On a selected row it keeps
    // the whole selection and only moves the focus.
    if (GetItemState(row, LVIS_SELECTED) == 0)
        SelectOnly(row);
    else
        SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
    UpdateDescriptionEditor();
}

void CFlagListCtrl::OnRButtonUp(UINT, POINT point)
{
    ShowContextMenu(point, false);
}

void CFlagListCtrl::OnHeaderClick(int column)
{
    if (column < kVisibilityColumn)
        return;
    // The sign gives the direction and the absolute value gives the column. The Expand column is
    // ignored. Example: mode -5, then a click on column 5 gives 5, and a click on column 3 gives
    // -3, keeping the direction.
    const int key = m_sortMode < 0 ? -m_sortMode : m_sortMode;
    if (key == column)
        SetSortMode(-m_sortMode);
    else
        SetSortMode(m_sortMode < 0 ? -column : column);
}

// Keyboard and focus.

void CFlagListCtrl::OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags)
{
    const UINT modifiers = plat::GetKeyModifiers();
    const bool plain = NoModifiers(modifiers);
    // Read before the base class handles the key, so a moved focus can be detected afterwards.
    const int focused = GetNextItem(-1, LVNI_FOCUSED);
    if (plain && virtualKey == VK_ESCAPE) {
        if (plat::Wnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, plat::IDCANCEL, 0);
        return;
    }
    if (plain && virtualKey == VK_DELETE)
        return DeleteSelection();
    if (plain && virtualKey == VK_RETURN) {
        NotifyParent(kNotifyScrollToEntry);
        return;
    }
    // Right and Left act on the focused group first. On any other row they fall through to the
    // base class.
    if (plain && virtualKey == VK_RIGHT && ExpandRow(focused, true))
        return;
    if (plain && virtualKey == VK_LEFT && CollapseRow(focused))
        return;
    if (virtualKey == VK_APPS)
        return ShowContextMenu(POINT{-1, -1}, true);
    // Ctrl+A selects every row without moving the focus.
    if (virtualKey == 'A' && (modifiers & MK_CONTROL) && !(modifiers & MK_SHIFT)) {
        CancelPendingEdit();
        for (int row = 0; row < GetItemCount(); ++row)
            SetRowSelected(row, true);
        return;
    }
    CListCtrl::OnKeyDown(virtualKey, repeatCount, flags);
    // After the base class moves the selection, the entries take the rows' states.
    TakeSelectionFromRows();
    // The description editor follows only when the focus row changed.
    if (GetNextItem(-1, LVNI_FOCUSED) != focused) {
        CancelPendingEdit();
        UpdateDescriptionEditor();
    }
}

void CFlagListCtrl::OnChar(UINT character, UINT repeatCount, UINT flags)
{
    // A plain space toggles the focused row's visibility and is not passed on.
    if (character == L' ' && NoModifiers(plat::GetKeyModifiers())) {
        const int focused = GetNextItem(-1, LVNI_FOCUSED);
        if (focused >= 0)
            ToggleVisibility(focused);
        return;
    }
    CListCtrl::OnChar(character, repeatCount, flags);
}

void CFlagListCtrl::OnSetFocus(plat::Wnd* oldWnd)
{
    CListCtrl::OnSetFocus(oldWnd);
    UpdateDescriptionEditor();
}

LRESULT CFlagListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Scrolling moves the cell away from its editor: the edit ends, keeping
    // what was typed, as when the editor loses the focus.
    if ((message == CScrollBarCtrl::WM_HSCROLL || message == CScrollBarCtrl::WM_VSCROLL) && m_editor.IsOpen())
        m_editor.EndEdit(true);
    // Commands not sent by a control, such as menu commands, are run here and do not reach the
    // base class.
    if (message == WM_COMMAND && lParam == 0) {
        RunCommand(LOWORD(wParam));
        return 0;
    }
    return CListCtrl::WindowProc(message, wParam, lParam);
}

CVisGraph* CFlagListCtrl::GetActiveGraph() const
{
    // Any missing link, or a view or window of another type, yields null.
    IViewHost* host = GetViewHost();
    const CDocFrame* frame = host != nullptr ? host->GetActiveChildFrame() : nullptr;
    auto* view = frame != nullptr ? dynamic_cast<CKelvoraView*>(frame->GetActiveView()) : nullptr;
    return view != nullptr ? dynamic_cast<CVisGraph*>(view->GetActiveVisWnd()) : nullptr;
}
