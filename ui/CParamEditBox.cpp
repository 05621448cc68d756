#include "ui/CParamEditBox.h"

#include "ui/CParamDropDownList.h"
#include "ui/CParamListCtrl.h"
#include "platform/WinMessages.h"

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
        if (m_dropDown != nullptr)
            m_dropDown->SetCurSel(-1);
    }
}

void CParamEditBox::OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags)
{
    const bool toList = virtualKey == VK_RETURN || virtualKey == VK_UP || virtualKey == VK_DOWN ||
                        virtualKey == VK_TAB || virtualKey == VK_ESCAPE;
    if (!toList)
        return CLineEdit::OnKeyDown(virtualKey, repeatCount, flags);
    if (m_dropDown != nullptr && m_dropDown->IsOpen() && virtualKey != VK_TAB) {
        m_dropDown->SendMessage(WM_KEYDOWN, virtualKey, 0);
        return;
    }
    if (plat::Wnd* list = GetParent())
        list->SendMessage(WM_KEYDOWN, virtualKey, 0);
}

void CParamEditBox::OnChar(UINT character, UINT repeatCount, UINT flags)
{
    if (character == L'\r')
        return;
    CLineEdit::OnChar(character, repeatCount, flags);
}

void CParamEditBox::OnKillFocus(plat::Wnd* newWnd)
{
    CLineEdit::OnKillFocus(newWnd);
    if (m_dropDown != nullptr && newWnd == m_dropDown)
        return;
    if (auto* list = dynamic_cast<CParamListCtrl*>(GetParent()))
        list->EndEditUnlessOurs(newWnd);
}
