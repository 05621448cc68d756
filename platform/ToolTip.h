#pragma once
// Tooltips of a window: when the pointer rests over it, the window is asked
// for the text at the point and the rectangle the text holds for; an empty
// text shows none. A window that never sets a provider has no tooltips.

#include "core/WinTypes.h"

#include <functional>
#include <string>

namespace plat {

class Wnd;

using ToolTipProvider = std::function<bool(POINT point, RECT* rect, std::wstring* text)>;

// Null removes the provider; the window's destruction removes it too.
void SetToolTipProvider(Wnd& wnd, ToolTipProvider provider);

} // namespace plat
