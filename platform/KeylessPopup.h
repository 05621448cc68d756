#pragma once
// A pop-up that works with the mouse but never takes the activation or the
// keyboard, as an open drop-down list: the keys stay with the window that
// opened it, which hands the list the keys it needs.

namespace plat {

class Wnd;

// For a created top-level window, before it is first shown.
void MakeKeylessPopup(Wnd& popup);

} // namespace plat
