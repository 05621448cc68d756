#pragma once
// The window's first look at keys typed into it or into one of its child
// controls, before the frame's accelerators see them.

#include "core/WinTypes.h"

#include <functional>

namespace plat {

class Wnd;

// preview is asked with WM_KEYDOWN and the virtual key of each key pressed
// while the focus is inside the window (created). Answering true keeps the
// accelerators from taking the key: it goes straight to the focused control.
// A key the preview lets pass may be asked about again on its way up.
// The preview lives as long as the window; a new call replaces it.
void SetKeyPreview(Wnd& window, std::function<bool(UINT message, WPARAM virtualKey)> preview);

} // namespace plat
