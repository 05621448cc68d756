/*
 * Each call overwrites the kind, colour and hatch style; a solid brush resets the hatch style to
 * 0.
 */
#include "platform/Brush.h"

namespace plat {

void Brush::CreateSolidBrush(COLORREF colour)
{
    m_kind = Kind::Solid;
    m_colour = colour;
    m_hatch = 0;
}

void Brush::CreateHatchBrush(int hatchStyle, COLORREF colour)
{
    m_kind = Kind::Hatch;
    m_colour = colour;
    m_hatch = hatchStyle;
}

} // namespace plat
