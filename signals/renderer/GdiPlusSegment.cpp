#include "signals/renderer/GdiPlusSegment.h"

namespace plotting::renderer {

// Collects the points of one polyline piece. Make is the factory handed to polylines to create
// segments.
void GdiPlusSegment::AddPoint(float x, float y)
{
    // A point equal to the last one is skipped, but only once the segment already holds two
    // points.
    if (m_points.size() >= 2 && m_points.back().X == x && m_points.back().Y == y)
        return;
    m_points.push_back({x, y});
}

std::unique_ptr<Segment> GdiPlusSegment::Make(double startLength)
{
    return std::make_unique<GdiPlusSegment>(startLength);
}

} // namespace plotting::renderer
