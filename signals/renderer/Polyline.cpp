/*
 * LineTo clips the line from the previous point to the new one against the box and appends its
 * visible part to the open segment. The segment is closed when the line leaves the box or is
 * hidden, and closed segments wait in m_finished until a back end takes them. m_runningLength adds
 * each unclipped line's length, and a new segment's start length also adds the hidden stretch
 * before its first visible point.
 */
#include "signals/renderer/Polyline.h"

#include <cmath>
#include <limits>

namespace plotting::renderer {
namespace {

// Outcode bits: an end outside the box has the bits of each edge it lies beyond.
constexpr int kLeft = 1;
constexpr int kRight = 2;
constexpr int kBelow = 4; // y > ymax
constexpr int kAbove = 8; // y < ymin
// Infinite y values are pulled to this row so the clipping arithmetic stays finite.
constexpr float kInfinityRow = 100000.0f;

double Distance(float x0, float y0, float x1, float y1)
{
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

Polyline::Polyline(SegmentFactory factory, float xmin, float ymin, float xmax, float ymax)
    : m_factory(factory), m_xmin(xmin), m_xmax(xmax), m_ymin(ymin), m_ymax(ymax),
      m_lastX(std::numeric_limits<float>::quiet_NaN()), m_lastY(std::numeric_limits<float>::quiet_NaN())
{
}

Polyline::~Polyline() = default;

int Polyline::OutCode(float x, float y) const
{
    int code = 0;
    if (x < m_xmin)
        code |= kLeft;
    else if (x > m_xmax)
        code |= kRight;
    if (y < m_ymin)
        code |= kAbove;
    else if (y > m_ymax)
        code |= kBelow;
    return code;
}

void Polyline::LineTo(float x, float y)
{
    if (std::isinf(y))
        y = y < 0 ? -kInfinityRow : kInfinityRow;
    // A NaN last point means no start point has been set yet.
    if (std::isnan(m_lastX)) {
        m_lastX = x;
        m_lastY = y;
        return;
    }

    float x0 = m_lastX, y0 = m_lastY, x1 = x, y1 = y;
    int code0 = OutCode(x0, y0);
    int code1 = OutCode(x1, y1);
    bool clipped0 = false, clipped1 = false;
    bool visible = true;
    // Each step puts one end on an edge; rounding can make a point leave the
    // box again by an ulp, so the number of steps is bounded.
    for (int step = 0; code0 != 0 || code1 != 0; ++step) {
        // Both ends beyond the same edge means the whole line is hidden.
        if ((code0 & code1) != 0 || step == 8) {
            visible = false;
            break;
        }
        // The end with the larger outcode is moved; when code1 is 0, the start is moved. Example:
        // box 0..10, line (5,5) to (15,5): code0 0, code1 kRight, so the end moves to (10,5).
        const bool moveEnd = code0 < code1;
        const int code = moveEnd ? code1 : code0;
        float nx, ny;
        // The other end is not beyond the same edge (checked above), so y1 - y0 here, and x1 - x0
        // below, is nonzero.
        if (code & (kAbove | kBelow)) {
            ny = (code & kAbove) ? m_ymin : m_ymax;
            nx = x0 + (x1 - x0) * (ny - y0) / (y1 - y0);
        } else {
            nx = (code & kRight) ? m_xmax : m_xmin;
            ny = y0 + (y1 - y0) * (nx - x0) / (x1 - x0);
        }
        if (moveEnd) {
            x1 = nx;
            y1 = ny;
            code1 = OutCode(x1, y1);
            clipped1 = true;
        } else {
            x0 = nx;
            y0 = ny;
            code0 = OutCode(x0, y0);
            clipped0 = true;
        }
    }

    if (visible) {
        if (!m_open) {
            // m_runningLength is the length up to the previous point; a clipped start adds the
            // hidden part up to the box edge.
            double start = m_runningLength;
            if (clipped0)
                start += Distance(m_lastX, m_lastY, x0, y0);
            m_open = m_factory(start);
            m_open->AddPoint(x0, y0);
        }
        m_open->AddPoint(x1, y1);
        // A clipped end means the line leaves the box here, so the piece ends.
        if (clipped1)
            CloseOpenSegment();
    } else {
        // A hidden line ends any open piece, so the next visible point starts a new one.
        CloseOpenSegment();
    }

    // The length uses the unclipped points, with infinite y already pulled to kInfinityRow.
    m_runningLength += Distance(m_lastX, m_lastY, x, y);
    m_lastX = x;
    m_lastY = y;
}

void Polyline::CloseOpenSegment()
{
    if (m_open)
        m_finished.push_back(std::move(m_open));
}

std::vector<std::unique_ptr<Segment>> Polyline::TakeFinishedSegments()
{
    std::vector<std::unique_ptr<Segment>> taken;
    taken.swap(m_finished);
    return taken;
}

} // namespace plotting::renderer
