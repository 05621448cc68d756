/*
 * Implements the property grid. Rows are numbered in one sequence, each group followed by all its
 * properties, and properties of collapsed groups keep their numbers though they are not shown.
 * VisibleRows turns that sequence and the scroll position into shown rows with a client y, which
 * painting, hit-testing and key moves all use. RecalcLayout must follow any change of tree,
 * collapse state or size, as it sets content height, row count, name column width and the scroll
 * bar. Edits go to the selected property; EditWith, FinishOpenEdit, CancelEdit and OnNotify track
 * what it opens and pass commits on to the parent.
 */
#include "ui/CPropertyCtrl.h"

#include "ui/gfx/GraphEx.h"
#include "ui/gfx/GraphExDraw.h"
#include "ui/CInPlaceEditor.h"
#include "ui/CProperty.h"
#include "ui/CPropertyGroup.h"
#include "ui/CPropertyTree.h"
#include "ui/ControlHelpers.h"
#include "ui/PropertyEditing.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/MessageBox.h"
#include "platform/SystemColors.h"
#include "platform/WindowFrame.h"

#include <algorithm>

namespace {

// Beside the scroll bar's own codes, 6 and 7 are the wheel steps.
constexpr UINT ScrollWheelUp = 6;
// Scroll moves only for codes up to this one; any scroll-bar code above it just repaints.
constexpr UINT ScrollWheelDown = 7;
// One wheel notch moves three rows, for example 54 pixels with 18-pixel rows.
constexpr int WheelScrollLines = 3;
constexpr UINT ScrollBarId = 0x7FFF;

// Bitmap resources drawn at x 4 on group rows, chosen by the group's collapse state.
constexpr UINT GlyphCollapsed = 12000;
constexpr UINT GlyphExpanded = 12001;
// GlyphMargin is the x of the vertical line between the box column and the names; NameX is where
// name text starts.
constexpr int GlyphMargin = 17;
constexpr int NameX = 20;

} // namespace

CPropertyCtrl::CPropertyCtrl() = default;

CPropertyCtrl::~CPropertyCtrl() = default;

int CPropertyCtrl::RowHeightFor(int tmHeight, int tmInternalLeading)
{
    // Adds the internal leading, at least 2, to the font height, with 16 as the floor: height 13
    // with leading 3 gives 16, height 16 with leading 0 gives 18.
    return std::max(16, tmHeight + std::max(tmInternalLeading, 2));
}

int CPropertyCtrl::OnCreate()
{
    // The client edge is the border that OnNcPaint redraws flat when themed.
    ModifyStyleEx(0, plat::WS_EX_CLIENTEDGE);
    const plat::TEXTMETRICW metrics = GetFontMetrics(*GetDefaultFont());
    // Every row has the height derived from the default font, including the bold group rows.
    m_rowHeight = RowHeightFor(metrics.tmHeight, metrics.tmInternalLeading);
    // Created hidden with an empty rectangle; RecalcLayout places it along the right edge and
    // shows it when needed.
    m_scrollBar.Create(this, ScrollBarId, RECT{0, 0, 0, 0}, plat::WS_CHILD);
    return 0;
}

void CPropertyCtrl::OnNcPaint(plat::DC& dc)
{
    plat::Wnd::OnNcPaint(dc);
    // Without the themed DWM look the base class's sunken edge is left as drawn.
    if (!IsThemeActiveWithDwm())
        return;
    RECT screen;
    GetWindowRect(&screen);
    // Non-client drawing uses window coordinates, so the screen rectangle is moved to start at
    // 0,0.
    const RECT window{0, 0, screen.Width(), screen.Height()};
    dc.FrameRect(window, plat::Brush(GetBorderShadowColor()));
    const RECT inside{1, 1, window.right - 1, window.bottom - 1};
    dc.FrameRect(inside, plat::Brush(plat::GetSysColor(COLOR_WINDOW)));
}

int CPropertyCtrl::RowsRight() const
{
    RECT client;
    GetClientRect(&client);
    // Rows, grid lines and edit cells stop here, so they never run under a shown scroll bar.
    return client.right - (m_scrollBar.IsWindowVisible() ? plat::GetSystemMetrics(SM_CXVSCROLL) : 0);
}

