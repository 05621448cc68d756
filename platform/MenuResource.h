#pragma once
// Menus compiled in from resources/menu/<id>.txt, one line per entry:
// POPUP "text" ... END, ITEM id "text", SEPARATOR; "#" starts a comment line
// and "\t" in a text separates the shortcut shown beside it.

#include "core/WinTypes.h"
#include "platform/Menu.h"

#include <memory>
#include <string>

namespace plat {

// nullptr when the menu does not exist or its text is malformed.
std::unique_ptr<Menu> LoadMenu(UINT id);
std::unique_ptr<Menu> ParseMenuText(const std::string& text);

} // namespace plat
