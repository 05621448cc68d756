#pragma once
// A pop-up that only shows something, as tool tips do: it stays above the
// other windows, never takes the activation or the focus, and lets the
// mouse through to what lies underneath.

namespace plat {

class Wnd;

// For a created top-level window, before it is first shown.
void MakeTipWindow(Wnd& popup);

} // namespace plat
