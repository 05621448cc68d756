/*
 * Implements a report-style list that the program draws itself: rows of items with per-column
 * texts, a header whose dividers resize columns, state and item images, check boxes, selection and
 * focus, and vertical and horizontal scroll bars. Each item keeps its texts, a per-column callback
 * flag, data, image and state bits. Callback texts are asked of the parent with LVN_GETDISPINFO on
 * every read. State changes go through ChangeState, which lets the parent refuse with
 * LVN_ITEMCHANGING and then reports LVN_ITEMCHANGED. Layout comes from the row height, the header
 * height and the scroll bars that UpdateScrollBar decides to show. SetTop and SetScrollX clamp the
 * scroll positions to that layout.
 */
#include "ui/CListCtrl.h"

#include "ui/CImageList.h"
#include "ui/CInPlaceEditor.h"
#include "ui/ControlHelpers.h"
#include "ui/PropertyEditing.h"
#include "ui/gfx/GraphEx.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/KeyState.h"
#include "platform/SystemColors.h"

#include <algorithm>

namespace {

// Child window IDs of the two scroll bars and the label editor; OnNotify uses kLabelEditorId to
// recognise the editor's notifications.
constexpr UINT kScrollBarId = 0x7FFF;
constexpr UINT kHScrollBarId = 0x7FFD;
constexpr UINT kLabelEditorId = 0x7FFE;
// Pixels on either side of a divider within which a header press starts a column resize.
constexpr int kDividerGrip = 4;
constexpr int kTextMargin = 4;
// The check box drawn without a state image list, as the toolkit's check boxes.
constexpr int kCheckBoxSize = 13;
constexpr int kStateIconWidth = 16;
// State image indexes as stored from bit 12 of an item's state: 0 draws nothing, 1 an empty check
// box and 2 a checked one.
constexpr UINT kUnchecked = 1;
constexpr UINT kChecked = 2;

UINT StateImageOf(UINT state)
{
    // An item whose state holds INDEXTOSTATEIMAGEMASK(2) reads back 2 here.
    return (state & LVIS_STATEIMAGEMASK) >> 12;
}

} // namespace

const std::wstring& CListCtrl::TextCallback()
{
    // A one-character marker. A text equal to it, given to SetItemText, marks the cell as asked of
    // the parent; the marker itself is never stored.
    static const std::wstring marker(1, wchar_t(0xFFFF));
    return marker;
}

CListCtrl::CListCtrl() = default;

CListCtrl::~CListCtrl() = default;

const plat::Font& CListCtrl::GetListFont() const
{
    return m_font != nullptr ? *m_font : *GetDefaultFont();
}

void CListCtrl::SetFont(const plat::Font* font)
{
    m_font = font;
    if (!m_fixedRowHeight)
        m_rowHeight = std::max(16, GetFontMetrics(GetListFont()).tmHeight + 3);
    Refresh();
}

void CListCtrl::SetRowHeight(int height)
{
    m_rowHeight = std::max(1, height);
    m_fixedRowHeight = true;
    UpdateScrollBar();
    Refresh();
}

int CListCtrl::GetHeaderHeight() const
{
    return (m_style & LVS_NOCOLUMNHEADER) ? 0 : GetFontMetrics(GetListFont()).tmHeight + 6;
}

int CListCtrl::RowsTop() const { return GetHeaderHeight(); }

void CListCtrl::ModifyListStyle(DWORD remove, DWORD add)
{
    m_style = (m_style & ~remove) | add;
    UpdateScrollBar();
    Refresh();
}

void CListCtrl::SetExtendedStyle(DWORD style)
{
    // Only switching check boxes on gives every item without a state image the unchecked one.
    // Switching them off leaves the items' state images as they are.
    const bool checkBoxesOn = (style & LVS_EX_CHECKBOXES) && !(m_exStyle & LVS_EX_CHECKBOXES);
    m_exStyle = style;
    if (checkBoxesOn)
        for (Item& item : m_items)
            if (StateImageOf(item.state) == 0)
                item.state |= INDEXTOSTATEIMAGEMASK(kUnchecked);
    Refresh();
}

void CListCtrl::SetImageList(const CImageList* images, int which)
{
    (which == LVSIL_STATE ? m_stateImages : m_images) = images;
    Refresh();
}

bool CListCtrl::ShowsStateImages() const
{
    return (m_exStyle & LVS_EX_CHECKBOXES) || m_stateImages != nullptr;
}

RECT CListCtrl::StateIconRect(const RECT& row) const
{
    // The state column is as wide as the state image list's icons, 16 pixels for drawn check
    // boxes, or 0 when no state images are shown.
    const int width =
        !ShowsStateImages() ? 0 : m_stateImages != nullptr ? m_stateImages->GetIconSize().cx : kStateIconWidth;
    return RECT{row.left + kTextMargin, row.top, row.left + kTextMargin + width, row.bottom};
}

