#pragma once
// Where the mouse pointer is on the screen.

#include "core/WinTypes.h"

namespace plat {

// Screen coordinates.
POINT GetCursorPos();

} // namespace plat
