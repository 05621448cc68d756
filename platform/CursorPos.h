#pragma once
// Where the mouse pointer is on the screen, and the mouse's timing.

#include "core/WinTypes.h"

namespace plat {

// Screen coordinates.
POINT GetCursorPos();
// Moves the pointer (tests and demo tools place it where a user would).
void SetCursorPos(POINT screen);
// Milliseconds within which a second click makes a double click.
UINT GetDoubleClickTime();

} // namespace plat