RECT CListCtrl::ImageRect(const RECT& row) const
{
    const RECT state = StateIconRect(row);
    // 2 pixels separate the state icon from the item image, but only when a state icon is present.
    const int left = state.right + (state.right > state.left ? 2 : 0);
    return RECT{left, row.top, left + (m_images != nullptr ? m_images->GetIconSize().cx : 0), row.bottom};
}

int CListCtrl::OnCreate()
{
    if (!m_fixedRowHeight)
        m_rowHeight = std::max(16, GetFontMetrics(GetListFont()).tmHeight + 3);
    m_scrollBar.Create(this, kScrollBarId, RECT{0, 0, 0, 0}, plat::WS_CHILD);
    m_hScrollBar.SetHorizontal(true);
    m_hScrollBar.Create(this, kHScrollBarId, RECT{0, 0, 0, 0}, plat::WS_CHILD);
    return 0;
}

void CListCtrl::Refresh()
{
    if (m_redraw)
        Invalidate();
}

void CListCtrl::SetRedraw(bool redraw)
{
    m_redraw = redraw;
    if (redraw) {
        UpdateScrollBar();
        Invalidate();
    }
}

int CListCtrl::InsertColumn(int index, const std::wstring& text, int width)
{
    index = std::clamp(index, 0, GetColumnCount());
    m_columns.insert(m_columns.begin() + index, Column{text, std::max(0, width)});
    for (Item& item : m_items) {
        // Column 0 keeps the item's label; others start empty.
        const std::size_t at = std::min<std::size_t>(std::size_t(index), item.texts.size());
        item.texts.insert(item.texts.begin() + std::ptrdiff_t(at), std::wstring());
        item.callback.insert(item.callback.begin() + std::ptrdiff_t(at), false);
    }
    UpdateScrollBar();
    Refresh();
    return index;
}

int CListCtrl::GetColumnWidth(int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_columns[std::size_t(column)].width : 0;
}

void CListCtrl::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    m_columns[std::size_t(column)].width = std::max(0, width);
    UpdateScrollBar();
    Refresh();
}

int CListCtrl::InsertItem(int index, const std::wstring& text, int image)
{
    index = std::clamp(index, 0, GetItemCount());
    Item item;
    item.image = image;
    if (m_exStyle & LVS_EX_CHECKBOXES)
        item.state = INDEXTOSTATEIMAGEMASK(kUnchecked);
    m_items.insert(m_items.begin() + index, std::move(item));
    // A text that was never set reads as empty: owner-drawn lists of many
    // thousand rows with empty labels then cost no allocation per row.
    if (!text.empty())
        SetItemText(index, 0, text);
    // The selection mark follows its item down when a row is inserted at or above it.
    if (m_mark >= index)
        ++m_mark;
    UpdateScrollBar();
    Refresh();
    return index;
}

void CListCtrl::OnDeleteItem(int) {}

bool CListCtrl::DeleteItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return false;
    // OnDeleteItem runs before the item is removed, so an override can still read it;
    // DeleteAllItems passes -1.
    OnDeleteItem(index);
    m_items.erase(m_items.begin() + index);
    if (m_mark == index)
        m_mark = -1;
    else if (m_mark > index)
        --m_mark;
    // With fewer items the largest allowed top row may drop, so the current top is clamped again.
    SetTop(m_top);
    UpdateScrollBar();
    Refresh();
    return true;
}

void CListCtrl::DeleteAllItems()
{
    OnDeleteItem(-1);
    m_items.clear();
    m_mark = -1;
    m_top = 0;
    UpdateScrollBar();
    Refresh();
}

bool CListCtrl::SetItemText(int index, int column, const std::wstring& text)
{
    if (index < 0 || index >= GetItemCount() || column < 0)
        return false;
    Item& item = m_items[std::size_t(index)];
    if (std::size_t(column) >= item.texts.size()) {
        item.texts.resize(std::size_t(column) + 1);
        item.callback.resize(std::size_t(column) + 1);
    }
    // A callback cell stores an empty text and is read from the parent by every GetItemText.
    const bool callback = text == TextCallback();
    item.texts[std::size_t(column)] = callback ? std::wstring() : text;
    item.callback[std::size_t(column)] = callback;
    Refresh();
    return true;
}

std::wstring CListCtrl::GetItemText(int index, int column) const
{
    if (index < 0 || index >= GetItemCount() || column < 0)
        return {};
    const Item& item = m_items[std::size_t(index)];
    if (std::size_t(column) >= item.texts.size())
        return {};
    if (!item.callback[std::size_t(column)])
        return item.texts[std::size_t(column)];
    // The parent fills info.item.text while handling the message. Without a parent nothing is
    // sent, and info.item.text is answered as constructed.
    NMLVDISPINFO info;
    info.hdr.code = LVN_GETDISPINFO;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = index;
    info.item.iSubItem = column;
    info.item.lParam = item.data;
    if (plat::Wnd* parent = GetParent()) {
        info.hdr.idFrom = GetDlgCtrlID();
        parent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&info));
    }
    return info.item.text;
}

