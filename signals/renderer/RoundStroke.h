#pragma once
// Solid anti-aliased polylines with round joins and ends, drawn as the union
// of the capsules of their pieces: each pixel takes the coverage of the piece
// nearest to its centre (half the width against that distance) and the whole
// polyline is painted in one pass. A general stroker spends most of its time
// on the joins of the many short pieces of a decimated signal row; this gives
// the same picture to within the rounding of edge pixels at a fraction of
// the cost.

#include "platform/Graphics.h"

#include <vector>

namespace plotting::renderer {

// Widths below one pixel are left to the general stroker.
bool CanDrawRoundStroke(float width);

// points as drawn by the anti-aliased back end: integer coordinates are pixel
// centres. False, with nothing drawn, when the polyline spans a box too large
// to cover pixel by pixel.
bool DrawRoundStroke(plat::Graphics& graphics, plat::Color colour, float width,
                     const std::vector<plat::PointF>& points);

} // namespace plotting::renderer
