/*
 * Rows live in a vector of data pointer and selected flag, with a caret, an anchor and a top row,
 * and the subclass's DrawItem draws them. Mouse, key and scroll-bar input all lead to SelectTo or
 * SetTopIndex. Only SelectTo notifies the parent, so selection set by code stays silent. Painting
 * and scroll-bar layout go through Refresh and UpdateScrollBar, which do nothing while redraw is
 * off.
 */
#include "ui/COwnerDrawListBox.h"

#include "ui/ControlHelpers.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/KeyState.h"
#include "platform/SystemColors.h"
#include "platform/WinMessages.h"

#include <algorithm>

namespace {

constexpr UINT kScrollBarId = 0x7FFF;

} // namespace

COwnerDrawListBox::COwnerDrawListBox(bool extendedSelection) : m_extended(extendedSelection) {}

int COwnerDrawListBox::OnCreate()
{
    // Created with an empty rectangle; UpdateScrollBar sizes, places and shows or hides it.
    m_scrollBar.Create(this, kScrollBarId, RECT{0, 0, 0, 0}, plat::WS_CHILD);
    UpdateScrollBar();
    return 0;
}

int COwnerDrawListBox::AddItem(void* data)
{
    m_items.push_back(Item{data, false});
    UpdateScrollBar();
    Refresh();
    return GetCount() - 1;
}

void COwnerDrawListBox::RemoveItem(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    m_items.erase(m_items.begin() + index);
    // Rows below move up by one; a mark on the removed last row moves with it.
    const int last = GetCount() - 1;
    // Caret 5 with row 3 removed becomes 4. Caret 3 keeps 3, now the next row, unless row 3 was
    // last, when it clamps to the new last row. An emptied list gives -1.
    for (int* mark : {&m_caret, &m_anchor})
        *mark = std::min(*mark > index ? *mark - 1 : *mark, last);
    UpdateScrollBar();
    Refresh();
}

void COwnerDrawListBox::ResetContent()
{
    m_items.clear();
    m_caret = m_anchor = -1;
    m_top = 0;
    UpdateScrollBar();
    Refresh();
}

void* COwnerDrawListBox::GetItemData(int index) const
{
    return index >= 0 && index < GetCount() ? m_items[static_cast<std::size_t>(index)].data : nullptr;
}

void COwnerDrawListBox::SetItemHeight(int height)
{
    // At least one pixel, so GetVisibleRows and ItemFromPoint never divide by zero.
    m_itemHeight = std::max(1, height);
    UpdateScrollBar();
    Refresh();
}

int COwnerDrawListBox::GetVisibleRows() const
{
    RECT client;
    GetClientRect(&client);
    // Only whole rows count: a 70-pixel client with 16-pixel rows gives 4.
    return std::max(1, client.Height() / m_itemHeight);
}

void COwnerDrawListBox::SetTopIndex(int index)
{
    // The top is clamped so the last page stays full: 10 rows with 4 visible allow tops 0 to 6.
    const int maximum = std::max(0, GetCount() - GetVisibleRows());
    m_top = std::clamp(index, 0, maximum);
    // Range 0 to count-1, page the visible rows, position the top; the scroll bar is left alone
    // while redraw is off.
    if (m_redraw && m_scrollBar.IsCreated())
        m_scrollBar.SetScrollInfo(std::max(0, GetCount() - 1), GetVisibleRows(), m_top);
    Refresh();
}

int COwnerDrawListBox::RowsRight() const
{
    RECT client;
    GetClientRect(&client);
    // The rows stop short of the scroll bar only while it is shown.
    return client.right - (m_scrollBar.IsCreated() && m_scrollBar.IsWindowVisible()
                               ? plat::GetSystemMetrics(SM_CXVSCROLL)
                               : 0);
}

RECT COwnerDrawListBox::GetItemRect(int index) const
{
    const int top = (index - m_top) * m_itemHeight;
    return RECT{0, top, RowsRight(), top + m_itemHeight};
}

int COwnerDrawListBox::ItemFromPoint(POINT point) const
{
    if (point.y < 0 || point.x < 0 || point.x >= RowsRight())
        return -1;
    // With 16-pixel rows and top row 2, y 35 gives row 2+2 = 4. Points over the shown scroll bar
    // give -1.
    const int index = m_top + point.y / m_itemHeight;
    return index < GetCount() ? index : -1;
}

bool COwnerDrawListBox::GetSel(int index) const
{
    return index >= 0 && index < GetCount() && m_items[static_cast<std::size_t>(index)].selected;
}