bool CListCtrl::SetItemData(int index, LPARAM data)
{
    if (index < 0 || index >= GetItemCount())
        return false;
    m_items[std::size_t(index)].data = data;
    return true;
}

LPARAM CListCtrl::GetItemData(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_items[std::size_t(index)].data : 0;
}

bool CListCtrl::SetItemImage(int index, int image)
{
    if (index < 0 || index >= GetItemCount())
        return false;
    m_items[std::size_t(index)].image = image;
    Refresh();
    return true;
}

int CListCtrl::GetItemImage(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_items[std::size_t(index)].image : -1;
}

LRESULT CListCtrl::Notify(UINT code, int item, int column, UINT newState, UINT oldState, UINT changed)
{
    plat::Wnd* parent = GetParent();
    if (parent == nullptr)
        return 0;
    NMLISTVIEW info;
    info.hdr.idFrom = GetDlgCtrlID();
    info.hdr.code = code;
    info.iItem = item;
    info.iSubItem = column;
    info.uNewState = newState;
    info.uOldState = oldState;
    info.uChanged = changed;
    info.lParam = GetItemData(item);
    return parent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&info));
}

bool CListCtrl::ChangeState(int index, UINT state, UINT mask)
{
    Item& item = m_items[std::size_t(index)];
    const UINT old = item.state;
    // changed is the new state: bits inside mask come from state, the others from old. For
    // example, old 0x3, state 0 and mask 0x2 give 0x1.
    const UINT changed = (old & ~mask) | (state & mask);
    if (changed == old)
        return true;
    // A nonzero answer to LVN_ITEMCHANGING refuses the change, and the item keeps its state.
    if (Notify(LVN_ITEMCHANGING, index, 0, changed, old, LVIF_STATE) != 0)
        return false;
    // Only one item holds the focus.
    if ((changed & LVIS_FOCUSED) && !(old & LVIS_FOCUSED))
        for (int other = 0; other < GetItemCount(); ++other)
            if (other != index && (m_items[std::size_t(other)].state & LVIS_FOCUSED))
                ChangeState(other, 0, LVIS_FOCUSED);
    // The parent may have changed the list meanwhile.
    if (index >= GetItemCount())
        return false;
    // The stored state is overwritten with changed, which was computed before the notifications.
    m_items[std::size_t(index)].state = changed;
    Notify(LVN_ITEMCHANGED, index, 0, changed, old, LVIF_STATE);
    Refresh();
    return true;
}

bool CListCtrl::SetItemState(int index, UINT state, UINT mask)
{
    if (index == -1) {
        bool all = true;
        // Every item is tried even after a refusal; the answer is true only if no item refused.
        for (int i = 0; i < GetItemCount(); ++i)
            all = ChangeState(i, state, mask) && all;
        return all;
    }
    if (index < 0 || index >= GetItemCount())
        return false;
    return ChangeState(index, state, mask);
}

UINT CListCtrl::GetItemState(int index, UINT mask) const
{
    return index >= 0 && index < GetItemCount() ? m_items[std::size_t(index)].state & mask : 0;
}

bool CListCtrl::SetCheck(int index, bool checked)
{
    return SetItemState(index, INDEXTOSTATEIMAGEMASK(checked ? kChecked : kUnchecked), LVIS_STATEIMAGEMASK);
}

bool CListCtrl::GetCheck(int index) const
{
    return StateImageOf(GetItemState(index, LVIS_STATEIMAGEMASK)) == kChecked;
}

void CListCtrl::ToggleCheck(int index)
{
    SetCheck(index, !GetCheck(index));
}

int CListCtrl::GetNextItem(int start, UINT flags) const
{
    // The search starts after start, so -1 searches from the first item. An item matches only when
    // it has every bit of flags.
    for (int i = std::max(start + 1, 0); i < GetItemCount(); ++i)
        if ((m_items[std::size_t(i)].state & flags) == flags)
            return i;
    return -1;
}

int CListCtrl::GetSelectedCount() const
{
    return int(std::count_if(m_items.begin(), m_items.end(),
                             [](const Item& item) { return (item.state & LVIS_SELECTED) != 0; }));
}

int CListCtrl::SetSelectionMark(int index)
{
    const int previous = m_mark;
    m_mark = index;
    return previous;
}

RECT CListCtrl::GetRowArea() const
{
    RECT client;
    GetClientRect(&client);
    // The row area ends above a shown horizontal bar and left of a shown vertical one. On a very
    // short client it is empty rather than negative.
    const int bottom = client.bottom - (m_hScrollShown ? plat::GetSystemMetrics(SM_CYHSCROLL) : 0);
    return RECT{0, RowsTop(), GetViewWidth(), std::max<int>(RowsTop(), bottom)};
}

