#pragma once
// Bringing a window to the user's attention.

namespace plat {

class Wnd;

// Activates the window's top-level window, which brings it to the front.
void SetForegroundWindow(Wnd& window);

} // namespace plat