void COwnerDrawListBox::SetSel(int index, bool select)
{
    if (index < 0 || index >= GetCount())
        return;
    // Single selection clears the others first, so deselecting leaves nothing selected.
    if (!m_extended)
        for (Item& item : m_items)
            item.selected = false;
    m_items[static_cast<std::size_t>(index)].selected = select;
    if (select) {
        m_caret = index;
        // In extended mode an existing anchor stays, keeping the origin of the next Shift range.
        if (m_anchor < 0 || !m_extended)
            m_anchor = index;
    }
    // No OnSelectionChanged here: only user input notifies the parent.
    Refresh();
}

int COwnerDrawListBox::GetSelCount() const
{
    return static_cast<int>(std::count_if(m_items.begin(), m_items.end(), [](const Item& item) { return item.selected; }));
}

std::vector<int> COwnerDrawListBox::GetSelItems() const
{
    std::vector<int> selected;
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[static_cast<std::size_t>(i)].selected)
            selected.push_back(i);
    return selected;
}

int COwnerDrawListBox::GetCurSel() const
{
    const std::vector<int> selected = GetSelItems();
    return selected.empty() ? -1 : selected.front();
}

void COwnerDrawListBox::SetCaretIndex(int index)
{
    if (index >= -1 && index < GetCount())
        m_caret = index;
    Refresh();
}

void COwnerDrawListBox::SetRedraw(bool redraw)
{
    m_redraw = redraw;
    // Turning it on catches up on the scroll bar layout and painting skipped meanwhile.
    if (redraw) {
        UpdateScrollBar();
        Invalidate();
    }
}

void COwnerDrawListBox::Refresh()
{
    if (m_redraw && IsCreated())
        Invalidate(false);
}

void COwnerDrawListBox::UpdateScrollBar()
{
    // Called again from SetRedraw(true), OnSize and OnCreate, so a skipped layout is caught up
    // later.
    if (!m_redraw || !m_scrollBar.IsCreated())
        return;
    RECT client;
    GetClientRect(&client);
    const bool needed = GetCount() > GetVisibleRows();
    const int width = plat::GetSystemMetrics(SM_CXVSCROLL);
    m_scrollBar.MoveWindow(client.right - width, 0, width, client.Height());
    m_scrollBar.ShowWindow(needed ? SW_SHOW : SW_HIDE);
    // Reclamps the top row to the new size or count and syncs the scroll bar.
    SetTopIndex(m_top);
}

void COwnerDrawListBox::SelectTo(int index, bool shift, bool control)
{
    if (index < 0 || index >= GetCount())
        return;
    // Single mode: a click or key selects just this row, whatever the modifiers.
    if (!m_extended) {
        for (Item& item : m_items)
            item.selected = false;
        m_items[static_cast<std::size_t>(index)].selected = true;
        m_anchor = m_caret = index;
    } else if (shift) {
        if (m_anchor < 0)
            m_anchor = index;
        // Shift alone replaces the selection with the range, and Shift+Ctrl adds it. With anchor 2
        // and target 5, rows 2 to 5 are selected and the anchor stays.
        if (!control)
            for (Item& item : m_items)
                item.selected = false;
        for (int i = std::min(m_anchor, index); i <= std::max(m_anchor, index); ++i)
            m_items[static_cast<std::size_t>(i)].selected = true;
        m_caret = index;
    } else if (control) {
        Item& item = m_items[static_cast<std::size_t>(index)];
        item.selected = !item.selected;
        m_anchor = m_caret = index;
    } else {
        for (Item& item : m_items)
            item.selected = false;
        m_items[static_cast<std::size_t>(index)].selected = true;
        m_anchor = m_caret = index;
    }
    // Scrolls just enough to show the row: with top 0 and 4 visible rows, index 6 gives top 3.
    if (index < m_top)
        SetTopIndex(index);
    else if (index >= m_top + GetVisibleRows())
        SetTopIndex(index - GetVisibleRows() + 1);
    Refresh();
    OnSelectionChanged();
}

void COwnerDrawListBox::OnSelectionChanged()
{
    NotifyParentCommand(*this, LBN_SELCHANGE);
}

void COwnerDrawListBox::OnLButtonDown(UINT flags, POINT point)
{
    SetFocus();
    const int index = ItemFromPoint(point);
    if (index < 0)
        return;
    // Drag selection only in extended mode; capture keeps mouse moves coming from outside the
    // window.
    m_dragging = m_extended;
    if (m_dragging)
        SetCapture();
    SelectTo(index, (flags & MK_SHIFT) != 0, (flags & MK_CONTROL) != 0);
}