int CListCtrl::GetViewWidth() const
{
    RECT client;
    GetClientRect(&client);
    return std::max<int>(0, client.right - (m_vScrollShown ? plat::GetSystemMetrics(SM_CXVSCROLL) : 0));
}

int CListCtrl::GetColumnsWidth() const
{
    int width = 0;
    for (const Column& column : m_columns)
        width += column.width;
    return width;
}

int CListCtrl::GetCountPerPage() const
{
    return std::max(0, GetRowArea().Height() / std::max(1, m_rowHeight));
}

int CListCtrl::HitTest(POINT point) const
{
    const RECT area = GetRowArea();
    if (point.y < area.top || point.y >= area.bottom || point.x < 0 || point.x >= area.right)
        return -1;
    // Rows are all the same height. With a header of 20, a row height of 18 and m_top 5, y 60 hits
    // row 5 + 40 / 18 = 7.
    const int index = m_top + (point.y - area.top) / m_rowHeight;
    return index < GetItemCount() ? index : -1;
}

RECT CListCtrl::GetItemRect(int index) const
{
    const int top = RowsTop() + (index - m_top) * m_rowHeight;
    // A row spans at least the view and at least all the columns, in coordinates shifted left by
    // the horizontal scroll.
    const int right = std::max(GetViewWidth() + m_scrollX, GetColumnsWidth()) - m_scrollX;
    return RECT{-m_scrollX, top, right, top + m_rowHeight};
}

RECT CListCtrl::GetSubItemRect(int index, int column) const
{
    RECT cell = GetItemRect(index);
    int left = cell.left;
    for (int c = 0; c < column && c < GetColumnCount(); ++c)
        left += GetColumnWidth(c);
    // With no columns the cell is the whole row.
    cell.right = GetColumnCount() > 0 ? left + GetColumnWidth(column) : cell.right;
    cell.left = left;
    // Column 0's cell begins after the state icon and the item image.
    if (column == 0 && (ShowsStateImages() || m_images != nullptr))
        cell.left = ImageRect(cell).right;
    return cell;
}

void CListCtrl::SetTop(int top)
{
    // The largest top row still fills a page: 50 items with 20 per page allow tops 0 to 30.
    const int maximum = std::max(0, GetItemCount() - GetCountPerPage());
    m_top = std::clamp(top, 0, maximum);
    if (m_redraw)
        m_scrollBar.SetScrollInfo(std::max(0, GetItemCount() - 1), GetCountPerPage(), m_top);
    Refresh();
}

void CListCtrl::SetScrollX(int x)
{
    const int maximum = std::max(0, GetColumnsWidth() - GetViewWidth());
    m_scrollX = std::clamp(x, 0, maximum);
    if (m_redraw)
        m_hScrollBar.SetScrollInfo(std::max(0, GetColumnsWidth() - 1), GetViewWidth(), m_scrollX);
    Refresh();
}

void CListCtrl::Scroll(SIZE size)
{
    if (size.cx != 0)
        SetScrollX(m_scrollX + size.cx);
    if (size.cy != 0)
        SetTop(m_top + size.cy / std::max(1, m_rowHeight));
}

bool CListCtrl::EnsureVisible(int index)
{
    if (index < 0 || index >= GetItemCount())
        return false;
    if (index < m_top)
        SetTop(index);
    else if (index >= m_top + GetCountPerPage())
        SetTop(index - GetCountPerPage() + 1);
    return true;
}

void CListCtrl::UpdateScrollBar()
{
    // Skipped while redrawing is off or before both bars exist; SetRedraw(true) runs it again.
    if (!m_redraw || !m_scrollBar.IsCreated() || !m_hScrollBar.IsCreated())
        return;
    RECT client;
    GetClientRect(&client);
    const int barWidth = plat::GetSystemMetrics(SM_CXVSCROLL);
    const int barHeight = plat::GetSystemMetrics(SM_CYHSCROLL);
    const int rowsHeight = client.Height() - RowsTop();
    // Each bar takes room from the other direction: settle both.
    bool vertical = false;
    bool horizontal = false;
    for (int pass = 0; pass < 2; ++pass) {
        horizontal = GetColumnsWidth() > client.Width() - (vertical ? barWidth : 0);
        vertical = GetItemCount() > std::max(0, rowsHeight - (horizontal ? barHeight : 0)) / std::max(1, m_rowHeight);
    }
    m_vScrollShown = vertical;
    m_hScrollShown = horizontal;
    m_scrollBar.MoveWindow(client.right - barWidth, RowsTop(), barWidth,
                           std::max(0, rowsHeight - (horizontal ? barHeight : 0)));
    m_scrollBar.ShowWindow(vertical ? SW_SHOW : SW_HIDE);
    m_hScrollBar.MoveWindow(0, client.bottom - barHeight, std::max(0, client.Width() - (vertical ? barWidth : 0)),
                            barHeight);
    m_hScrollBar.ShowWindow(horizontal ? SW_SHOW : SW_HIDE);
    // Both scroll positions are clamped again to the new layout, which also updates the bars.
    SetTop(m_top);
    SetScrollX(m_scrollX);
}

