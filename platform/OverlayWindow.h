#pragma once
// Top-level windows that float over everything while the user drags: they
// stay above the other windows, never take the activation or the keyboard,
// and let the mouse pass through to what lies beneath.

namespace plat {

class Wnd;

// For a created top-level (WS_POPUP) window, before it is first shown. With
// an owner the window belongs to the owner's window: it goes when that one
// is destroyed.
void MakeOverlayWindow(Wnd& wnd, Wnd* owner = nullptr);
// Shows the window at the top of the z-order without activating it.
void ShowOverlayWindow(Wnd& wnd);

} // namespace plat