void COwnerDrawListBox::OnMouseMove(UINT flags, POINT point)
{
    if (!m_dragging || (flags & MK_LBUTTON) == 0)
        return;
    // x is forced to 0, so dragging beside the rows or over the scroll bar still picks the row by
    // height.
    const int index = ItemFromPoint(POINT{0, point.y});
    // Only a change of row reselects, so moving within one row sends no repeated notifications.
    if (index >= 0 && index != m_caret)
        SelectTo(index, true, (flags & MK_CONTROL) != 0);
}

void COwnerDrawListBox::OnLButtonUp(UINT, POINT)
{
    if (m_dragging) {
        m_dragging = false;
        if (GetCapture() == this)
            ReleaseCapture();
    }
}

bool COwnerDrawListBox::OnMouseWheel(UINT, short delta, POINT)
{
    // Three rows per wheel message, whatever the size of the delta.
    SetTopIndex(m_top + (delta > 0 ? -3 : 3));
    return true;
}

void COwnerDrawListBox::OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags)
{
    const int last = GetCount() - 1;
    const int page = GetVisibleRows();
    // With no caret, the moves start from row 0.
    const int from = std::max(m_caret, 0);
    int target = -1;
    switch (virtualKey) {
    case VK_UP: target = std::max(from - 1, 0); break;
    case VK_DOWN: target = std::min(from + 1, last); break;
    // A page key moves by the visible rows minus one: caret 10 with 5 visible rows goes to 14 on
    // Page Down.
    case VK_PRIOR: target = std::max(from - page + 1, 0); break;
    case VK_NEXT: target = std::min(from + page - 1, last); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = last; break;
    default: plat::Wnd::OnKeyDown(virtualKey, repeatCount, flags); return;
    }
    const UINT modifiers = plat::GetKeyModifiers();
    // SelectTo drops out-of-range targets, so the keys do nothing on an empty list. Ctrl is not
    // passed, so keys never toggle a row.
    if (target >= 0)
        SelectTo(target, (modifiers & MK_SHIFT) != 0, false);
}

void COwnerDrawListBox::OnChar(UINT character, UINT repeatCount, UINT flags)
{
    if (!ForwardDialogKey(*this, character))
        plat::Wnd::OnChar(character, repeatCount, flags);
}

void COwnerDrawListBox::OnSetFocus(plat::Wnd*)
{
    Refresh();
}

void COwnerDrawListBox::OnKillFocus(plat::Wnd*)
{
    Refresh();
}

void COwnerDrawListBox::OnSize(UINT type, int cx, int cy)
{
    plat::Wnd::OnSize(type, cx, cy);
    UpdateScrollBar();
}

bool COwnerDrawListBox::OnEraseBkgnd(plat::DC&)
{
    // The background is not erased, because OnPaint covers every row and the area below them.
    return true;
}

void COwnerDrawListBox::EraseBelowItems(plat::DC& dc, const RECT& rect)
{
    dc.FillSolidRect(rect, plat::GetSysColor(COLOR_WINDOW));
}

void COwnerDrawListBox::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    const int right = RowsRight();
    const bool focused = GetFocus() == this;
    int y = 0;
    // Starts at the top row and stops past the client bottom, so a partly shown last row is still
    // drawn.
    for (int i = m_top; i < GetCount() && y < client.bottom; ++i, y += m_itemHeight) {
        const RECT row{0, y, right, y + m_itemHeight};
        DrawItem(dc, i, row, m_items[static_cast<std::size_t>(i)].selected, focused && i == m_caret);
    }
    if (y < client.bottom)
        EraseBelowItems(dc, RECT{0, y, right, client.bottom});
}

LRESULT COwnerDrawListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CScrollBarCtrl::WM_VSCROLL) {
        switch (LOWORD(wParam)) {
        case CScrollBarCtrl::SB_LINEUP: SetTopIndex(m_top - 1); break;
        case CScrollBarCtrl::SB_LINEDOWN: SetTopIndex(m_top + 1); break;
        case CScrollBarCtrl::SB_PAGEUP: SetTopIndex(m_top - GetVisibleRows()); break;
        case CScrollBarCtrl::SB_PAGEDOWN: SetTopIndex(m_top + GetVisibleRows()); break;
        case CScrollBarCtrl::SB_THUMBPOSITION:
        // Thumb positions come from the 16-bit HIWORD of wParam.
        case CScrollBarCtrl::SB_THUMBTRACK: SetTopIndex(HIWORD(wParam)); break;
        default: break;
        }
        return 0;
    }
    return plat::Wnd::WindowProc(message, wParam, lParam);
}
