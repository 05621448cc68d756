#pragma once
// Chores on windows beyond the message handlers: their children, and the
// frame of a top-level window (maximised state, least size, shape).

#include "core/WinTypes.h"

#include <vector>

namespace plat {

class Wnd;

// The child windows, first to last created.
std::vector<Wnd*> GetChildWindows(const Wnd& parent);
// A top-level window shown maximised.
bool IsZoomed(const Wnd& window);
// The least size the user can drag a top-level window to.
void SetMinTrackSize(Wnd& window, SIZE size);
SIZE GetMinTrackSize(const Wnd& window);
// The window shows and takes input only within the rectangles (client
// coordinates); an empty list is the whole window again.
void SetWindowRegion(Wnd& window, const std::vector<RECT>& rectangles);

} // namespace plat
