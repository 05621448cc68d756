/*
 * Holds a parameter cell's choices and shows them as a pop-up under the edited cell, one row per
 * choice. While it is open it holds the mouse capture, but the keyboard stays with the edit box,
 * which forwards Enter, Escape, Up and Down to OnKeyDown. TakeSelection writes the chosen text
 * into the edit box, marks it modified and tells the list, which commits it. Close releases the
 * capture, hides the window and unlinks the edit box, and the destructor unlinks it too.
 */
#include "ui/CParamDropDownList.h"

#include "core/TextHelpers.h"
#include "ui/CParamEditBox.h"
#include "ui/CParamListCtrl.h"
#include "ui/ControlHelpers.h"
#include "ui/gfx/GraphEx.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/KeylessPopup.h"
#include "platform/WinMessages.h"

#include <algorithm>
#include <cwctype>
#include <limits>

namespace {

std::wstring Upper(std::wstring text)
{
    // Each character goes through towupper, so the comparisons ignore case for any character that
    // function maps.
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return text;
}

} // namespace

CParamDropDownList::~CParamDropDownList()
{
    // The link is cleared only while the box still points here, so a box that was handed to
    // another drop-down is left alone.
    if (m_editBox != nullptr && m_editBox->GetDropDown() == this)
        m_editBox->SetDropDown(nullptr);
}

void CParamDropDownList::AddChoice(const std::wstring& text)
{
    m_choices.push_back(text);
    // The window is repainted only once it exists; before the first opening, the choices are only
    // stored.
    if (IsCreated())
        Invalidate();
}

void CParamDropDownList::ClearChoices()
{
    m_choices.clear();
    // Once the choices are gone, the old index would point past the end.
    m_selection = -1;
    if (IsCreated())
        Invalidate();
}

