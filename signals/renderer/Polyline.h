#pragma once
// A polyline clipped to a box (Cohen-Sutherland) and cut into visible
// segments. It keeps the running length along the unclipped line so that a
// dashed pen continues its pattern across hidden stretches and chunks.

#include "signals/renderer/Segment.h"

#include <memory>
#include <vector>

namespace plotting::renderer {

class Polyline final {
public:
    Polyline(SegmentFactory factory, float xmin, float ymin, float xmax, float ymax);
    ~Polyline();
    Polyline(const Polyline&) = delete;
    Polyline& operator=(const Polyline&) = delete;

    // The first call only sets the start point. An infinite y is taken as
    // -100000 or +100000.
    void LineTo(float x, float y);

    // For the back ends.
    Segment* GetOpenSegment() const { return m_open.get(); }
    double GetRunningLength() const { return m_runningLength; }
    void CloseOpenSegment();
    const std::vector<std::unique_ptr<Segment>>& GetFinishedSegments() const { return m_finished; }
    std::vector<std::unique_ptr<Segment>> TakeFinishedSegments();

private:
    int OutCode(float x, float y) const;

    std::vector<std::unique_ptr<Segment>> m_finished;
    std::unique_ptr<Segment> m_open;
    double m_runningLength = 0.0;
    SegmentFactory m_factory;
    float m_xmin, m_xmax, m_ymin, m_ymax;
    float m_lastX, m_lastY;
};

} // namespace plotting::renderer