void CPropertyCtrl::OnDestroy()
{
    // Ends any edit unsaved before the in-place editor children are closed below.
    CancelEdit();
    // Editors that ended wait for a posted close, which deletes them; a
    // destroyed grid's children never get it.
    for (plat::Wnd* child : plat::GetChildWindows(*this))
        if (child->GetDlgCtrlID() == InPlaceEditorId)
            child->SendMessage(WM_CLOSE);
    plat::Wnd::OnDestroy();
}

int CPropertyCtrl::ClientHeight() const
{
    RECT client;
    GetClientRect(&client);
    return client.Height();
}

void CPropertyCtrl::SetTree(CPropertyTree* tree)
{
    // An open editor writes into a property of the old tree, which its owner
    // deletes once it is replaced: the edit ends unsaved now.
    CancelEdit();
    if (m_tree != nullptr) {
        for (const CPropertyGroup* group : m_tree->GetGroups()) {
            auto known = std::find(m_collapsedNames.begin(), m_collapsedNames.end(), group->GetName());
            // Remembers newly collapsed group names until the list holds 20, and forgets names of
            // groups now expanded; a name already listed is not added twice.
            if (group->IsCollapsed() && known == m_collapsedNames.end() && m_collapsedNames.size() < MaxCollapsedNames)
                m_collapsedNames.push_back(group->GetName());
            else if (!group->IsCollapsed() && known != m_collapsedNames.end())
                m_collapsedNames.erase(known);
        }
    }
    // The selection is kept by name because the pointers refer to the old tree; the same group and
    // property are looked up again in the new one.
    const std::wstring groupName = m_selectedGroup != nullptr ? m_selectedGroup->GetName() : std::wstring();
    const std::wstring propertyName = m_selectedProperty != nullptr ? m_selectedProperty->GetName() : std::wstring();
    m_selectedGroup = nullptr;
    m_selectedProperty = nullptr;
    m_tree = tree;

    // A selection not found in the new tree, or an empty one, falls back to row 0; pointers are
    // resolved only when a tree is set.
    const int row = FindRow(groupName, propertyName);
    SelectRow(row == -1 ? 0 : row, tree != nullptr);

    if (m_tree != nullptr) {
        for (CPropertyGroup* group : m_tree->GetGroups()) {
            // Every group of the new tree is collapsed or expanded from the remembered names, so a
            // group not listed opens expanded.
            if (std::find(m_collapsedNames.begin(), m_collapsedNames.end(), group->GetName()) != m_collapsedNames.end())
                group->Collapse();
            else
                group->Expand();
        }
    }
    // Collapse states changed above, so content height and the scroll bar are recomputed.
    RecalcLayout(ClientHeight());
    Invalidate();
}

void CPropertyCtrl::SelectRow(int row, bool resolve)
{
    // With resolve false only the number changes; the caller, or the next focused paint, sets the
    // group and property pointers.
    m_selectedRow = row;
    if (row == -1) {
        m_selectedGroup = nullptr;
        m_selectedProperty = nullptr;
    } else if (resolve && m_tree != nullptr) {
        // Walks the numbering: with groups A (2 properties) and B, A is 0, its properties 1 and 2,
        // and B is 3.
        int number = 0;
        bool found = false;
        for (CPropertyGroup* group : m_tree->GetGroups()) {
            m_selectedGroup = group;
            // Matches the group row itself, leaving no property selected.
            if (number++ == row) {
                m_selectedProperty = nullptr;
                found = true;
            }
            for (auto it = group->GetProperties().begin(); !found && it != group->GetProperties().end(); ++it) {
                m_selectedProperty = *it;
                // A property of a collapsed group has a number but is never matched, so the walk
                // goes on.
                found = number++ == row && !group->IsCollapsed();
            }
            if (found)
                break;
        }
    }
    // Parent hears of every call, even when the row did not change.
    NotifyParentOf(NotifyEditEnded);
    Invalidate();
}

int CPropertyCtrl::FindRow(const std::wstring& groupName, const std::wstring& propertyName) const
{
    if (m_tree == nullptr)
        return -1;
    int row = 0;
    for (const CPropertyGroup* group : m_tree->GetGroups()) {
        // A group row is found by name with an empty property name; properties of a collapsed
        // group are not searched.
        if (group->GetName() == groupName) {
            if (propertyName.empty())
                return row;
            if (!group->IsCollapsed()) {
                const auto& properties = group->GetProperties();
                for (std::size_t i = 0; i < properties.size(); ++i) {
                    if (properties[i]->GetName() == propertyName)
                        return row + 1 + static_cast<int>(i);
                }
            }
        }
        // Advances over the group row and all its properties, collapsed or not, matching the
        // numbering of SelectRow and VisibleRows.
        row += 1 + group->GetCount();
    }
    return -1;
}

