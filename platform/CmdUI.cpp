/*
 * Applies a command's state to the menu item at position m_nIndex in m_pMenu; with no menu set,
 * every call does nothing.
 */
#include "platform/CmdUI.h"

#include "platform/Menu.h"

namespace plat {

void CmdUI::Enable(bool enable)
{
    if (m_pMenu)
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
}

void CmdUI::SetCheck(int check)
{
    if (m_pMenu)
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void CmdUI::SetRadio(bool on)
{
    if (!m_pMenu)
        return;
    if (on)
        m_pMenu->CheckMenuRadioItem(m_nIndex, m_nIndex, m_nIndex, MF_BYPOSITION);
    else
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | MF_UNCHECKED);
}

// The item's present info is read first so that only its text changes; a failed read leaves the
// item untouched.
void CmdUI::SetText(const std::wstring& text)
{
    MenuItemInfo info;
    if (!m_pMenu || !m_pMenu->GetMenuItemInfo(static_cast<int>(m_nIndex), info))
        return;
    info.text = text;
    m_pMenu->SetMenuItemInfo(static_cast<int>(m_nIndex), info);
}

} // namespace plat
