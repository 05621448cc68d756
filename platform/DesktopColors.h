#pragma once
// Changing the desktop's colours as its colour settings would, for tools and
// tests that show how the program follows them.

#include "core/WinTypes.h"

namespace plat {

// The button-face colour (COLOR_BTNFACE); every window hears WM_SYSCOLORCHANGE.
void SetButtonFaceColor(COLORREF colour);

} // namespace plat
