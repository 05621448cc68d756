/*
 * Builds anti-aliased pens from a colour, a line style and a width. The dash patterns are counted
 * in pen widths, and lines get round caps and joins. MakeSegmentPen builds a fresh pen whose
 * pattern starts at a given distance along the line, so a line drawn in pieces keeps one
 * continuous dash rhythm.
 */
#include "signals/renderer/GdiPlusPen.h"

#include "signals/renderer/Renderer.h"

#include <cmath>
#include <vector>

namespace plotting::renderer {
namespace {

// Dash and gap lengths are in multiples of the pen width. Each pattern length set below is the sum
// of its entries: 9, 3 and 10.
constexpr float kDash[] = {5.0f, 4.0f};
constexpr float kDot[] = {1.0f, 2.0f};
constexpr float kDashDot[] = {5.0f, 2.0f, 1.0f, 2.0f};

void SetRoundEnds(plat::GraphicsPen& pen)
{
    pen.SetStartCap(plat::LineCap::Round);
    pen.SetEndCap(plat::LineCap::Round);
    pen.SetLineJoin(plat::LineJoin::Round);
}

} // namespace

GdiPlusPen::GdiPlusPen(COLORREF colour, int lineStyle, float width)
    : m_pen(plat::Color::FromCOLORREF(colour), width)
{
    switch (lineStyle) {
    case LineStyleNone:
        // Invisible: no width and fully transparent black.
        m_pen = plat::GraphicsPen(plat::Color{0, 0, 0, 0}, 0.0f);
        break;
    case LineStyleDash:
        m_dashPattern = kDash;
        m_dashCount = 2;
        m_patternLength = 9.0f;
        break;
    case LineStyleDot:
        m_dashPattern = kDot;
        m_dashCount = 2;
        m_patternLength = 3.0f;
        break;
    case LineStyleDashDot:
        m_dashPattern = kDashDot;
        m_dashCount = 4;
        m_patternLength = 10.0f;
        break;
    // Solid and unknown styles keep the plain pen with no pattern.
    default:
        break;
    }
    if (m_dashPattern)
        m_pen.SetDashPattern(std::vector<float>(m_dashPattern, m_dashPattern + m_dashCount));
    SetRoundEnds(m_pen);
}

plat::GraphicsPen GdiPlusPen::MakeSegmentPen(double startLength) const
{
    plat::GraphicsPen pen(m_pen.GetColor(), m_pen.GetWidth());
    pen.SetDashStyle(m_pen.GetDashStyle());
    if (m_dashPattern) {
        pen.SetDashPattern(std::vector<float>(m_dashPattern, m_dashPattern + m_dashCount));
        const double width = m_pen.GetWidth();
        if (width > 0.0)
            pen.SetDashOffset(static_cast<float>(std::fmod(startLength / width, m_patternLength)));
    }
    SetRoundEnds(pen);
    return pen;
}

} // namespace plotting::renderer