int CParamDropDownList::FindBestMatch(std::wstring& text) const
{
    // Trailing whitespace is trimmed in the caller's string, so a text of blanks alone gives -1
    // and an empty text.
    while (!text.empty() && std::iswspace(static_cast<wint_t>(text.back())))
        text.pop_back();
    if (text.empty())
        return -1;
    // For example, "red  " becomes "RED" and is compared with each upper-cased choice.
    const std::wstring wanted = Upper(text);
    int best = -1;
    unsigned bestDistance = std::numeric_limits<unsigned>::max();
    for (std::size_t i = 0; i < m_choices.size(); ++i) {
        const unsigned distance = WeightedEditDistance(wanted, Upper(m_choices[i]), false);
        // The strict comparison keeps the earliest choice on ties; with no choices, best stays -1.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    // The caller gets the stored choice's own spelling, not the upper-cased one.
    text = best >= 0 ? m_choices[static_cast<std::size_t>(best)] : std::wstring();
    return best;
}

const plat::Font& CParamDropDownList::ChoiceFont() const
{
    // Once a list is linked, its font is used so the rows match the cells.
    return m_list != nullptr ? m_list->GetListFont() : *GetDefaultFont();
}

int CParamDropDownList::RowHeight() const
{
    // The height is at least one pixel, so ChoiceAt never divides by zero.
    return std::max(GetFontMetrics(ChoiceFont()).tmHeight, 1);
}

void CParamDropDownList::ShowDropDown(CParamListCtrl& list, int row, int column)
{
    m_list = &list;
    const RECT cell = list.GetSubItemRect(row, column);
    // The pop-up's top-left corner is the cell's bottom-left corner, in screen coordinates.
    POINT topLeft{cell.left, cell.bottom};
    list.ClientToScreen(&topLeft);
    // Any earlier window is destroyed, so each opening creates a new pop-up in the new place.
    if (IsCreated())
        DestroyWindow();
    const RECT first{topLeft.x, topLeft.y, topLeft.x + cell.Width(), topLeft.y + FirstHeight};
    if (!Create(nullptr, Id, first, plat::WS_POPUP))
        return;
    plat::MakeKeylessPopup(*this);
    m_editBox = list.GetEditBox();
    if (m_editBox != nullptr)
        m_editBox->SetDropDown(this);
    // One row per choice, plus the frame.
    const int height = static_cast<int>(m_choices.size()) * RowHeight() + 2;
    // With 3 choices and 16-pixel rows the window is 50 pixels tall: 48 for the rows and 2 for the
    // frame, at the cell's width.
    MoveWindow(RECT{first.left, first.top, first.right, first.top + height});
    // A selection kept from an earlier opening survives; otherwise the first choice is selected.
    if (m_selection < 0 && !m_choices.empty())
        m_selection = 0;
    // The flag is reset so that Close works again for this opening.
    m_closing = false;
    // SW_SHOWNA shows the window without activating it.
    ShowWindow(SW_SHOWNA);
    // The capture sends every mouse event here, including presses outside the list, which close
    // it.
    SetCapture();
    // The keyboard stays with the edit box: typing edits the text while the
    // list is open, and the edit box hands the list its navigation keys.
    if (m_editBox != nullptr) {
        m_editBox->SelectAll();
        m_editBox->SetFocus();
    }
}

void CParamDropDownList::SetCurSel(int index)
{
    // An index out of range, including -1, clears the selection.
    m_selection = index >= 0 && index < static_cast<int>(m_choices.size()) ? index : -1;
    if (IsCreated())
        Invalidate();
}

void CParamDropDownList::TakeSelection()
{
    // There is nothing to take after typing has reset the selection to -1.
    if (m_editBox == nullptr || m_selection < 0)
        return;
    m_chosen = m_selection;
    m_editBox->SetCellText(m_choices[static_cast<std::size_t>(m_selection)]);
    m_editBox->SelectAll();
    // SetCellText clears the modified flag, so it is set again here; otherwise OnDropDownChoice
    // would not commit.
    m_editBox->SetModified(true);
    if (m_list != nullptr)
        m_list->OnDropDownChoice(this);
}

void CParamDropDownList::Close()
{
    // The flag stops re-entry: ReleaseCapture leads to OnCaptureChanged, which calls Close again.
    if (m_closing || !IsCreated())
        return;
    m_closing = true;
    if (GetCapture() == this)
        ReleaseCapture();
    // The focus is read before hiding, because hiding a focused window can move the focus.
    const bool hadFocus = GetFocus() == this;
    ShowWindow(SW_HIDE);
    if (m_editBox != nullptr && m_editBox->GetDropDown() == this) {
        m_editBox->SetDropDown(nullptr);
        if (hadFocus && m_editBox->IsWindowVisible())
            m_editBox->SetFocus();
    }
    m_editBox = nullptr;
}

int CParamDropDownList::ChoiceAt(POINT point) const
{
    RECT client;
    GetClientRect(&client);
    // The top pixel is frame. With 16-pixel rows, y from 1 to 16 is choice 0 and y 17 is choice 1;
    // rows below the last choice give -1.
    if (!client.Contains(point) || point.y < 1)
        return -1;
    const int index = (point.y - 1) / RowHeight();
    return index < static_cast<int>(m_choices.size()) ? index : -1;
}

void CParamDropDownList::OnMouseMove(UINT, POINT point)
{
    const int choice = ChoiceAt(point);
    if (choice >= 0 && choice != m_selection)
        SetCurSel(choice);
}

void CParamDropDownList::OnLButtonDown(UINT, POINT point)
{
    RECT client;
    GetClientRect(&client);
    // Because of the capture, a point outside the client area is a press somewhere else.
    if (!client.Contains(point))
        Close();
}

void CParamDropDownList::OnRButtonDown(UINT flags, POINT point)
{
    OnLButtonDown(flags, point);
}

void CParamDropDownList::OnLButtonUp(UINT, POINT point)
{
    RECT client;
    GetClientRect(&client);
    // A release outside the list, for example after dragging off it, leaves the list open.
    if (!client.Contains(point))
        return;
    TakeSelection();
    Close();
}

void CParamDropDownList::OnKeyDown(UINT virtualKey, UINT, UINT)
{
    const int count = static_cast<int>(m_choices.size());
    switch (virtualKey) {
    case VK_RETURN:
        TakeSelection();
        Close();
        break;
    case VK_ESCAPE: Close(); break;
    case VK_TAB:
        // Tab belongs to the list: it ends the edit and moves on.
        Close();
        // Close has unlinked the edit box, so the Tab goes straight to the list, and only while it
        // is still editing.
        if (m_list != nullptr && m_list->IsEditing())
            m_list->SendMessage(WM_KEYDOWN, VK_TAB, 0);
        break;
    // From no selection (-1), both Up and Down select choice 0. With no choices, Down and End
    // clear the selection.
    case VK_UP: SetCurSel(std::max(m_selection - 1, 0)); break;
    case VK_DOWN: SetCurSel(std::min(m_selection + 1, count - 1)); break;
    case VK_HOME: SetCurSel(0); break;
    case VK_END: SetCurSel(count - 1); break;
    default: break;
    }
}

void CParamDropDownList::OnChar(UINT character, UINT, UINT)
{
    // A letter selects the next choice that starts with it, as in list boxes.
    if (character < 0x20 || m_choices.empty())
        return;
    const wint_t wanted = std::towupper(static_cast<wint_t>(character));
    const int count = static_cast<int>(m_choices.size());
    for (int step = 1; step <= count; ++step) {
        // The search wraps round from just after the selection. With 4 choices and selection 2, it
        // tries 3, 0, 1 and then 2.
        const int index = (std::max(m_selection, -1) + step) % count;
        const std::wstring& choice = m_choices[static_cast<std::size_t>(index)];
        if (!choice.empty() && std::towupper(static_cast<wint_t>(choice.front())) == wanted)
            return SetCurSel(index);
    }
}

void CParamDropDownList::OnCaptureChanged(plat::Wnd* newCapture)
{
    // Losing the capture to any other window, or releasing it, closes the list.
    if (newCapture != this)
        Close();
}

bool CParamDropDownList::OnEraseBkgnd(plat::DC&)
{
    // The background is not erased; OnPaint draws the rows over the client area.
    return true;
}

void CParamDropDownList::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    DrawListRows(dc, client, ChoiceFont(), RowHeight(), 0, static_cast<int>(m_choices.size()),
                 m_selection, [this](int i) { return m_choices[static_cast<std::size_t>(i)]; });
}
