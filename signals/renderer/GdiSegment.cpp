/*
 * Rounds added points to whole pixels, dropping a rounded repeat of the last; Make fits
 * SegmentFactory.
 */
#include "signals/renderer/GdiSegment.h"

#include "signals/renderer/GdiPen.h"

namespace plotting::renderer {

void GdiSegment::AddPoint(float x, float y)
{
    const POINT p{RoundToPixel(x), RoundToPixel(y)};
    // The first two points are always kept, so even a zero-length piece has two points.
    if (m_points.size() >= 2 && m_points.back() == p)
        return;
    m_points.push_back(p);
}

std::unique_ptr<Segment> GdiSegment::Make(double startLength)
{
    return std::make_unique<GdiSegment>(startLength);
}

} // namespace plotting::renderer
