#pragma once

#include "core/WinTypes.h"
#include "signals/renderer/Segment.h"

#include <memory>
#include <vector>

namespace plotting::renderer {

// A polyline piece in whole pixels; repeats are told apart after rounding.
class GdiSegment final : public Segment {
public:
    using Segment::Segment;

    void AddPoint(float x, float y) override;
    const std::vector<POINT>& GetPoints() const { return m_points; }

    static std::unique_ptr<Segment> Make(double startLength);

private:
    std::vector<POINT> m_points;
};

} // namespace plotting::renderer