void CPropertyCtrl::RecalcLayout(int pageHeight)
{
    m_contentHeight = 0;
    m_rowCount = 0;
    int widest = 0;
    if (m_tree != nullptr) {
        // A one-pixel bitmap gives a DC in which names are measured with the default font.
        plat::Bitmap probe(1, 1);
        plat::DC dc(probe);
        dc.SelectObject(*GetDefaultFont());
        for (const CPropertyGroup* group : m_tree->GetGroups()) {
            m_contentHeight += m_rowHeight;
            // Every group and property adds to the row count, but properties add height only when
            // their group is expanded.
            ++m_rowCount;
            for (const CProperty* property : group->GetProperties()) {
                ++m_rowCount;
                if (!group->IsCollapsed())
                    m_contentHeight += m_rowHeight;
                // Names of collapsed properties are measured too, so the value column stays put
                // when a group opens.
                widest = std::max(widest, static_cast<int>(dc.GetTextExtent(property->GetName()).cx));
            }
        }
    }
    // With the widest name 80 pixels wide, m_nameWidth is 90 and GetValueX answers 107.
    m_nameWidth = widest + 10;
    m_scrollPage = pageHeight;
    // The bar shows while the content is taller than the page.
    RECT client;
    GetClientRect(&client);
    const int barWidth = plat::GetSystemMetrics(SM_CXVSCROLL);
    m_scrollBar.MoveWindow(client.right - barWidth, 0, barWidth, client.Height());
    // A page height of 0 keeps the bar hidden.
    m_scrollBar.ShowWindow(m_contentHeight + 1 > pageHeight && pageHeight > 0 ? SW_SHOWNA : SW_HIDE);
    // The stored position becomes what the scroll bar answers for the new range and page.
    SetScrollPos(m_scrollPos);
    Invalidate();
}

void CPropertyCtrl::SetScrollPos(int position)
{
    // As a scroll bar with range 0 .. content height and the page size.
    m_scrollPos = m_scrollBar.SetScrollInfo(m_contentHeight, m_scrollPage, position);
}

std::vector<CPropertyCtrl::Row> CPropertyCtrl::VisibleRows() const
{
    std::vector<Row> rows;
    if (m_tree == nullptr)
        return rows;
    int number = 0;
    // At scroll 0 the first row's top is -1, so its fill, which starts at y + 1, begins at client
    // row 0.
    int y = -m_scrollPos - 1;
    for (CPropertyGroup* group : m_tree->GetGroups()) {
        rows.push_back({number++, group, nullptr, y});
        y += m_rowHeight;
        for (CProperty* property : group->GetProperties()) {
            if (!group->IsCollapsed()) {
                // Properties of a collapsed group get no row and no height, but still consume
                // their numbers below.
                rows.push_back({number, group, property, y});
                y += m_rowHeight;
            }
            ++number;
        }
    }
    return rows;
}

const CPropertyCtrl::Row* CPropertyCtrl::FindVisibleRow(int number, const std::vector<Row>& rows) const
{
    for (const Row& row : rows) {
        if (row.number == number)
            return &row;
    }
    return nullptr;
}

const CPropertyCtrl::Row* CPropertyCtrl::VisibleRowAt(int y, const std::vector<Row>& rows) const
{
    for (const Row& row : rows) {
        // Each row covers (y, y + height]: with 18-pixel rows, a row at 17 is hit from 18 to 35,
        // and y 17 falls in the row above.
        if (y > row.y && y <= row.y + m_rowHeight)
            return &row;
    }
    return nullptr;
}

RECT CPropertyCtrl::EditCell(const Row& row) const
{
    // One pixel taller than the row, so the cell reaches the grid line drawn at row.y +
    // m_rowHeight.
    return {GetValueX(), row.y, RowsRight(), row.y + m_rowHeight + 1};
}

void CPropertyCtrl::OnSize(UINT type, int cx, int cy)
{
    plat::Wnd::OnSize(type, cx, cy);
    // The new client height becomes the scroll page.
    RecalcLayout(cy);
}

