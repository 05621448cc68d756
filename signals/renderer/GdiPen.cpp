/*
 * Builds the plain-GDI pen for a line style. Widths are rounded to whole pixels, and dash lengths
 * are fixed in pixels.
 */
#include "signals/renderer/GdiPen.h"

#include "signals/renderer/Renderer.h"

namespace plotting::renderer {

int RoundToPixel(float v)
{
    constexpr float limit = 1.0e8f;
    const float r = v + 0.5f;
    // NaN fails both tests and comes out as -1e8.
    if (!(r > -limit))
        return static_cast<int>(-limit);
    if (!(r < limit))
        return static_cast<int>(limit);
    return static_cast<int>(r);
}

GdiPen::GdiPen(COLORREF colour, int lineStyle, float width) : m_width(width), m_colour(colour), m_lineStyle(lineStyle)
{
    // For example, a width of 1.5 rounds to 2 pixels and a width of 0.4 to 0.
    const int pixels = RoundToPixel(width);
    switch (lineStyle) {
    case LineStyleSolid:
        m_pen.CreatePen(PS_SOLID, pixels, colour);
        break;
    case LineStyleDash:
        m_pen.CreateUserStylePen(pixels, colour, {6, 8});
        break;
    case LineStyleDot:
        m_pen.CreateUserStylePen(pixels, colour, {1, 4});
        break;
    case LineStyleDashDot:
        m_pen.CreateUserStylePen(pixels, colour, {5, 4, 1, 4});
        break;
    // LineStyleNone and any unknown style get a null pen, which IsVisible reports as invisible.
    default:
        m_pen.CreatePen(PS_NULL, pixels, colour);
        break;
    }
}

} // namespace plotting::renderer
