/*
 * Holds one visible polyline piece as float-pixel points; Make fits SegmentFactory, so a Polyline
 * can create these pieces with their start length.
 */
#pragma once

#include "platform/GraphicsTypes.h"
#include "signals/renderer/Segment.h"

#include <memory>
#include <vector>

namespace plotting::renderer {

// A polyline piece in float pixels.
class GdiPlusSegment final : public Segment {
public:
    using Segment::Segment;

    void AddPoint(float x, float y) override;
    const std::vector<plat::PointF>& GetPoints() const { return m_points; }

    static std::unique_ptr<Segment> Make(double startLength);

private:
    std::vector<plat::PointF> m_points;
};

} // namespace plotting::renderer
