#pragma once
// One visible piece of a polyline in the point type of its back end, with the
// length along the whole unclipped polyline at its first point.

#include <memory>

namespace plotting::renderer {

class Segment {
public:
    explicit Segment(double startLength) : m_startLength(startLength) {}
    virtual ~Segment() = default;
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;

    // Appends the point; once two points are held, a repeat of the last one
    // is dropped.
    virtual void AddPoint(float x, float y) = 0;

    double GetStartLength() const { return m_startLength; }

private:
    double m_startLength;
};

// Each back end makes its segments through one plain function.
using SegmentFactory = std::unique_ptr<Segment> (*)(double startLength);

} // namespace plotting::renderer
