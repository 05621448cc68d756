#pragma once
// A context menu shown at a point until the user picks a command or
// dismisses it.

#include "core/WinTypes.h"

namespace plat {

class Menu;
class Wnd;

// Shows the menu at the point (screen coordinates) and waits. The chosen
// command is posted to the owner as WM_COMMAND and also answered; 0 when the
// menu was dismissed. When the owner is a main frame, each level asks the
// frame for its commands' states before it opens and the frame's message
// pane shows the prompt of the highlighted command, as in its menu bar.
UINT TrackPopupMenu(const Menu& menu, POINT screen, Wnd* owner);

} // namespace plat
