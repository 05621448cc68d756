/*
 * Keeps the entries and the selection in the field window and hands the open list to a
 * CComboListWnd, which calls OnListClosed when it closes. The window height given at creation or
 * on a move is recorded in m_droppedHeight as the open-list height, and OnSize shrinks the window
 * back to the field height. Selection changes from the mouse, wheel, keys or list go through
 * SelectByUser, the only place that sends CBN_SELCHANGE. The index methods answer CB_ERR outside
 * their ranges.
 */
#include "ui/CComboBox.h"

#include "ui/CChoiceDropDownList.h"
#include "ui/CComboListWnd.h"
#include "ui/ControlHelpers.h"
#include "ui/PropertyEditing.h"
#include "ui/gfx/GraphEx.h"
#include "core/TextHelpers.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/KeyState.h"
#include "platform/SystemColors.h"

#include <algorithm>

namespace {

// F4 is written as VK_F1 plus three, since the function-key codes are consecutive.
constexpr UINT kF4 = VK_F1 + 3;
// The fewest rows the open list is sized for; see ShowDropDown.
constexpr int kMinVisibleRows = 30;

// The test is false whenever the prefix is longer than the text, so substr never runs past the
// end; an empty prefix matches every text.
bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    return prefix.size() <= text.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace

CComboBox::CComboBox(const plat::Font* font) : m_font(font) {}

CComboBox::~CComboBox() = default;

void CComboBox::SetFont(const plat::Font* font)
{
    m_font = font;
    // The field follows its font's height.
    if (IsCreated()) {
        // Re-running OnSize with the current window height lets the field take the new font's
        // height.
        RECT rect;
        GetWindowRect(&rect);
        OnSize(SIZE_RESTORED, rect.Width(), rect.Height());
    }
    Invalidate();
}

const plat::Font& CComboBox::GetFont() const
{
    return m_font != nullptr ? *m_font : *GetDefaultFont();
}

int CComboBox::GetFieldHeight() const
{
    // The same measure the tool boxes lay their combo boxes out with.
    const int textHeight = GetFontMetrics(GetFont()).tmHeight;
    // For example, a 13-pixel font gives max(15, 16) = 16, which becomes 20 with 2-pixel edges.
    return std::max(textHeight + 2, 16) + 2 * plat::GetSystemMetrics(SM_CYEDGE);
}

int CComboBox::AddString(const std::wstring& text)
{
    return InsertString(-1, text);
}

int CComboBox::InsertString(int index, const std::wstring& text)
{
    // An index equal to GetCount is allowed and appends, the same as -1.
    if (index < -1 || index > GetCount())
        return CB_ERR;
    const int at = index == -1 ? GetCount() : index;
    m_entries.insert(m_entries.begin() + at, Entry{text, 0});
    // An entry inserted at or above the selected one pushes it down by one, so the same text stays
    // selected: with selection 2, an insert at 1 makes it 3.
    if (m_selection >= at)
        ++m_selection;
    Invalidate();
    return at;
}

int CComboBox::DeleteString(int index)
{
    if (index < 0 || index >= GetCount())
        return CB_ERR;
    m_entries.erase(m_entries.begin() + index);
    // Deleting the selected entry clears the selection, and deleting one above it shifts the
    // selection up by one.
    if (m_selection == index)
        m_selection = -1;
    else if (m_selection > index)
        --m_selection;
    Invalidate();
    return GetCount();
}

void CComboBox::ResetContent()
{
    // An open list is cancelled first, so the parent hears CBN_SELENDCANCEL and CBN_CLOSEUP while
    // the old entries still exist.
    if (GetDroppedState())
        m_list->Close(-1);
    m_entries.clear();
    m_selection = -1;
    Invalidate();
}

std::wstring CComboBox::GetLBText(int index) const
{
    return index >= 0 && index < GetCount() ? m_entries[static_cast<std::size_t>(index)].text : std::wstring();
}

bool CComboBox::SetItemData(int index, std::uintptr_t data)
{
    if (index < 0 || index >= GetCount())
        return false;
    m_entries[static_cast<std::size_t>(index)].data = data;
    return true;
}

std::uintptr_t CComboBox::GetItemData(int index) const
{
    return index >= 0 && index < GetCount() ? m_entries[static_cast<std::size_t>(index)].data : 0;
}

int CComboBox::SetCurSel(int index)
{
    const bool valid = index >= 0 && index < GetCount();
    m_selection = valid ? index : -1;
    Invalidate();
    return valid ? index : CB_ERR;
}

int CComboBox::FindStringExact(int start, const std::wstring& text) const
{
    const int count = GetCount();
    for (int step = 1; step <= count; ++step) {
        // The search wraps: with start 2 and five entries it tries 3, 4, 0, 1, 2, and start -1
        // begins at 0. With no entries the loop never runs, so there is no modulo by zero.
        const int index = ((start < 0 ? -1 : start) + step) % count;
        if (EqualsNoCase(m_entries[static_cast<std::size_t>(index)].text, text))
            return index;
    }
    return CB_ERR;
}

int CComboBox::FindString(int start, const std::wstring& prefix) const
{
    const int count = GetCount();
    for (int step = 1; step <= count; ++step) {
        // Uses the same wrap order as FindStringExact, testing a case-insensitive prefix instead.
        const int index = ((start < 0 ? -1 : start) + step) % count;
        if (StartsWithNoCase(m_entries[static_cast<std::size_t>(index)].text, prefix))
            return index;
    }
    return CB_ERR;
}

int CComboBox::SelectString(int start, const std::wstring& prefix)
{
    const int found = FindString(start, prefix);
    if (found != CB_ERR)
        SetCurSel(found);
    return found;
}

bool CComboBox::GetDroppedState() const
{
    return m_list != nullptr && m_list->IsOpen();
}

void CComboBox::ShowDropDown(bool show)
{
    // Nothing happens when the list is already in the wanted state or the field has no window yet.
    if (show == GetDroppedState() || !IsCreated())
        return;
    if (!show) {
        m_list->Close(-1);
        return;
    }
    // CBN_DROPDOWN goes out before the list is placed. The list window is made once and reused on
    // later openings.
    NotifyParentCommand(*this, CBN_DROPDOWN);
    if (m_list == nullptr)
        m_list = std::make_unique<CComboListWnd>(*this);
    RECT field;
    GetWindowRect(&field);
    // As the current platform does, the list shows up to 30 entries even when
    // the height asked for is smaller, and never more rows than entries.
    const int row = std::max(GetFontMetrics(GetFont()).tmHeight, 1);
    // For example, 16-pixel rows, a dropped height of 200 and a 24-pixel field give max(30, 11) =
    // 30 rows. With 5 entries the height is min(30, 5) * 16 + 2 = 82, the 2 being the one-pixel
    // top and bottom margins the list allows for. A dropped height of 0 still gives 30 rows.
    const int rows = std::max(kMinVisibleRows, (m_droppedHeight - field.Height()) / row);
    const int height = std::min(rows, std::max(GetCount(), 1)) * row + 2;
    // Only the vertical placement comes from PlaceBelowOrAbove; the list always spans the field's
    // width.
    const RECT rect = CChoiceDropDownList::PlaceBelowOrAbove(field, height, GetWorkAreaNear(field));
    m_list->Open(RECT{field.left, rect.top, field.right, rect.bottom}, m_selection);
    Invalidate();
}

void CComboBox::OnListClosed(int chosen)
{
    Invalidate();
    // Focus returns to the field only when the list held it or no window has it, so a click that
    // moved the focus elsewhere keeps it there.
    if (plat::Wnd::GetFocus() == m_list.get() || plat::Wnd::GetFocus() == nullptr)
        SetFocus();
    // The end notification and CBN_CLOSEUP come before the selection change, so the parent hears
    // CBN_SELCHANGE last, and only when a different entry was chosen.
    NotifyParentCommand(*this, chosen >= 0 ? CBN_SELENDOK : CBN_SELENDCANCEL);
    NotifyParentCommand(*this, CBN_CLOSEUP);
    if (chosen >= 0)
        SelectByUser(chosen);
}

void CComboBox::SelectByUser(int index)
{
    // Out-of-range indexes and the current selection are ignored, so choosing the same entry again
    // sends nothing.
    if (index < 0 || index >= GetCount() || index == m_selection)
        return;
    m_selection = index;
    Invalidate();
    NotifyParentCommand(*this, CBN_SELCHANGE);
}

void CComboBox::ToggleDropDown()
{
    ShowDropDown(!GetDroppedState());
}

int CComboBox::OnCreate()
{
    // The creation size goes through OnSize, which records it as the dropped height and shrinks
    // the window to the field.
    RECT client;
    GetClientRect(&client);
    OnSize(SIZE_RESTORED, client.Width(), client.Height());
    return 0;
}

void CComboBox::OnDestroy()
{
    // The list is a separate popup, so it is closed, which notifies the parent, and is destroyed
    // along with the field.
    if (m_list != nullptr) {
        m_list->Close(-1);
        m_list->DestroyWindow();
    }
}

void CComboBox::OnSize(UINT, int, int cy)
{
    // A height other than the field's is the open list's; the field keeps its own.
    const int field = GetFieldHeight();
    // m_sizing skips the OnSize that the MoveWindow below causes. A size equal to the field height
    // is the field's own and is not recorded.
    if (m_sizing || cy == field)
        return;
    m_droppedHeight = cy;
    RECT rect;
    GetWindowRect(&rect);
    // MoveWindow takes parent client coordinates, so the screen position is converted first.
    POINT topLeft{rect.left, rect.top};
    if (plat::Wnd* parent = GetParent())
        parent->ScreenToClient(&topLeft);
    m_sizing = true;
    MoveWindow(topLeft.x, topLeft.y, rect.Width(), field);
    m_sizing = false;
}

RECT CComboBox::ButtonRect() const
{
    RECT client;
    GetClientRect(&client);
    // The button is as wide as a vertical scroll bar but never wider than the client less 4
    // pixels, and it is inset 2 pixels from the right, top and bottom.
    const int width = std::min(plat::GetSystemMetrics(SM_CXVSCROLL), std::max(client.Width() - 4, 0));
    return RECT{client.right - 2 - width, 2, client.right - 2, std::max(client.bottom - 2, 2)};
}

bool CComboBox::OnEraseBkgnd(plat::DC&)
{
    return true;
}

void CComboBox::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    const bool enabled = IsWindowEnabled();
    // OnEraseBkgnd does no drawing, so this fill is the only background painting.
    dc.FillSolidRect(client, plat::GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    RECT edge = client;
    dc.DrawEdge(&edge, EDGE_SUNKEN, BF_RECT);
    RECT button = ButtonRect();
    dc.DrawFrameControl(&button, DFC_SCROLL,
                        DFCS_SCROLLCOMBOBOX | (enabled ? 0 : DFCS_INACTIVE) | (GetDroppedState() ? DFCS_PUSHED : 0));
    // The selected text, highlighted while the closed field has the focus.
    RECT text{3, 3, ButtonRect().left - 1, client.bottom - 3};
    // A field too narrow or too short to hold text stops after the border and button.
    if (text.right <= text.left || text.bottom <= text.top)
        return;
    // The focus look is not shown while the list is open.
    const bool focused = plat::Wnd::GetFocus() == this && !GetDroppedState();
    if (focused && enabled)
        dc.FillSolidRect(text, plat::GetSysColor(COLOR_HIGHLIGHT));
    dc.SelectObject(GetFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(plat::GetSysColor(!enabled ? COLOR_GRAYTEXT : focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT inner{text.left + 2, text.top, text.right, text.bottom};
    // GetLBText answers empty text for selection -1, so a field with no selection shows nothing.
    dc.DrawText(GetLBText(m_selection), &inner, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (focused)
        dc.DrawFocusRect(text);
}

void CComboBox::OnLButtonDown(UINT, POINT)
{
    // A press anywhere in the field toggles the list. A double click does the same, so a quick
    // second click closes it again.
    SetFocus();
    ToggleDropDown();
}

void CComboBox::OnLButtonDblClk(UINT flags, POINT point)
{
    OnLButtonDown(flags, point);
}

bool CComboBox::OnMouseWheel(UINT, short delta, POINT)
{
    // Without the focus, the wheel is left unhandled by answering false.
    if (plat::Wnd::GetFocus() != this)
        return false;
    // Wheel up moves one entry up. From no selection (-1), either direction lands on entry 0 after
    // the clamp.
    if (GetCount() > 0)
        SelectByUser(std::clamp(m_selection + (delta > 0 ? -1 : 1), 0, GetCount() - 1));
    return true;
}

void CComboBox::OnKeyDown(UINT virtualKey, UINT, UINT)
{
    const bool alt = plat::IsKeyDown(VK_MENU);
    // F4, or Alt with Up or Down, opens or closes the list.
    if (virtualKey == kF4 || (alt && (virtualKey == VK_DOWN || virtualKey == VK_UP))) {
        ToggleDropDown();
        return;
    }
    const int last = GetCount() - 1;
    if (last < 0)
        return;
    switch (virtualKey) {
    case VK_DOWN:
    // The ends don't wrap. With no selection, Down selects entry 0 and Up clamps to 0 as well.
    case VK_RIGHT: SelectByUser(std::min(m_selection + 1, last)); break;
    case VK_UP:
    case VK_LEFT: SelectByUser(std::max(m_selection - 1, 0)); break;
    case VK_HOME: SelectByUser(0); break;
    case VK_END: SelectByUser(last); break;
    default: break;
    }
}

LRESULT CComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Asking for characters and arrow keys keeps the dialog from using them for navigation, so
    // they reach OnKeyDown and OnChar.
    if (message == WM_GETDLGCODE)
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    return plat::Wnd::WindowProc(message, wParam, lParam);
}

void CComboBox::OnChar(UINT character, UINT, UINT)
{
    // Characters that ForwardDialogKey takes, and control characters below space, select nothing.
    if (ForwardDialogKey(*this, character) || character < L' ')
        return;
    // A typed letter moves to the next entry that begins with it.
    const int found = FindString(m_selection, std::wstring(1, static_cast<wchar_t>(character)));
    // Searching from the current selection means typing the same letter again steps to the next
    // match, wrapping around.
    if (found != CB_ERR)
        SelectByUser(found);
}

void CComboBox::OnSetFocus(plat::Wnd*)
{
    // A focus change repaints, because the highlighted text and the focus rectangle depend on the
    // focus.
    Invalidate();
}

void CComboBox::OnKillFocus(plat::Wnd*)
{
    Invalidate();
}
