/*
 * Implements a tree view drawn by hand: items are owned as unique_ptr children of m_root or of
 * their parent item, and every row-based task (painting, hit testing, scrolling, keys) works on
 * AllRows, a fresh depth-first list of the items whose ancestors are all expanded. m_top is the
 * first row shown, kept in range by SetTop, which also syncs the vertical scroll bar child.
 * Changes go to the parent window through NotifyParent with tree-view codes; the changing and
 * expanding notifications can be vetoed by a nonzero answer. SetRedraw(false) holds back
 * invalidation and scroll bar updates until it is turned back on.
 */
#include "ui/CTreeCtrl.h"

#include "ui/CImageList.h"
#include "ui/ControlHelpers.h"
#include "ui/gfx/GraphEx.h"
#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/Pen.h"
#include "platform/SystemColors.h"

#include <algorithm>

namespace {

// Control id of the vertical scroll bar child.
constexpr UINT kScrollBarId = 0x7FFF;
// Horizontal step per depth level in pixels; a row's expand button sits in the column of its own
// depth.
constexpr int kIndent = 19;
// Side of the square expand button in pixels.
constexpr int kButtonBox = 9;

// Sentinels whose addresses First() and Last() return as insertion positions; they are never put
// into a tree.
TreeItem g_first;
TreeItem g_last;

// State image index kept in bits 12 to 15 of the state, 0 to 15; 0 means no state image.
UINT StateImageIndex(const TreeItem* item) { return (item->state & TVIS_STATEIMAGEMASK) >> 12; }

} // namespace

// Text equal to this single-character marker makes SetItemText flag the item, so its text is asked
// of the parent each time instead of stored.
const std::wstring& CTreeCtrl::TextCallback()
{
    static const std::wstring marker(1, wchar_t(0xFFFF));
    return marker;
}

HTREEITEM CTreeCtrl::First() { return &g_first; }
HTREEITEM CTreeCtrl::Last() { return &g_last; }

CTreeCtrl::CTreeCtrl() = default;

CTreeCtrl::~CTreeCtrl() = default;

const plat::Font& CTreeCtrl::GetTreeFont() const
{
    return m_font != nullptr ? *m_font : *GetDefaultFont();
}

void CTreeCtrl::SetFont(const plat::Font* font)
{
    m_font = font;
    // Font height plus 4, at least 18: a 16 px font gives 20 px rows, a 13 px font gives 18.
    m_rowHeight = std::max(18, GetFontMetrics(GetTreeFont()).tmHeight + 4);
    Redraw();
}

void CTreeCtrl::SetImageList(const CImageList* images, int which)
{
    (which == TVSIL_STATE ? m_stateImages : m_images) = images;
    Redraw();
}

const CImageList* CTreeCtrl::GetImageList(int which) const
{
    return which == TVSIL_STATE ? m_stateImages : m_images;
}

int CTreeCtrl::OnCreate()
{
    m_rowHeight = std::max(18, GetFontMetrics(GetTreeFont()).tmHeight + 4);
    // Created zero-sized; UpdateScrollBar places and shows it.
    m_scrollBar.Create(this, kScrollBarId, RECT{0, 0, 0, 0}, plat::WS_CHILD);
    return 0;
}

