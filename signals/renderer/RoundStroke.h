#pragma once
// Solid anti-aliased polylines with round joins and ends, drawn as the
// capsules of their pieces: a piece covers a pixel by half the width less
// the distance of the pixel's centre to it, and the coverages of the pieces
// add up (capped at full), as the anti-aliased stroker's winding fill adds
// up where a line runs back over itself: a pixel column's run drawn down
// and up again keeps its darker edges. The whole polyline is painted in one
// pass. A general stroker spends most of its time on the joins of the many
// short pieces of a decimated signal row; this gives the same picture to
// within the rounding of edge pixels at a fraction of the cost.

#include "platform/Graphics.h"

#include <vector>

namespace plotting::renderer {

// Widths up to one pixel are left to the general stroker: there the
// distance rule is too coarse for diagonal pieces (solid one-pixel lines are
// drawn by the GDI back end anyway).
bool CanDrawRoundStroke(float width);

// points as drawn by the anti-aliased back end: integer coordinates are pixel
// centres. False, with nothing drawn, when the polyline spans a box too large
// to cover pixel by pixel.
bool DrawRoundStroke(plat::Graphics& graphics, plat::Color colour, float width,
                     const std::vector<plat::PointF>& points);

} // namespace plotting::renderer