void CListCtrl::OnSize(UINT type, int cx, int cy)
{
    plat::Wnd::OnSize(type, cx, cy);
    UpdateScrollBar();
}

bool CListCtrl::OnEraseBkgnd(plat::DC&)
{
    return true;
}

// x is in client coordinates; the answer is -1 right of the last column.
int CListCtrl::ColumnAt(int x) const
{
    int left = -m_scrollX;
    for (int column = 0; column < GetColumnCount(); ++column) {
        left += m_columns[std::size_t(column)].width;
        if (x < left)
            return column;
    }
    return -1;
}

int CListCtrl::DividerAt(POINT point) const
{
    if (point.y < 0 || point.y >= GetHeaderHeight())
        return -1;
    int right = -m_scrollX;
    for (int column = 0; column < GetColumnCount(); ++column) {
        right += m_columns[std::size_t(column)].width;
        // The first divider whose grip holds the point wins where two grips overlap.
        if (point.x >= right - kDividerGrip && point.x <= right + kDividerGrip)
            return column;
    }
    return -1;
}

void CListCtrl::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_WINDOW));
    dc.SelectObject(GetListFont());
    dc.SetBkMode(TRANSPARENT);
    const int headerHeight = GetHeaderHeight();
    if (headerHeight > 0) {
        int left = -m_scrollX;
        for (const Column& column : m_columns) {
            RECT cell{left, 0, left + column.width, headerHeight};
            dc.FillSolidRect(cell, plat::GetSysColor(COLOR_BTNFACE));
            RECT edge = cell;
            dc.DrawEdge(&edge, EDGE_RAISED, BF_RECT);
            RECT text{cell.left + kTextMargin, cell.top, cell.right - kTextMargin, cell.bottom};
            dc.SetTextColor(plat::GetSysColor(COLOR_BTNTEXT));
            dc.DrawText(column.text, &text,
                        DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
            left += column.width;
        }
        if (left < client.right)
            dc.FillSolidRect(RECT{left, 0, client.right, headerHeight}, plat::GetSysColor(COLOR_BTNFACE));
    }
    // Only the rows in view are drawn (and their texts asked for).
    dc.IntersectClipRect(GetRowArea());
    // One row more than a full page is drawn, so a partly visible last row appears too.
    const int last = std::min(GetItemCount(), m_top + GetCountPerPage() + 1);
    for (int index = m_top; index < last; ++index) {
        const RECT row = GetItemRect(index);
        UINT state = m_items[std::size_t(index)].state;
        // Without keyboard focus no row shows a focus rectangle.
        if (!m_focused)
            state &= ~LVIS_FOCUSED;
        const int saved = dc.SaveDC();
        // Each row is clipped to itself, so an owner-drawn row cannot paint over its neighbours.
        dc.IntersectClipRect(row);
        if (m_style & LVS_OWNERDRAWFIXED)
            DrawItem(dc, index, row, state);
        else
            DrawDefaultItem(dc, index, row, state);
        dc.RestoreDC(saved);
    }
}

void CListCtrl::DrawItem(plat::DC& dc, int index, const RECT& rect, UINT state)
{
    DrawDefaultItem(dc, index, rect, state);
}

