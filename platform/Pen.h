#pragma once
// A GDI-shaped pen: style, width and colour, or a user dash pattern. It is a
// plain value; a drawing context converts it when it is selected.

#include "core/WinTypes.h"
#include "platform/GdiConstants.h"

#include <vector>

namespace plat {

class Pen {
public:
    Pen() = default;
    Pen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }

    void CreatePen(int style, int width, COLORREF colour);
    // PS_USERSTYLE: alternating on/off lengths in pixels, starting with "on".
    void CreateUserStylePen(int width, COLORREF colour, std::vector<DWORD> dashes);

    int GetStyle() const { return m_style; }
    int GetWidth() const { return m_width; }
    COLORREF GetColor() const { return m_colour; }
    const std::vector<DWORD>& GetDashes() const { return m_dashes; }
    bool IsNull() const { return m_style == PS_NULL; }

    // The dash pattern's phase in pixels along the first line drawn.
    void SetDashOffset(float offset) { m_dashOffset = offset; }
    float GetDashOffset() const { return m_dashOffset; }

private:
    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_colour = 0;
    std::vector<DWORD> m_dashes;
    float m_dashOffset = 0.0f;
};

} // namespace plat