HTREEITEM CTreeCtrl::InsertItem(const std::wstring& text, HTREEITEM parent, HTREEITEM after, int image)
{
    TreeItemInit init;
    init.text = text;
    init.image = image;
    return InsertItem(init, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(const TreeItemInit& init, HTREEITEM parent, HTREEITEM after)
{
    // Top-level items keep a null parent, so walks up the tree stop below m_root and lookups fall
    // back to m_root.
    TreeItem* owner = parent != nullptr ? parent : &m_root;
    auto item = std::make_unique<TreeItem>();
    item->parent = parent;
    item->image = init.image;
    item->data = init.data;
    item->state = init.state;
    item->childrenOnDemand = init.childrenOnDemand;
    TreeItem* raw = item.get();
    auto& children = owner->children;
    auto at = children.end();
    // First() inserts in front, Last() or an after item not among the children at the end,
    // otherwise right after that sibling: children A, B, C with after B give A, B, new, C.
    if (after == First())
        at = children.begin();
    else if (after != Last())
        for (auto it = children.begin(); it != children.end(); ++it)
            if (it->get() == after)
                at = it + 1;
    children.insert(at, std::move(item));
    // Set after insertion so the callback marker is handled as in SetItemText.
    SetItemText(raw, init.text);
    UpdateScrollBar();
    return raw;
}

bool CTreeCtrl::DeleteItem(HTREEITEM item)
{
    if (item == nullptr)
        return false;
    auto& siblings = (item->parent != nullptr ? item->parent : &m_root)->children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& child) { return child.get() == item; });
    // False for an item not found among its parent's children.
    if (it == siblings.end())
        return false;
    // A selection on the item or inside its subtree is cleared without TVN_SELCHANGED, since
    // erasing the owning pointer destroys the whole subtree.
    for (TreeItem* up = m_selected; up != nullptr; up = up->parent)
        if (up == item)
            m_selected = nullptr;
    siblings.erase(it);
    UpdateScrollBar();
    Redraw();
    return true;
}