void CListCtrl::DrawDefaultItem(plat::DC& dc, int index, const RECT& rect, UINT state)
{
    const bool selected = (state & LVIS_SELECTED) != 0;
    if (selected)
        dc.FillSolidRect(rect, plat::GetSysColor(m_focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    dc.SetTextColor(plat::GetSysColor(selected && m_focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    int left = rect.left;
    for (int column = 0; column < std::max(1, GetColumnCount()); ++column) {
        const int width = GetColumnCount() > 0 ? m_columns[std::size_t(column)].width : rect.Width();
        RECT cell{left + kTextMargin, rect.top, left + width - kTextMargin, rect.bottom};
        if (column == 0 && ShowsStateImages())
            DrawStateImage(dc, StateIconRect(rect), state);
        if (column == 0 && m_images != nullptr) {
            const RECT image = ImageRect(rect);
            m_images->Draw(dc, m_items[std::size_t(index)].image,
                           POINT{image.left, rect.top + (rect.Height() - m_images->GetIconSize().cy) / 2});
        }
        if (column == 0 && (ShowsStateImages() || m_images != nullptr))
            cell.left = ImageRect(rect).right + 2;
        dc.DrawText(GetItemText(index, column), &cell,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        left += width;
    }
    if (state & LVIS_FOCUSED)
        dc.DrawFocusRect(rect);
}

void CListCtrl::DrawStateImage(plat::DC& dc, const RECT& box, UINT state) const
{
    const UINT image = StateImageOf(state);
    if (image == 0)
        return;
    if (m_stateImages != nullptr) {
        // State image index 1 is the image list's first image.
        m_stateImages->Draw(dc, int(image) - 1, POINT{box.left, box.top + (box.Height() - m_stateImages->GetIconSize().cy) / 2});
        return;
    }
    const int top = box.top + (box.Height() - kCheckBoxSize) / 2;
    const int left = box.left + (box.Width() - kCheckBoxSize) / 2;
    RECT mark{left, top, left + kCheckBoxSize, top + kCheckBoxSize};
    dc.DrawFrameControl(&mark, DFC_BUTTON, DFCS_BUTTONCHECK | (image == kChecked ? DFCS_CHECKED : 0));
}

void CListCtrl::SelectRange(int from, int to, bool keepOthers)
{
    const int low = std::min(from, to);
    const int high = std::max(from, to);
    for (int i = 0; i < GetItemCount(); ++i) {
        const bool inside = i >= low && i <= high;
        if (inside)
            ChangeState(i, LVIS_SELECTED, LVIS_SELECTED);
        else if (!keepOthers)
            ChangeState(i, 0, LVIS_SELECTED);
    }
}

void CListCtrl::ClickItem(int index, UINT flags)
{
    // LVS_SINGLESEL disables Ctrl and Shift, so every click selects only the clicked row.
    const bool multiple = (m_style & LVS_SINGLESEL) == 0;
    const bool ctrl = multiple && (flags & MK_CONTROL) != 0;
    const bool shift = multiple && (flags & MK_SHIFT) != 0;
    if (index < 0) {
        // A click below the rows clears the selection unless a modifier is held.
        if (!ctrl && !shift)
            SetItemState(-1, 0, LVIS_SELECTED);
        return;
    }
    if (shift) {
        // Shift selects from the mark to the clicked row without moving the mark; with Ctrl as
        // well, rows outside the range stay selected.
        SelectRange(m_mark >= 0 ? m_mark : index, index, ctrl);
    } else if (ctrl) {
        // Ctrl alone toggles the row and makes it the mark.
        ChangeState(index, GetItemState(index, LVIS_SELECTED) ^ LVIS_SELECTED, LVIS_SELECTED);
        m_mark = index;
    } else {
        for (int i = 0; i < GetItemCount(); ++i)
            if (i != index)
                ChangeState(i, 0, LVIS_SELECTED);
        ChangeState(index, LVIS_SELECTED, LVIS_SELECTED);
        m_mark = index;
    }
    // The clicked row takes the focus, and ChangeState removes the focus from any other row.
    ChangeState(index, LVIS_FOCUSED, LVIS_FOCUSED);
}

void CListCtrl::OnLButtonDown(UINT flags, POINT point)
{
    SetFocus();
    if (point.y < GetHeaderHeight()) {
        // A header press either grabs a divider to resize its column or remembers the column for
        // an LVN_COLUMNCLICK on release. Capture keeps mouse messages coming when the pointer
        // leaves the window.
        m_dragDivider = DividerAt(point);
        if (m_dragDivider >= 0) {
            m_dragStartX = point.x;
            m_dragStartWidth = GetColumnWidth(m_dragDivider);
        } else {
            m_pressedColumn = ColumnAt(point.x);
        }
        SetCapture();
        return;
    }
    const int index = HitTest(point);
    // A click on the check box changes it and leaves the selection alone.
    if (index >= 0 && (m_exStyle & LVS_EX_CHECKBOXES)) {
        const RECT box = StateIconRect(GetItemRect(index));
        // Only a click inside column 0's state icon toggles the check; anywhere else in the row
        // selects as usual.
        if (point.x >= box.left && point.x < box.right && GetColumnCount() > 0 && ColumnAt(point.x) == 0)
            ToggleCheck(index);
        else
            ClickItem(index, flags);
    } else {
        ClickItem(index, flags);
    }
    Notify(NM_CLICK, index, ColumnAt(point.x), 0, 0, 0);
}

void CListCtrl::OnMouseMove(UINT, POINT point)
{
    SetCursor(m_dragDivider >= 0 || DividerAt(point) >= 0 ? plat::IDC_SIZEWE : plat::IDC_ARROW);
    // A divider grabbed at x 100 on a column 80 wide and moved to x 130 sets the width to 110;
    // SetColumnWidth keeps it at 0 or more.
    if (m_dragDivider >= 0)
        SetColumnWidth(m_dragDivider, m_dragStartWidth + point.x - m_dragStartX);
}

void CListCtrl::OnLButtonUp(UINT, POINT point)
{
    if (GetCapture() == this)
        ReleaseCapture();
    plat::Wnd* parent = GetParent();
    NMHEADER info;
    info.hdr.idFrom = GetDlgCtrlID();
    if (m_dragDivider >= 0) {
        info.hdr.code = HDN_ENDTRACK;
        info.iItem = m_dragDivider;
        info.width = GetColumnWidth(m_dragDivider);
        m_dragDivider = -1;
        if (parent != nullptr)
            parent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&info));
        return;
    }
    const int column = m_pressedColumn;
    m_pressedColumn = -1;
    // A column click is reported only when the release lands on the same header column as the
    // press.
    if (column >= 0 && point.y >= 0 && point.y < GetHeaderHeight() && ColumnAt(point.x) == column)
        Notify(LVN_COLUMNCLICK, -1, column, 0, 0, 0);
}

void CListCtrl::OnLButtonDblClk(UINT flags, POINT point)
{
    if (point.y < GetHeaderHeight()) {
        const int divider = DividerAt(point);
        // A double click on a header label acts as a single press.
        if (divider < 0)
            return OnLButtonDown(flags, point);
        NMHEADER info;
        info.hdr.idFrom = GetDlgCtrlID();
        info.hdr.code = HDN_DIVIDERDBLCLICK;
        info.iItem = divider;
        info.width = GetColumnWidth(divider);
        if (plat::Wnd* parent = GetParent())
            parent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&info));
        return;
    }
    const int index = HitTest(point);
    ClickItem(index, flags);
    Notify(NM_DBLCLK, index, ColumnAt(point.x), 0, 0, 0);
}

void CListCtrl::OnRButtonDown(UINT, POINT point)
{
    SetFocus();
    const int index = HitTest(point);
    // A right click on an unselected row selects only that row; on a selected row the selection
    // stays as it is.
    if (index >= 0 && GetItemState(index, LVIS_SELECTED) == 0)
        ClickItem(index, 0);
    Notify(NM_RCLICK, index, ColumnAt(point.x), 0, 0, 0);
}

bool CListCtrl::OnMouseWheel(UINT, short delta, POINT)
{
    // Each whole WHEEL_DELTA scrolls 3 rows and a positive delta moves up. Less than one notch
    // truncates to no scroll.
    SetTop(m_top - delta / WHEEL_DELTA * 3);
    return true;
}

void CListCtrl::MoveFocus(int index, UINT modifiers)
{
    if (GetItemCount() == 0)
        return;
    // The target is clamped, so Page Down near the end lands on the last row.
    index = std::clamp(index, 0, GetItemCount() - 1);
    const bool multiple = (m_style & LVS_SINGLESEL) == 0;
    if (multiple && (modifiers & MK_SHIFT)) {
        // Shift selects from the mark to the target and clears the other rows; Ctrl alone moves
        // only the focus.
        SelectRange(m_mark >= 0 ? m_mark : index, index, false);
    } else if (!(multiple && (modifiers & MK_CONTROL))) {
        for (int i = 0; i < GetItemCount(); ++i)
            if (i != index)
                ChangeState(i, 0, LVIS_SELECTED);
        ChangeState(index, LVIS_SELECTED, LVIS_SELECTED);
        m_mark = index;
    }
    ChangeState(index, LVIS_FOCUSED, LVIS_FOCUSED);
    EnsureVisible(index);
}

void CListCtrl::OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags)
{
    const UINT modifiers = plat::GetKeyModifiers();
    const int focus = GetNextItem(-1, LVNI_FOCUSED);
    // A page moves one row fewer than fit, so one row stays in view, and never fewer than 1.
    const int page = std::max(1, GetCountPerPage() - 1);
    switch (virtualKey) {
    // With no focused item, both Up and Down go to row 0, since focus is -1.
    case VK_UP: return MoveFocus(focus < 0 ? 0 : focus - 1, modifiers);
    case VK_DOWN: return MoveFocus(focus + 1, modifiers);
    case VK_HOME: return MoveFocus(0, modifiers);
    case VK_END: return MoveFocus(GetItemCount() - 1, modifiers);
    case VK_PRIOR: return MoveFocus(focus - page, modifiers);
    case VK_NEXT: return MoveFocus(focus + page, modifiers);
    // Left and Right scroll the columns sideways.
    case VK_LEFT: return OnScroll(true, CScrollBarCtrl::SB_LINEUP, 0);
    case VK_RIGHT: return OnScroll(true, CScrollBarCtrl::SB_LINEDOWN, 0);
    case VK_SPACE:
        // Space toggles the focused row's check box; with Ctrl in a multiple-selection list it
        // toggles the row's selection instead.
        if (focus >= 0 && (m_exStyle & LVS_EX_CHECKBOXES) && !(modifiers & MK_CONTROL)) {
            ToggleCheck(focus);
            return;
        }
        if (focus >= 0 && (modifiers & MK_CONTROL) && (m_style & LVS_SINGLESEL) == 0) {
            ChangeState(focus, GetItemState(focus, LVIS_SELECTED) ^ LVIS_SELECTED, LVIS_SELECTED);
            m_mark = focus;
        }
        return;
    default: plat::Wnd::OnKeyDown(virtualKey, repeatCount, flags);
    }
}

