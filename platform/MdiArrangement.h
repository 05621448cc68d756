#pragma once
// Where the window commands put the document windows of an MDI area: tiled
// into rows or columns, cascaded, or, minimised, lined up at the bottom; and
// where a new or a restored document window goes. The rectangles are in the
// area's coordinates, one per window, in the order the windows were given.
//
// A window is never made smaller than the minimum it is given. Where the
// windows cannot lie side by side at that size they overlap inside the area.
// Where the area is smaller than one window's minimum, the window keeps its
// title bar with its buttons in sight: its top at the area's top and its
// right edge at the area's right edge.

#include "core/WinTypes.h"

#include <cstddef>
#include <vector>

namespace plat {

// Horizontal tiling stacks the windows top to bottom, each as wide as the
// area; vertical tiling puts them side by side, each as high as it. From four
// windows on they form a grid of that many columns (rows) that the square
// root gives, the later ones holding one window more where they do not share
// out evenly. Where a share is less than the minimum, the windows of the
// minimum are spread evenly from one edge to the other, overlapping. The
// step asks that overlapping windows lie at least that far apart, across
// (cx, the width of a title bar's buttons) and down (cy, a title bar's
// height): where the square root's grid spreads them closer, the grid of
// another count of columns (rows) nearest to it that keeps the step is
// taken, or where none does, the one that comes closest.
std::vector<RECT> TileRects(SIZE area, size_t count, bool horizontal, SIZE minimum, SIZE step = SIZE{0, 0});

// The order in which to bring tiled windows to the front, each over the ones
// before, so that where they overlap by at least the step TileRects keeps,
// no window covers another's buttons at the right end of its title bar, and
// every title bar shows where the tiles leave it room: a column of stacked
// windows (horizontal) over the column to its right, a row of windows side
// by side over the row above it; inside a column or a row, a lower window
// over a higher one, a left one over a right one.
// Empty where no two overlap: their stacking then stays as it is.
std::vector<size_t> TileStackingOrder(const std::vector<RECT>& tiles, bool horizontal);

// Each window one step further right and down than the one before, all of
// one size: the area less the steps, but never less than two thirds of it or
// the minimum; the windows that no longer fit start again at the top left.
std::vector<RECT> CascadeRects(SIZE area, size_t count, int step, SIZE minimum);

// Minimised windows, each of the icon's size, side by side from the area's
// bottom left; when a row is full, the next one continues above it.
std::vector<RECT> IconRects(SIZE area, SIZE icon, size_t count);

// The part of the area above the rows of that many icons: tiled or cascaded
// there, the other windows leave every icon in sight. Never less than nothing.
SIZE AreaAboveIcons(SIZE area, SIZE icon, size_t count);

// The place of the index-th new window of the size: that many steps down and
// right from the top left, starting again there each time the next step
// would take the window past the area's right or bottom edge. A window larger
// than the area is made as large as the area, but not less than the minimum.
RECT NewWindowRect(SIZE area, SIZE window, size_t index, int step, SIZE minimum);

// The window moved into the area, and made smaller where it is larger than
// the area, but not less than the minimum; one that lies inside stays.
RECT FitRect(SIZE area, const RECT& window, SIZE minimum);

} // namespace plat
