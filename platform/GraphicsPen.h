#pragma once
// Pen of the anti-aliased drawing API: colour with alpha, float width, dash
// style or custom pattern (lengths in units of the width) with an offset,
// caps and joins.

#include "platform/GraphicsTypes.h"

#include <vector>

namespace plat {

class GraphicsPen {
public:
    explicit GraphicsPen(Color colour, float width = 1.0f) : m_colour(colour), m_width(width) {}

    void SetColor(Color colour) { m_colour = colour; }
    Color GetColor() const { return m_colour; }
    void SetWidth(float width) { m_width = width; }
    float GetWidth() const { return m_width; }
    void SetDashStyle(DashStyle style) { m_dashStyle = style; }
    DashStyle GetDashStyle() const { return m_dashStyle; }
    // Switches to DashStyle::Custom.
    void SetDashPattern(std::vector<float> pattern);
    const std::vector<float>& GetDashPattern() const { return m_pattern; }
    // In units of the width, like the pattern.
    void SetDashOffset(float offset) { m_dashOffset = offset; }
    float GetDashOffset() const { return m_dashOffset; }
    void SetStartCap(LineCap cap) { m_startCap = cap; }
    void SetEndCap(LineCap cap) { m_endCap = cap; }
    LineCap GetStartCap() const { return m_startCap; }
    LineCap GetEndCap() const { return m_endCap; }
    void SetLineJoin(LineJoin join) { m_join = join; }
    LineJoin GetLineJoin() const { return m_join; }

private:
    Color m_colour;
    float m_width;
    DashStyle m_dashStyle = DashStyle::Solid;
    std::vector<float> m_pattern;
    float m_dashOffset = 0.0f;
    LineCap m_startCap = LineCap::Flat;
    LineCap m_endCap = LineCap::Flat;
    LineJoin m_join = LineJoin::Miter;
};

} // namespace plat
