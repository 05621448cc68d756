/*
 * Edits a parameter cell's text. It limits the length, keeps track of whether the user changed the
 * text, and can filter input to digits. KeyTarget sends navigation keys to the open drop-down or
 * to the parent list, and losing the focus to a window outside the list's editors ends the edit.
 */
#include "ui/CParamEditBox.h"

#include "ui/CParamDropDownList.h"
#include "ui/CParamListCtrl.h"
#include "platform/WinMessages.h"

namespace {

bool IsDigit(UINT character)
{
    return character >= L'0' && character <= L'9';
}

} // namespace

CParamEditBox::CParamEditBox()
{
    KeepDialogKeys();
    SetLimitText(MaxText);
}

void CParamEditBox::Hide()
{
    ShowWindow(SW_HIDE);
    if (m_dropDown != nullptr)
        m_dropDown->Close();
    m_dropDown = nullptr;
}

void CParamEditBox::SetCellText(const std::wstring& text)
{
    // The flag stops OnTextChanged from counting this as a user change.
    m_settingText = true;
    SetText(text);
    m_settingText = false;
    m_modified = false;
}

void CParamEditBox::OnTextChanged()
{
    CLineEdit::OnTextChanged();
    if (!m_settingText) {
        m_modified = true;
        // A user edit clears the drop-down's selection, so Enter takes nothing until a choice is
        // picked again.
        if (m_dropDown != nullptr)
            m_dropDown->SetCurSel(-1);
    }
}

plat::Wnd* CParamEditBox::KeyTarget(UINT virtualKey, bool down) const
{
    // Down goes to an open drop-down on press and release; without one, it goes to the list on
    // both. Tab goes to the list only on press, and Escape goes there only on press when no
    // drop-down is open.
    const bool dropDownOpen = m_dropDown != nullptr && m_dropDown->IsOpen();
    const bool navigation = virtualKey == VK_RETURN || virtualKey == VK_UP || virtualKey == VK_DOWN;
    if (dropDownOpen && (navigation || virtualKey == VK_ESCAPE))
        return m_dropDown;
    if (down && (navigation || virtualKey == VK_TAB || virtualKey == VK_ESCAPE))
        return GetParent();
    if (!down && !dropDownOpen && navigation)
        return GetParent();
    return nullptr;
}

void CParamEditBox::OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags)
{
    if (plat::Wnd* target = KeyTarget(virtualKey, true))
        target->SendMessage(WM_KEYDOWN, virtualKey, 0);
    else
        CLineEdit::OnKeyDown(virtualKey, repeatCount, flags);
}

void CParamEditBox::OnKeyUp(UINT virtualKey, UINT repeatCount, UINT flags)
{
    if (plat::Wnd* target = KeyTarget(virtualKey, false))
        target->SendMessage(WM_KEYUP, virtualKey, 0);
    else
        CLineEdit::OnKeyUp(virtualKey, repeatCount, flags);
}

void CParamEditBox::OnChar(UINT character, UINT repeatCount, UINT flags)
{
    // The character for Enter is dropped; the key itself has already gone to the list or the
    // drop-down.
    if (character == L'\r')
        return;
    // Control characters such as Backspace get past the digit filter.
    if (m_digitsOnly && character >= 0x20 && !IsDigit(character))
        return;
    CLineEdit::OnChar(character, repeatCount, flags);
}

bool CParamEditBox::AcceptsPastedChar(UINT character) const
{
    return CLineEdit::AcceptsPastedChar(character) && (!m_digitsOnly || IsDigit(character));
}

void CParamEditBox::OnKillFocus(plat::Wnd* newWnd)
{
    CLineEdit::OnKillFocus(newWnd);
    if (auto* list = dynamic_cast<CParamListCtrl*>(GetParent()))
        list->EndEditUnlessOurs(newWnd);
}

LRESULT CParamEditBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Enter and Escape end the edit, not the dialog around the list.
    if (message == WM_GETDLGCODE)
        return DLGC_WANTALLKEYS;
    return CLineEdit::WindowProc(message, wParam, lParam);
}
