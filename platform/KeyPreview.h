#pragma once
// The window's first look at keys typed into it or into one of its child
// controls, before the frame's accelerators see them; and a dialog's first
// look at Return and Escape, before its focused control.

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

// handler is asked with VK_RETURN or VK_ESCAPE and the window the key was
// typed into (a control of the top-level window `dialog`, or the dialog
// itself) before that window gets it. Answering true takes the key from the
// control. Return typed into a multi-line text stays the text's. The handler
// lives as long as the window; a new call replaces it.
void SetDialogKeys(Wnd& dialog, std::function<bool(WPARAM virtualKey, Wnd* target)> handler);

} // namespace plat
