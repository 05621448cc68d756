#pragma once
// Where the mouse pointer is on the screen.

#include "core/WinTypes.h"

namespace plat {

// Screen coordinates.
POINT GetCursorPos();
// Moves the pointer (tests and demo tools place it where a user would).
void SetCursorPos(POINT screen);

} // namespace plat