bool CPropertyCtrl::OnEraseBkgnd(plat::DC&)
{
    // Nothing is erased here; OnPaint covers the whole client itself.
    return true;
}

void CPropertyCtrl::OnSetFocus(plat::Wnd* oldWnd)
{
    plat::Wnd::OnSetFocus(oldWnd);
    // The selection is highlighted only while focused, so focus changes repaint.
    Invalidate();
}

void CPropertyCtrl::OnKillFocus(plat::Wnd* newWnd)
{
    plat::Wnd::OnKillFocus(newWnd);
    Invalidate();
}

void CPropertyCtrl::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    if (m_tree == nullptr) {
        dc.FillSolidRect(client, plat::GetSysColor(COLOR_WINDOW));
        return;
    }
    // At least 1 by 1, so a client of zero size still gives a valid bitmap.
    plat::Bitmap back(std::max<int>(client.Width(), 1), std::max<int>(client.Height(), 1));
    plat::DC memory(back);
    memory.FillSolidRect(client, plat::GetSysColor(COLOR_WINDOW));
    memory.SetBkMode(TRANSPARENT);
    DrawRows(memory, client);
    // The finished rows reach the screen in one copy.
    dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
}

void CPropertyCtrl::DrawRows(plat::DC& dc, const RECT& client)
{
    // While an edit is open its editor may hold the focus, and the selected row stays highlighted.
    const bool focused = GetFocus() == this || m_editing;
    const bool themed = IsThemeActiveWithDwm();
    const plat::Pen gridPen(PS_SOLID, 0, plat::GetSysColor(COLOR_BTNFACE));
    dc.SelectObject(gridPen);
    const int valueX = GetValueX();
    const int right = RowsRight();

    for (const Row& row : VisibleRows()) {
        const int bottom = row.y + m_rowHeight;
        // Rows scrolled above the top are skipped; the loop stops after the first row reaching
        // past the bottom.
        if (bottom < client.top)
            continue;
        dc.SetTextColor(plat::GetSysColor(COLOR_WINDOWTEXT));
        // Fills start right of the box column line at 17; a property row fills only its name
        // column, a group row the whole width.
        RECT background{18, row.y + 1, row.property != nullptr ? valueX : right, bottom};
        if (row.number == m_selectedRow && focused) {
            const COLORREF highlight = AdjustColorHLS(plat::GetSysColor(COLOR_HIGHLIGHT), 1.4, 0.9);
            // The highlight enlarges the rectangle, which is then kept out of
            // the grid lines drawn later.
            if (!DrawThemedHighlight(dc, background, 1, row.number == 0 ? 0 : 1, row.property != nullptr ? 1 : 0, 1,
                                     highlight, 2)) {
                // Without themed drawing the selection is a plain highlight fill with
                // window-coloured text.
                dc.FillSolidRect(background, plat::GetSysColor(COLOR_HIGHLIGHT));
                dc.SetTextColor(plat::GetSysColor(COLOR_WINDOW));
            }
            // A focused paint also refreshes the selection pointers from the row that has the
            // selected number.
            m_selectedGroup = row.group;
            m_selectedProperty = row.property;
        } else if (themed) {
            // Unselected rows get a slightly shifted button-face tint when themed, a halftone fill
            // otherwise.
            dc.FillSolidRect(background, AdjustColorHLS(plat::GetSysColor(COLOR_BTNFACE), 1.01, 1.0));
        } else {
            FillHalftoneBackground(dc, background, false);
        }

        if (row.property == nullptr) {
            dc.SelectObject(*GetBoldFont());
            dc.TextOut(NameX, row.y + 2, row.group->GetName());
            if (themed)
                dc.ExcludeClipRect(background);
            dc.SetTextColor(plat::GetSysColor(COLOR_WINDOWTEXT));
            dc.SetBkColor(plat::GetSysColor(COLOR_WINDOW));
            // The box is centred vertically on the row at x 4.
            DrawBitmapResource(dc, row.group->IsCollapsed() ? GlyphCollapsed : GlyphExpanded, 4,
                               row.y + m_rowHeight / 2 - 4, SRCCOPY);
        } else {
            dc.SelectObject(*GetDefaultFont());
            dc.TextOut(NameX, row.y + 2, row.property->GetName());
            if (themed)
                dc.ExcludeClipRect(background);
            dc.SetTextColor(plat::GetSysColor(COLOR_WINDOWTEXT));
            const RECT valueCell{valueX + 1, row.y + 1, right, bottom};
            const int saved = dc.SaveDC();
            // The item draws into the value column only, right of the divider line at valueX.
            row.property->DrawValue(dc, valueCell);
            dc.RestoreDC(saved);
        }

        // Each row draws its bottom line, the box column line, and on property rows the name and
        // value divider.
        dc.MoveTo(GlyphMargin, bottom);
        dc.LineTo(right, bottom);
        dc.MoveTo(GlyphMargin, row.y);
        dc.LineTo(GlyphMargin, bottom + 1);
        if (row.property != nullptr) {
            dc.MoveTo(valueX, row.y);
            dc.LineTo(valueX, bottom + 1);
        }
        if (bottom > client.bottom)
            break;
    }
}