void CListCtrl::OnSetFocus(plat::Wnd* oldWnd)
{
    plat::Wnd::OnSetFocus(oldWnd);
    m_focused = true;
    Refresh();
}

void CListCtrl::OnKillFocus(plat::Wnd* newWnd)
{
    plat::Wnd::OnKillFocus(newWnd);
    m_focused = false;
    Refresh();
}

CInPlaceEditor* CListCtrl::EditLabel(int index)
{
    if (index < 0 || index >= GetItemCount() || m_labelEditor != nullptr)
        return nullptr;
    NMLVDISPINFO info;
    info.hdr.idFrom = GetDlgCtrlID();
    info.hdr.code = LVN_BEGINLABELEDIT;
    info.item.iItem = index;
    info.item.text = GetItemText(index, 0);
    info.item.lParam = GetItemData(index);
    plat::Wnd* parent = GetParent();
    // A nonzero answer to LVN_BEGINLABELEDIT refuses the edit, and no editor is made.
    if (parent != nullptr && parent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&info)) != 0)
        return nullptr;
    EnsureVisible(index);
    RECT cell = GetItemRect(index);
    // The editor covers column 0 only.
    cell.right = std::min<int>(cell.right, GetColumnCount() > 0 ? cell.left + GetColumnWidth(0) : cell.right);
    m_editedItem = index;
    // The editor deletes itself when it closes.
    m_labelEditor = new CInPlaceEditor(cell, this, kLabelEditorId, info.item.text, true, false, false, 0);
    m_labelEditor->SetEditorFont(&GetListFont(), false);
    return m_labelEditor;
}

