#pragma once
// The command-update object: asks the user-interface element of one command
// (a menu item, a tool-bar button, another window) to show its state.

#include "core/WinTypes.h"

#include <string>

namespace plat {

class Menu;
class Wnd;

class CmdUI {
public:
    virtual ~CmdUI() = default;

    virtual void Enable(bool enable = true);
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(bool on = true);
    virtual void SetText(const std::wstring& text);

    UINT m_nID = 0;
    // Position of the item in m_pMenu when the element is a menu item.
    UINT m_nIndex = 0;
    Menu* m_pMenu = nullptr;
    Wnd* m_pOther = nullptr;
};

} // namespace plat