void CPropertyCtrl::ToggleGroup(CPropertyGroup* group)
{
    // Callers must run RecalcLayout afterwards, as the content height changes.
    if (group->IsCollapsed())
        group->Expand();
    else
        group->Collapse();
}

void CPropertyCtrl::OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags)
{
    if (m_tree == nullptr) {
        plat::Wnd::OnKeyDown(virtualKey, repeatCount, flags);
        return;
    }
    // With nothing selected, keys act as if row 0 were selected.
    if (m_selectedRow == -1)
        SelectRow(0, true);
    switch (virtualKey) {
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
        HandleKey(virtualKey);
        return;
    case VK_RETURN:
    case VK_LEFT:
    case VK_RIGHT: {
        const std::vector<Row> rows = VisibleRows();
        const Row* row = FindVisibleRow(m_selectedRow, rows);
        // Return toggles, Left collapses and Right expands only on group rows; on property rows
        // the keys go to the base class.
        if (row != nullptr && row->property == nullptr) {
            if (virtualKey == VK_RETURN)
                ToggleGroup(row->group);
            else if (virtualKey == VK_LEFT)
                row->group->Collapse();
            else
                row->group->Expand();
            RecalcLayout(ClientHeight());
            Invalidate();
            return;
        }
        break;
    }
    default:
        break;
    }
    plat::Wnd::OnKeyDown(virtualKey, repeatCount, flags);
}

void CPropertyCtrl::HandleKey(UINT virtualKey)
{
    const int clientHeight = ClientHeight();
    switch (virtualKey) {
    case VK_HOME:
        SetScrollPos(0);
        SelectRow(0, true);
        return;
    case VK_END:
        // Scrolls to the last page and selects the last number, which counts properties of
        // collapsed groups too.
        SetScrollPos(m_contentHeight - clientHeight);
        SelectRow(m_rowCount - 1, true);
        return;
    case VK_PRIOR:
    case VK_NEXT:
        // Posts one Up or Down for each full row on the page, 10 for a 180-pixel client with
        // 18-pixel rows, so each step scrolls and selects as the arrow keys do.
        for (int i = 0; i < clientHeight / m_rowHeight; ++i)
            PostMessage(WM_KEYDOWN, virtualKey == VK_PRIOR ? VK_UP : VK_DOWN, 0);
        return;
    default:
        break;
    }
    const std::vector<Row> rows = VisibleRows();
    const Row* target = nullptr;
    // Rows are in increasing number order, so Up ends on the nearest shown row above and Down
    // takes the first one below; hidden properties are skipped.
    for (const Row& row : rows) {
        if (virtualKey == VK_UP && row.number < m_selectedRow)
            target = &row;
        if (virtualKey == VK_DOWN && row.number > m_selectedRow && target == nullptr)
            target = &row;
    }
    // At the first or last row the selection stays where it is.
    if (target == nullptr)
        target = FindVisibleRow(m_selectedRow, rows);
    // A selected number that is not shown, as in a collapsed group, is only resolved again.
    if (target == nullptr) {
        SelectRow(m_selectedRow, true);
        return;
    }
    if (virtualKey == VK_UP && target->y < 0)
        SetScrollPos(m_scrollPos + target->y);
    if (virtualKey == VK_DOWN && target->y + m_rowHeight >= clientHeight)
        SetScrollPos(m_scrollPos + target->y + m_rowHeight - (clientHeight - 1));
    SelectRow(target->number, true);
    Invalidate();
}

