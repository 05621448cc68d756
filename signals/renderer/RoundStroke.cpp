/*
 * DrawRoundStroke finds the polyline's bounding box, widened by half the width plus a margin, and
 * gives up if that box is too large. Otherwise it builds a one-byte coverage mask for every pixel
 * in the box, adds each piece's capsule to it, and paints the whole mask in one call. Only the
 * first piece gets a start cap.
 */
#include "signals/renderer/RoundStroke.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace plotting::renderer {
namespace {

// Beyond this many pixels the general stroker is cheaper than a full mask.
constexpr double kMaxMaskPixels = 16.0 * 1024 * 1024;

class CoverageMask {
public:
    // With reach = radius + 0.5, a pixel centre at distance radius from the piece gets coverage
    // 0.5. Example: width 3 gives reach 2; distance 1 gives full 255, and distance 1.7 gives 0.3,
    // stored as 77.
    CoverageMask(int left, int top, int width, int height, float radius)
        : m_left(left), m_top(top), m_width(width), m_height(height), m_reach(radius + 0.5f),
          m_cover(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0)
    {
    }

    // The capsule around the piece from a to b; without its start cap the
    // piece joins the one before it, whose end cap covers the join.
    void AddCapsule(float ax, float ay, float bx, float by, bool startCap)
    {
        // Only pixels within reach of the piece's bounding box are visited, clamped to the mask.
        const int x0 = std::max(static_cast<int>(std::floor(std::min(ax, bx) - m_reach)) - m_left, 0);
        const int x1 = std::min(static_cast<int>(std::ceil(std::max(ax, bx) + m_reach)) - m_left, m_width - 1);
        const int y0 = std::max(static_cast<int>(std::floor(std::min(ay, by) - m_reach)) - m_top, 0);
        const int y1 = std::min(static_cast<int>(std::ceil(std::max(ay, by) + m_reach)) - m_top, m_height - 1);
        const float vx = bx - ax;
        const float vy = by - ay;
        const float length2 = vx * vx + vy * vy;
        // A zero-length piece gets inverse 0, so along is 0 and every pixel is measured to a: a
        // round dot.
        const float inverse = length2 > 0.0f ? 1.0f / length2 : 0.0f;
        for (int y = y0; y <= y1; ++y) {
            const float py = static_cast<float>(y + m_top) - ay;
            std::uint8_t* line = &m_cover[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width)];
            for (int x = x0; x <= x1; ++x) {
                const float px = static_cast<float>(x + m_left) - ax;
                const float along = (px * vx + py * vy) * inverse;
                if (!startCap && along < 0.0f)
                    continue;
                const float t = std::clamp(along, 0.0f, 1.0f);
                const float dx = px - t * vx;
                const float dy = py - t * vy;
                const float cover = m_reach - std::sqrt(dx * dx + dy * dy);
                if (cover <= 0.0f)
                    continue;
                const int value = static_cast<int>(std::min(cover, 1.0f) * 255.0f + 0.5f);
                // Coverages add and saturate at 255, so overlapping pieces darken up to full.
                line[x] = static_cast<std::uint8_t>(std::min(255, line[x] + value));
            }
        }
    }

    void Paint(plat::Graphics& graphics, plat::Color colour) const
    {
        graphics.FillCoverage(colour, m_left, m_top, m_width, m_height, m_cover.data());
    }

private:
    int m_left, m_top, m_width, m_height;
    float m_reach;
    std::vector<std::uint8_t> m_cover;
};

} // namespace

bool CanDrawRoundStroke(float width)
{
    // Widths above 1 and up to 64 pixels.
    return width > 1.0f && width <= 64.0f;
}

bool DrawRoundStroke(plat::Graphics& graphics, plat::Color colour, float width,
                     const std::vector<plat::PointF>& points)
{
    const int count = static_cast<int>(points.size());
    // Fewer than two points draws nothing but still counts as done.
    if (count < 2)
        return true;
    float left = points[0].X, right = left, top = points[0].Y, bottom = top;
    for (const plat::PointF& p : points) {
        left = std::min(left, p.X);
        right = std::max(right, p.X);
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    const float radius = width * 0.5f;
    // One extra pixel on the top and left, and two on the bottom and right, beyond the rounded
    // reach.
    const double boxLeft = std::floor(left - radius) - 1.0;
    const double boxTop = std::floor(top - radius) - 1.0;
    const double boxWidth = std::ceil(right + radius) + 2.0 - boxLeft;
    const double boxHeight = std::ceil(bottom + radius) + 2.0 - boxTop;
    // Negated so that NaN sizes are refused; the 1e8 limit keeps the int conversions below in
    // range.
    if (!(boxWidth * boxHeight <= kMaxMaskPixels) || !(std::abs(boxLeft) < 1e8 && std::abs(boxTop) < 1e8))
        return false;
    CoverageMask mask(static_cast<int>(boxLeft), static_cast<int>(boxTop), static_cast<int>(boxWidth),
                      static_cast<int>(boxHeight), radius);
    for (int i = 0; i + 1 < count; ++i)
        mask.AddCapsule(points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y, i == 0);
    mask.Paint(graphics, colour);
    return true;
}

} // namespace plotting::renderer
