#pragma once
// Rectangle geometry shared by windows that place pop-ups and frames.

#include "core/WinTypes.h"

// Moves the rectangle into the area, each axis on its own; a rectangle larger
// than the area ends aligned with the area's right (bottom) edge and clipped
// at its left (top) edge.
void FitRectIntoArea(RECT& rect, const RECT& area);