bool CListCtrl::OnNotify(WPARAM id, NMHDR* header, LRESULT* result)
{
    if (id != kLabelEditorId || m_labelEditor == nullptr ||
        (header->code != NotifyValueCommitted && header->code != NotifyEditEnded))
        return false;
    NMLVDISPINFO info;
    info.hdr.idFrom = GetDlgCtrlID();
    info.hdr.code = LVN_ENDLABELEDIT;
    info.item.iItem = m_editedItem;
    info.item.text = m_labelEditor->GetText();
    info.item.lParam = GetItemData(m_editedItem);
    info.cancelled = header->code == NotifyEditEnded;
    // Cleared before the parent hears, so a new label edit may start while the notification is
    // handled.
    m_labelEditor = nullptr;
    plat::Wnd* parent = GetParent();
    const bool accepted =
        parent != nullptr && parent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&info)) != 0;
    // The label changes only when the parent answers nonzero to a committed edit, and it takes the
    // text in info as the parent leaves it.
    if (accepted && !info.cancelled)
        SetItemText(m_editedItem, 0, info.item.text);
    SetFocus();
    *result = 0;
    return true;
}

void CListCtrl::OnScroll(bool horizontal, UINT code, int position)
{
    // Sideways a line is an average character, a page the view's width.
    const int line = horizontal ? std::max(1, GetFontMetrics(GetListFont()).tmAveCharWidth) : 1;
    const int page = horizontal ? GetViewWidth() : GetCountPerPage();
    const int current = horizontal ? m_scrollX : m_top;
    int target = current;
    switch (code) {
    case CScrollBarCtrl::SB_LINEUP: target = current - line; break;
    case CScrollBarCtrl::SB_LINEDOWN: target = current + line; break;
    case CScrollBarCtrl::SB_PAGEUP: target = current - page; break;
    case CScrollBarCtrl::SB_PAGEDOWN: target = current + page; break;
    case CScrollBarCtrl::SB_THUMBPOSITION:
    case CScrollBarCtrl::SB_THUMBTRACK: target = position; break;
    default: break;
    }
    if (horizontal)
        SetScrollX(target);
    else
        SetTop(target);
}

LRESULT CListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Typed characters (a row's letter, Space) and the moving keys are the list's own.
    if (message == WM_GETDLGCODE)
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    if (message == CScrollBarCtrl::WM_VSCROLL || message == CScrollBarCtrl::WM_HSCROLL) {
        // The scroll code comes in the low word of wParam and the thumb position in the high word.
        OnScroll(message == CScrollBarCtrl::WM_HSCROLL, LOWORD(wParam), HIWORD(wParam));
        return 0;
    }
    return plat::Wnd::WindowProc(message, wParam, lParam);
}
