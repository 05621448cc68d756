#pragma once
// Bringing a window to the user's attention.

namespace plat {

class Wnd;

// Raises the window's top-level window above the others and activates it.
void SetForegroundWindow(Wnd& window);

} // namespace plat
