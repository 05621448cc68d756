/*
 * Named constructors for the two non-solid kinds: each starts from the private default brush and
 * sets only the fields its kind reads, so the other fields keep their defaults.
 */
#include "platform/GraphicsBrush.h"

namespace plat {

GraphicsBrush GraphicsBrush::LinearGradient(PointF from, PointF to, Color fromColour, Color toColour, WrapMode wrap)
{
    GraphicsBrush brush;
    brush.m_kind = Kind::LinearGradient;
    brush.m_from = from;
    brush.m_to = to;
    brush.m_colour1 = fromColour;
    brush.m_colour2 = toColour;
    brush.m_wrap = wrap;
    return brush;
}

GraphicsBrush GraphicsBrush::Hatch(int hatchStyle, Color foreground, Color background)
{
    GraphicsBrush brush;
    brush.m_kind = Kind::Hatch;
    // The style number is stored as given; nothing here checks its range.
    brush.m_hatch = hatchStyle;
    brush.m_colour1 = foreground;
    brush.m_colour2 = background;
    return brush;
}

} // namespace plat