void CTreeCtrl::DeleteAllItems()
{
    m_root.children.clear();
    m_selected = nullptr;
    m_top = 0;
    UpdateScrollBar();
    Redraw();
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    return m_root.children.empty() ? nullptr : m_root.children.front().get();
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const
{
    // A null item stands for the invisible root, so GetChildItem(nullptr) equals GetRootItem().
    const TreeItem* owner = item != nullptr ? item : &m_root;
    return owner->children.empty() ? nullptr : owner->children.front().get();
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const
{
    if (item == nullptr)
        return nullptr;
    const auto& siblings = (item->parent != nullptr ? item->parent : &m_root)->children;
    // Linear search among the siblings; the last one gives null.
    for (std::size_t i = 0; i + 1 < siblings.size(); ++i)
        if (siblings[i].get() == item)
            return siblings[i + 1].get();
    return nullptr;
}

int CTreeCtrl::GetCount() const
{
    // Counts every item, also inside collapsed branches, but not the root holder.
    int count = 0;
    std::function<void(const TreeItem&)> visit = [&](const TreeItem& item) {
        for (const auto& child : item.children) {
            ++count;
            visit(*child);
        }
    };
    visit(m_root);
    return count;
}

std::wstring CTreeCtrl::GetItemText(HTREEITEM item) const
{
    if (item == nullptr)
        return {};
    // Callback items ask the parent on each call through TVN_GETDISPINFO with the item and its
    // data, and return what the handler put into info.text; NotifyParent is not const, hence the
    // cast.
    if (!item->textCallback)
        return item->text;
    NMTVDISPINFO info;
    info.hdr.code = TVN_GETDISPINFO;
    info.hItem = item;
    info.lParam = item->data;
    const_cast<CTreeCtrl*>(this)->NotifyParent(info.hdr);
    return info.text;
}

void CTreeCtrl::SetItemText(HTREEITEM item, const std::wstring& text)
{
    if (item == nullptr)
        return;
    item->textCallback = text == TextCallback();
    item->text = item->textCallback ? std::wstring() : text;
    Redraw();
}

void CTreeCtrl::SetItemData(HTREEITEM item, LPARAM data)
{
    if (item != nullptr)
        item->data = data;
}

bool CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask)
{
    if (item == nullptr)
        return false;
    const UINT old = item->state;
    // Only the bits in mask change: old 0x2, state 0x8, mask 0x8 give 0xA. Setting the same state
    // again returns true with no notification.
    const UINT changed = (old & ~mask) | (state & mask);
    if (changed == old)
        return true;
    NMTVITEMCHANGE info;
    info.hdr.code = TVN_ITEMCHANGING;
    info.hItem = item;
    info.uStateNew = changed;
    info.uStateOld = old;
    info.lParam = item->data;
    // A nonzero answer to TVN_ITEMCHANGING vetoes the change; SelectItem and Expand set their bits
    // directly and send neither notification.
    if (NotifyParent(info.hdr) != 0)
        return false;
    item->state = changed;
    info.hdr.code = TVN_ITEMCHANGED;
    NotifyParent(info.hdr);
    Redraw();
    return true;
}

void CTreeCtrl::SetChildrenOnDemand(HTREEITEM item, bool onDemand)
{
    if (item == nullptr)
        return;
    item->childrenOnDemand = onDemand;
    Redraw();
}

bool CTreeCtrl::Expand(HTREEITEM item, UINT code)
{
    if (item == nullptr)
        return false;
    const bool expanded = (item->state & TVIS_EXPANDED) != 0;
    // TVE_TOGGLE flips, TVE_EXPAND and TVE_COLLAPSE set the state; any other code, or one that
    // changes nothing, returns false without notifying.
    const bool expand = code == TVE_TOGGLE ? !expanded : code == TVE_EXPAND;
    if (expand == expanded || (code != TVE_TOGGLE && code != TVE_EXPAND && code != TVE_COLLAPSE))
        return false;
    NMTREEVIEW info;
    info.hdr.code = TVN_ITEMEXPANDING;
    info.action = expand ? TVE_EXPAND : TVE_COLLAPSE;
    info.itemNew = item;
    // A nonzero answer to TVN_ITEMEXPANDING vetoes the change.
    if (NotifyParent(info.hdr) != 0)
        return false;
    item->state = expand ? item->state | TVIS_EXPANDED : item->state & ~TVIS_EXPANDED;
    // A selection inside a collapsed branch moves up to the branch.
    if (!expand)
        for (TreeItem* up = m_selected != nullptr ? m_selected->parent : nullptr; up != nullptr; up = up->parent)
            if (up == item)
                SelectItem(item);
    // The same info goes out again with only the code changed.
    info.hdr.code = TVN_ITEMEXPANDED;
    NotifyParent(info.hdr);
    UpdateScrollBar();
    Redraw();
    return true;
}

bool CTreeCtrl::SelectItem(HTREEITEM item)
{
    // Selection cannot be vetoed; TVN_SELCHANGED goes out on every real change, also when null
    // clears it, while reselecting the selected item does nothing.
    if (item == m_selected)
        return true;
    TreeItem* old = m_selected;
    if (old != nullptr)
        old->state &= ~TVIS_SELECTED;
    m_selected = item;
    if (item != nullptr) {
        item->state |= TVIS_SELECTED;
        EnsureVisible(item);
    }
    NMTREEVIEW info;
    info.hdr.code = TVN_SELCHANGED;
    info.itemOld = old;
    info.itemNew = item;
    NotifyParent(info.hdr);
    Redraw();
    return true;
}

void CTreeCtrl::EnsureVisible(HTREEITEM item)
{
    if (item == nullptr)
        return;
    // Collapsed ancestors open through Expand, so the parent may still veto. The view then scrolls
    // just enough: top 0, ten page rows and row 12 give top 3, so the item is the last whole row.
    for (TreeItem* up = item->parent; up != nullptr; up = up->parent)
        if ((up->state & TVIS_EXPANDED) == 0)
            Expand(up, TVE_EXPAND);
    const int row = RowIndex(item);
    if (row < m_top)
        SetTop(row);
    else if (row >= m_top + PageRows())
        SetTop(row - PageRows() + 1);
}

void CTreeCtrl::SortChildrenByData(HTREEITEM parent, const std::function<int(LPARAM, LPARAM)>& compare)
{
    auto& children = (parent != nullptr ? parent : &m_root)->children;
    // Direct children only; a compare below zero puts a first, and equal items keep their order.
    std::stable_sort(children.begin(), children.end(),
                     [&](const auto& a, const auto& b) { return compare(a->data, b->data) < 0; });
    Redraw();
}

std::vector<CTreeCtrl::Row> CTreeCtrl::AllRows() const
{
    std::vector<Row> rows;
    // Each item comes right after its parent, children only under expanded items, depth 0 at the
    // top level. Rebuilt on every call, so each row query walks the whole expanded tree.
    std::function<void(const TreeItem&, int)> visit = [&](const TreeItem& owner, int depth) {
        for (const auto& child : owner.children) {
            rows.push_back(Row{child.get(), depth});
            if (child->state & TVIS_EXPANDED)
                visit(*child, depth + 1);
        }
    };
    visit(m_root, 0);
    return rows;
}

int CTreeCtrl::RowIndex(const TreeItem* item) const
{
    const std::vector<Row> rows = AllRows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].item == item)
            return int(i);
    return -1;
}

