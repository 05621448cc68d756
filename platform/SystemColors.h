#pragma once
// System colours, metrics and the screen's properties, taken from the
// running Qt style, palette and primary screen (fixed classic values before
// the UI is initialised, so that drawing code also works without it).

#include "core/WinTypes.h"
#include "platform/Font.h"
#include "platform/GdiConstants.h"

namespace plat {

// On the UI thread, or on a thread that holds a SysColorTable::Scope.
COLORREF GetSysColor(int index);
int GetSystemMetrics(int index);
// Lines one notch of the mouse wheel scrolls, and changing that setting
// (as the user does in the desktop's settings).
int GetWheelScrollLines();
void SetWheelScrollLines(int lines);
// Logical pixels per inch of the primary screen; -1 without a screen.
int GetScreenDpi();
int GetScreenBitsPerPixel();
// The font the system uses for message boxes and dialogs.
LOGFONTW GetMessageFont();
// The platform's look is the flat one of current desktops.
bool IsWindows8OrGreater();

} // namespace plat