void CPropertyCtrl::OnChar(UINT character, UINT repeatCount, UINT flags)
{
    // Escape is passed to the parent as a cancel command instead of starting an edit.
    if (character == 27) {
        if (plat::Wnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, plat::IDCANCEL, 0);
        return;
    }
    // A character first ends any open edit as focus loss would.
    FinishOpenEdit();
    if (m_tree != nullptr) {
        const std::vector<Row> rows = VisibleRows();
        const Row* row = FindVisibleRow(m_selectedRow, rows);
        if (row != nullptr && row->property != nullptr) {
            if (row->property->AcceptsChar(character) && !row->property->IsReadOnly())
                EditWith([&] { row->property->OnChar(*this, GetDefaultFont(), EditCell(*row), character); });
            // On a property row the character is consumed even when it starts no edit.
            return;
        }
    }
    plat::Wnd::OnChar(character, repeatCount, flags);
}

int CPropertyCtrl::BringIntoView(int y)
{
    const int clientHeight = ClientHeight();
    int shift = 0;
    // Same rule as key moves: a row whose bottom reaches the client height scrolls down by the
    // overflow, a row above the top scrolls up by its offset.
    if (y + m_rowHeight >= clientHeight)
        shift = y + m_rowHeight - (clientHeight - 1);
    else if (y < 0)
        shift = y;
    if (shift == 0)
        return y;
    const int before = m_scrollPos;
    SetScrollPos(m_scrollPos + shift);
    Invalidate();
    // The scroll bar may stop short, so the new top uses the distance actually scrolled: y 170
    // with a 9-pixel scroll answers 161.
    return y - (m_scrollPos - before);
}

void CPropertyCtrl::CancelEdit()
{
    if (CInPlaceEditor* editor = m_editor)
        editor->EndEdit(false);
    else if (plat::Wnd* list = m_openList)
        list->SendMessage(WM_CLOSE);
    // Once cleared, a later end report from the editor or list no longer passes IsFromOpenEdit, so
    // OnNotify ignores it.
    m_editing = false;
    m_editor = nullptr;
    m_openList = nullptr;
}

void CPropertyCtrl::FinishOpenEdit()
{
    // Unlike CancelEdit, the state is left set here; OnNotify clears it when the matching end
    // report arrives.
    if (CInPlaceEditor* editor = m_editor)
        editor->EndAsOnFocusLoss();
    else if (plat::Wnd* list = m_openList)
        list->SendMessage(WM_CLOSE);
}

template <typename Action> void CPropertyCtrl::EditWith(Action action)
{
    // Set before the item acts, so a modal dialog it runs counts as editing.
    m_editing = true;
    action();
    // An item that acted at once has reported its end already; one whose
    // list could not open reported it as a window the grid never knew.
    m_editing = m_editor != nullptr || m_openList != nullptr;
}

bool CPropertyCtrl::IsFromOpenEdit(const NMHDR& header) const
{
    // An item that acts at once reports as the grid itself.
    return header.hwndFrom == GetSafeHwnd() || (m_editor != nullptr && header.hwndFrom == m_editor->GetSafeHwnd()) ||
           (m_openList != nullptr && header.hwndFrom == m_openList->GetSafeHwnd());
}

void CPropertyCtrl::HandleClick(POINT point, Button button)
{
    // Focus moves to the grid and the previous edit ends before the click is looked at.
    SetFocus();
    FinishOpenEdit();
    m_lastClick = point;
    // Clicks below the last row change nothing besides ending the edit.
    if (m_tree == nullptr || point.y >= m_contentHeight)
        return;
    const std::vector<Row> rows = VisibleRows();
    const Row* hit = VisibleRowAt(point.y, rows);
    if (hit == nullptr)
        return;
    Row row = *hit;
    m_selectedGroup = row.group;
    m_selectedProperty = row.property;
    // Pointers come straight from the hit row, so the numbering need not be walked.
    SelectRow(row.number, false);
    if (row.property == nullptr) {
        // A left click on the box area, up to x 16, toggles the group; other clicks on a group row
        // only select and scroll it.
        if (button == Button::Left && point.x <= 16) {
            ToggleGroup(row.group);
            RecalcLayout(ClientHeight());
        }
        BringIntoView(row.y);
        return;
    }
    // The row is scrolled fully into view first, and the cell follows its new top.
    row.y = BringIntoView(row.y);
    const RECT cell = EditCell(row);
    // Clicks in the name column only select the row.
    if (!cell.Contains(point))
        return;
    if (button == Button::Right) {
        m_copyText = row.property->GetCopyText();
        // The parent is told to show a copy menu only when the item has text to copy; it can read
        // it through GetCopyText.
        if (m_copyText != CProperty::NoCopyText)
            NotifyParentOf(NotifyCopyMenu);
    } else if (!row.property->IsReadOnly()) {
        EditWith([&] {
            // The item receives the click relative to the cell's top-left corner.
            row.property->OnClick(*this, GetDefaultFont(), cell, POINT{point.x - cell.left, point.y - cell.top});
        });
    }
}