std::vector<HTREEITEM> CTreeCtrl::GetVisibleRows() const
{
    const std::vector<Row> rows = AllRows();
    std::vector<HTREEITEM> visible;
    // One row beyond the page includes a partly shown bottom row.
    for (int i = m_top; i < int(rows.size()) && i < m_top + PageRows() + 1; ++i)
        visible.push_back(rows[std::size_t(i)].item);
    return visible;
}

// Horizontal layout of a row. Example at depth 2 with 16 px images and no state images: button at
// 38, state icon and icon at 57, label at 75.
int CTreeCtrl::ButtonLeft(int depth) const { return depth * kIndent; }
int CTreeCtrl::StateIconLeft(int depth) const { return ButtonLeft(depth) + kIndent; }

int CTreeCtrl::IconLeft(int depth) const
{
    return StateIconLeft(depth) + (m_stateImages != nullptr ? m_stateImages->GetIconSize().cx : 0);
}

int CTreeCtrl::LabelLeft(int depth) const
{
    return IconLeft(depth) + (m_images != nullptr ? m_images->GetIconSize().cx + 2 : 0);
}

int CTreeCtrl::PageRows() const
{
    RECT client;
    GetClientRect(&client);
    // Only whole rows count: a 100 px client with 18 px rows gives 5.
    return std::max(0, client.Height() / std::max(1, m_rowHeight));
}

RECT CTreeCtrl::GetItemRect(HTREEITEM item) const
{
    RECT client;
    GetClientRect(&client);
    // Relative to the first row shown, so rows scrolled above get negative tops.
    const int top = (RowIndex(item) - m_top) * m_rowHeight;
    return RECT{0, top, client.right, top + m_rowHeight};
}

HTREEITEM CTreeCtrl::HitTest(POINT point, UINT* flags) const
{
    UINT part = TVHT_NOWHERE;
    HTREEITEM hit = nullptr;
    const std::vector<Row> rows = AllRows();
    // Example: 20 px rows, top row 3 and y 45 give row 5. x then picks the zone from the bounds
    // OnPaint uses; the button and state icon zones count as indent when the row has no button or
    // no state image.
    const int index = point.y >= 0 ? m_top + point.y / m_rowHeight : -1;
    if (index >= 0 && index < int(rows.size())) {
        const Row& row = rows[std::size_t(index)];
        hit = row.item;
        // Same right edge as the label OnPaint fills: text extent plus 4.
        const int labelRight = LabelLeft(row.depth) + GetTextExtentIn(GetTreeFont(), GetItemText(row.item)).cx + 4;
        if (point.x < ButtonLeft(row.depth))
            part = TVHT_ONITEMINDENT;
        else if (point.x < StateIconLeft(row.depth))
            part = HasExpandButton(row.item) ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
        else if (point.x < IconLeft(row.depth))
            part = StateImageIndex(row.item) > 0 ? TVHT_ONITEMSTATEICON : TVHT_ONITEMINDENT;
        else if (point.x < LabelLeft(row.depth))
            part = TVHT_ONITEMICON;
        else if (point.x < labelRight)
            part = TVHT_ONITEMLABEL;
        else
            part = TVHT_ONITEMRIGHT;
    }
    if (flags != nullptr)
        *flags = part;
    return hit;
}

void CTreeCtrl::SetTop(int top)
{
    const int count = int(AllRows().size());
    // Clamped so the last page stays full where possible: 30 rows and 10 page rows allow tops 0 to
    // 20.
    m_top = std::clamp(top, 0, std::max(0, count - PageRows()));
    if (m_scrollBar.IsCreated())
        m_scrollBar.SetScrollInfo(std::max(0, count - 1), PageRows(), m_top);
    Redraw();
}

void CTreeCtrl::SetRedraw(bool redraw)
{
    m_redraw = redraw;
    // While off, Redraw and UpdateScrollBar do nothing; turning it on catches up with both.
    if (redraw) {
        UpdateScrollBar();
        Invalidate();
    }
}

void CTreeCtrl::Redraw()
{
    if (m_redraw)
        Invalidate();
}

