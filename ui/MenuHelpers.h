#pragma once
// Menu chores of the frames and pop-up menus.

#include "core/WinTypes.h"
#include "platform/CmdUI.h"
#include "platform/Menu.h"

#include <memory>

// A deep copy of the menu as a new popup menu, item by item.
std::unique_ptr<plat::Menu> CopyPopupMenu(const plat::Menu& menu);
// Removes leading, trailing and repeated separators at every level.
void RemoveSurplusSeparators(plat::Menu& menu);
// For a menu item: the item with the id gets a radio bullet, or loses its
// check; other command-update targets are left alone.
void SetMenuRadioCheck(plat::CmdUI* cmdUI, UINT id, bool checked);