void CPropertyCtrl::OnLButtonDown(UINT, POINT point)
{
    HandleClick(point, Button::Left);
}

void CPropertyCtrl::OnRButtonUp(UINT, POINT point)
{
    HandleClick(point, Button::Right);
}

void CPropertyCtrl::OnLButtonDblClk(UINT, POINT point)
{
    if (m_tree == nullptr || point.y >= m_contentHeight)
        return;
    const std::vector<Row> rows = VisibleRows();
    const Row* row = VisibleRowAt(point.y, rows);
    // A double-click on a group row from x 16 rightwards toggles it; left of that it is handled as
    // another click.
    if (row != nullptr && row->property == nullptr && point.x >= 16) {
        ToggleGroup(row->group);
        RecalcLayout(ClientHeight());
        Invalidate();
        return;
    }
    HandleClick(point, Button::Left);
}

bool CPropertyCtrl::OnMouseWheel(UINT flags, short delta, POINT)
{
    // Control with the wheel does not scroll, but the message is still consumed.
    if ((flags & MK_CONTROL) == 0)
        Scroll(delta > 0 ? ScrollWheelUp : ScrollWheelDown, 0);
    return true;
}

void CPropertyCtrl::Scroll(UINT code, int thumbPosition)
{
    // Scrolling is ignored only while an in-place editor is registered; an open list does not
    // block it.
    if (m_editor != nullptr)
        return;
    const int clientHeight = ClientHeight();
    int position = m_scrollPos;
    switch (code) {
    case CScrollBarCtrl::SB_LINEUP: position -= m_rowHeight; break;
    case CScrollBarCtrl::SB_LINEDOWN: position += m_rowHeight; break;
    case CScrollBarCtrl::SB_PAGEUP: position -= clientHeight; break;
    case CScrollBarCtrl::SB_PAGEDOWN: position += clientHeight; break;
    case CScrollBarCtrl::SB_THUMBPOSITION:
    case CScrollBarCtrl::SB_THUMBTRACK: position = thumbPosition; break;
    case ScrollWheelUp: position -= m_rowHeight * WheelScrollLines; break;
    case ScrollWheelDown: position += m_rowHeight * WheelScrollLines; break;
    default: break;
    }
    // Codes above the wheel steps leave the position as it was.
    if (code <= ScrollWheelDown)
        SetScrollPos(position);
    Invalidate();
}

void CPropertyCtrl::NotifyParentOf(UINT code)
{
    // Without a parent nothing is sent.
    if (GetParent() != nullptr)
        NotifyParent(code);
}

bool CPropertyCtrl::OnNotify(WPARAM, NMHDR* header, LRESULT* result)
{
    // Only commit and end reports are handled; others go on to the base class.
    if (header->code != NotifyValueCommitted && header->code != NotifyEditEnded)
        return false;
    *result = 1;
    // A list reports its close after its choice, when another edit may
    // have begun.
    if (!IsFromOpenEdit(*header))
        return true;
    // Over before the parent hears of a commit: it may replace the tree.
    m_editing = false;
    m_editor = nullptr;
    m_openList = nullptr;
    if (header->code == NotifyValueCommitted)
        NotifyParentOf(NotifyValueCommitted);
    SetFocus();
    Invalidate();
    return true;
}

LRESULT CPropertyCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case CScrollBarCtrl::WM_VSCROLL:
        // The code is in the low word and the thumb position in the high word.
        Scroll(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_GETDLGCODE:
        // A typed character starts editing the selected value; the moving
        // keys go through the rows.
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    default:
        return plat::Wnd::WindowProc(message, wParam, lParam);
    }
}