void CTreeCtrl::UpdateScrollBar()
{
    if (!m_scrollBar.IsCreated() || !m_redraw)
        return;
    RECT client;
    GetClientRect(&client);
    const int width = plat::GetSystemMetrics(SM_CXVSCROLL);
    // Along the right edge at full height, shown only when the rows exceed the page; SetTop then
    // clamps m_top again for the new height or row count.
    m_scrollBar.MoveWindow(client.right - width, 0, width, client.Height());
    m_scrollBar.ShowWindow(int(AllRows().size()) > PageRows() ? SW_SHOW : SW_HIDE);
    SetTop(m_top);
}

void CTreeCtrl::OnSize(UINT type, int cx, int cy)
{
    plat::Wnd::OnSize(type, cx, cy);
    UpdateScrollBar();
}

bool CTreeCtrl::OnEraseBkgnd(plat::DC&)
{
    return true;
}

void CTreeCtrl::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_WINDOW));
    dc.SelectObject(GetTreeFont());
    dc.SetBkMode(TRANSPARENT);
    const std::vector<Row> rows = AllRows();
    // Paints the same rows as GetVisibleRows, including a partial last row.
    const int last = std::min(int(rows.size()), m_top + PageRows() + 1);
    for (int index = m_top; index < last; ++index) {
        const Row& row = rows[std::size_t(index)];
        const int top = (index - m_top) * m_rowHeight;
        const int middle = top + m_rowHeight / 2;
        if (HasExpandButton(row.item)) {
            // Centered in its indent column: 19 px columns and a 9 px box start it 5 px in. The
            // horizontal bar is always drawn; a collapsed item adds the vertical one, making a
            // plus.
            const int x = ButtonLeft(row.depth) + (kIndent - kButtonBox) / 2;
            const RECT box{x, middle - kButtonBox / 2, x + kButtonBox, middle - kButtonBox / 2 + kButtonBox};
            dc.FillSolidRect(box, plat::GetSysColor(COLOR_WINDOW));
            dc.FrameRect(box, plat::Brush(plat::GetSysColor(COLOR_BTNSHADOW)));
            dc.SelectObject(plat::Pen(PS_SOLID, 1, plat::GetSysColor(COLOR_WINDOWTEXT)));
            dc.MoveTo(box.left + 2, middle);
            dc.LineTo(box.right - 2, middle);
            if ((row.item->state & TVIS_EXPANDED) == 0) {
                dc.MoveTo(box.left + kButtonBox / 2, box.top + 2);
                dc.LineTo(box.left + kButtonBox / 2, box.bottom - 2);
            }
        }
        if (m_stateImages != nullptr && StateImageIndex(row.item) > 0) {
            const SIZE size = m_stateImages->GetIconSize();
            m_stateImages->Draw(dc, int(StateImageIndex(row.item)),
                                POINT{StateIconLeft(row.depth), middle - size.cy / 2});
        }
        if (m_images != nullptr) {
            const SIZE size = m_images->GetIconSize();
            m_images->Draw(dc, row.item->image, POINT{IconLeft(row.depth), middle - size.cy / 2});
        }
        const std::wstring text = GetItemText(row.item);
        const int labelLeft = LabelLeft(row.depth);
        RECT label{labelLeft, top, labelLeft + GetTextExtentIn(GetTreeFont(), text).cx + 4, top + m_rowHeight};
        const bool selected = row.item == m_selected;
        // Focused, the selected label gets the highlight colors and a focus rectangle; unfocused,
        // only a button-face background.
        if (selected)
            dc.FillSolidRect(label, plat::GetSysColor(m_focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        dc.SetTextColor(plat::GetSysColor(selected && m_focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT textRect{label.left + 2, label.top, label.right, label.bottom};
        dc.DrawText(text, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (selected && m_focused)
            dc.DrawFocusRect(label);
    }
}

void CTreeCtrl::OnLButtonDown(UINT, POINT point)
{
    // Focus is taken even when no item is hit. The button toggles; icon, label or the space right
    // of it selects; indent and state icon only report NM_CLICK, which is sent only when an item
    // is hit.
    SetFocus();
    UINT part = 0;
    HTREEITEM item = HitTest(point, &part);
    if (item == nullptr)
        return;
    if (part == TVHT_ONITEMBUTTON)
        Expand(item, TVE_TOGGLE);
    else if (part & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMRIGHT))
        SelectItem(item);
    NMHDR header;
    header.code = NM_CLICK;
    NotifyParent(header);
}

void CTreeCtrl::OnLButtonDblClk(UINT flags, POINT point)
{
    UINT part = 0;
    HTREEITEM item = HitTest(point, &part);
    if (item == nullptr)
        return;
    // On icon or label a double click selects and sends NM_DBLCLK, and a zero answer lets the item
    // toggle; elsewhere it acts as a single click.
    if (part & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)) {
        SelectItem(item);
        NMHDR header;
        header.code = NM_DBLCLK;
        if (NotifyParent(header) == 0)
            Expand(item, TVE_TOGGLE);
        return;
    }
    OnLButtonDown(flags, point);
}

bool CTreeCtrl::OnMouseWheel(UINT, short delta, POINT)
{
    // Three rows per notch: delta 120 scrolls up 3, -240 down 6; integer division drops deltas
    // smaller than WHEEL_DELTA.
    SetTop(m_top - delta / WHEEL_DELTA * 3);
    return true;
}

void CTreeCtrl::OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags)
{
    const std::vector<Row> rows = AllRows();
    if (rows.empty())
        return plat::Wnd::OnKeyDown(virtualKey, repeatCount, flags);
    // With no selection current is -1, so Up and Down both select the first row through the clamp.
    const int current = m_selected != nullptr ? RowIndex(m_selected) : -1;
    auto select = [&](int index) { SelectItem(rows[std::size_t(std::clamp(index, 0, int(rows.size()) - 1))].item); };
    switch (virtualKey) {
    case VK_UP: return select(current - 1);
    case VK_DOWN: return select(current + 1);
    case VK_HOME: return select(0);
    case VK_END: return select(int(rows.size()) - 1);
    // Left collapses an expanded item, otherwise moves to its parent; Right enters an expanded
    // item's first child or expands it.
    case VK_LEFT:
        if (m_selected != nullptr && (m_selected->state & TVIS_EXPANDED))
            Expand(m_selected, TVE_COLLAPSE);
        else if (m_selected != nullptr && m_selected->parent != nullptr)
            SelectItem(m_selected->parent);
        return;
    case VK_RIGHT:
        if (HasExpandButton(m_selected)) {
            if ((m_selected->state & TVIS_EXPANDED) && !m_selected->children.empty())
                SelectItem(m_selected->children.front().get());
            else
                Expand(m_selected, TVE_EXPAND);
        }
        return;
    default: plat::Wnd::OnKeyDown(virtualKey, repeatCount, flags);
    }
}

void CTreeCtrl::OnSetFocus(plat::Wnd* oldWnd)
{
    plat::Wnd::OnSetFocus(oldWnd);
    // m_focused picks the selection colors in OnPaint.
    m_focused = true;
    Redraw();
}

void CTreeCtrl::OnKillFocus(plat::Wnd* newWnd)
{
    plat::Wnd::OnKillFocus(newWnd);
    m_focused = false;
    Redraw();
}

LRESULT CTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Requests from the scroll bar child; thumb messages carry the row in the high word, and every
    // position passes through SetTop, which clamps it.
    if (message == CScrollBarCtrl::WM_VSCROLL) {
        switch (LOWORD(wParam)) {
        case CScrollBarCtrl::SB_LINEUP: SetTop(m_top - 1); break;
        case CScrollBarCtrl::SB_LINEDOWN: SetTop(m_top + 1); break;
        case CScrollBarCtrl::SB_PAGEUP: SetTop(m_top - PageRows()); break;
        case CScrollBarCtrl::SB_PAGEDOWN: SetTop(m_top + PageRows()); break;
        case CScrollBarCtrl::SB_THUMBPOSITION:
        case CScrollBarCtrl::SB_THUMBTRACK: SetTop(HIWORD(wParam)); break;
        default: break;
        }
        return 0;
    }
    return plat::Wnd::WindowProc(message, wParam, lParam);
}
