#include "platform/Pen.h"

namespace plat {

void Pen::CreatePen(int style, int width, COLORREF colour)
{
    style &= PS_STYLE_MASK;
    // Wide pens cannot be styled: they draw solid, as the platform does.
    if (width > 1 && style != PS_NULL && style != PS_INSIDEFRAME)
        style = PS_SOLID;
    m_style = style;
    m_width = width < 1 ? 1 : width;
    m_colour = colour;
    m_dashes.clear();
    m_dashOffset = 0.0f;
}

void Pen::CreateUserStylePen(int width, COLORREF colour, std::vector<DWORD> dashes)
{
    m_style = dashes.empty() ? PS_SOLID : PS_USERSTYLE;
    m_width = width < 1 ? 1 : width;
    m_colour = colour;
    m_dashes = std::move(dashes);
    m_dashOffset = 0.0f;
}

} // namespace plat
