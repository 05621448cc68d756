#pragma once
// Inside the layer only: a top-level window kept inside the screen.

class QWidget;

namespace plat {

// A window whose frame, title bar included, reaches past the work area of
// its screen (the one nearest its centre) is moved inside it, and one larger
// than that area is made as large as the area, its least size lowered where
// needed. A window of fixed size is only moved: its title bar stays in sight
// at the area's top, with the buttons at its right end. A window inside the
// area stays as it is. Where the window system tells the frame only once the
// window shows, the fit is made again then.
void FitWindowIntoScreen(QWidget* window);

} // namespace plat
