#pragma once
// Inside the layer only: Qt menus built from the menu model, shared by the
// frame's menu bar and the pop-up menus.

#include "core/WinTypes.h"
#include "platform/MainFrameWnd.h"

#include <QAction>
#include <QMenu>

#include <functional>
#include <vector>

namespace plat {

class Menu;

// Adds the model's items to the Qt menu, submenus as nested menus. Each
// command's action carries its id as data and is handed to connectAction.
void FillQMenu(QMenu* target, const Menu& source, const std::function<void(QAction*, UINT)>& connectAction);

// The menu and every menu nested in it.
std::vector<QMenu*> MenuLevels(QMenu* menu);

// Just before the level opens, each of its commands is given the state that
// update fills in.
void AskStatesBeforeShow(QMenu* level, std::function<void(UINT, CommandState&)> update);

} // namespace plat
