#pragma once
// Where the window commands put the document windows of an MDI area: tiled
// into rows or columns, cascaded, or, minimised, lined up at the bottom; and
// where a new document window goes. The rectangles are in the area's
// coordinates, one per window, in the order the windows were given.

#include "core/WinTypes.h"

#include <cstddef>
#include <vector>

namespace plat {

// Horizontal tiling stacks the windows top to bottom, each as wide as the
// area; vertical tiling puts them side by side, each as high as it. From four
// windows on they form a grid of that many columns (rows) that the square
// root gives, the later ones holding one window more where they do not share
// out evenly.
std::vector<RECT> TileRects(SIZE area, size_t count, bool horizontal);

// Each window one step further right and down than the one before, all of
// one size: the area less the steps, but never less than two thirds of it;
// the windows that no longer fit start again at the top left.
std::vector<RECT> CascadeRects(SIZE area, size_t count, int step);

// Minimised windows, each of the icon's size, side by side from the area's
// bottom left; when a row is full, the next one continues above it.
std::vector<RECT> IconRects(SIZE area, SIZE icon, size_t count);

// The part of the area above the rows of that many icons: tiled or cascaded
// there, the other windows leave every icon in sight. Never less than nothing.
SIZE AreaAboveIcons(SIZE area, SIZE icon, size_t count);

// The place of the index-th new window of the size: that many steps down and
// right from the top left, starting again there each time the next step
// would take the window past the area's right or bottom edge. A window larger
// than the area is made as large as the area.
RECT NewWindowRect(SIZE area, SIZE window, size_t index, int step);

} // namespace plat
