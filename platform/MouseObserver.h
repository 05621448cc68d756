#pragma once
// Lets a helper watch the mouse messages that input brings a window (moves,
// presses, releases and the mouse leaving it) before the window handles them,
// without taking part in the handling: the tool tips watch their tools so.
// Points are in the window's client coordinates. The mouse over a disabled
// child reaches its parent, as on the original platform.

#include "core/WinTypes.h"

#include <functional>

namespace plat {

class Wnd;

using MouseObserver = std::function<void(Wnd& window, UINT message, WPARAM flags, LPARAM point)>;

// One observer per key and window; a new call with the same key replaces it.
// It lives until it is removed or the window goes.
void ObserveMouse(Wnd& window, const void* key, MouseObserver observer);
void StopObservingMouse(Wnd& window, const void* key);

} // namespace plat
