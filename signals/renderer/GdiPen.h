#pragma once
// Plain-GDI pen: a whole-pixel width and the user dash style of its line
// style, lengths in logical pixels whatever the width.

#include "core/WinTypes.h"
#include "platform/Pen.h"
#include "signals/renderer/Pen.h"

namespace plotting::renderer {

class GdiPen final : public Pen {
public:
    GdiPen(COLORREF colour, int lineStyle, float width);

    float GetWidth() const override { return m_width; }

    const plat::Pen& GetPlatformPen() const { return m_pen; }
    COLORREF GetColour() const { return m_colour; }
    int GetLineStyle() const { return m_lineStyle; }
    bool IsVisible() const { return !m_pen.IsNull(); }

private:
    plat::Pen m_pen;
    float m_width;
    COLORREF m_colour;
    int m_lineStyle;
};

// Whole pixel of a float coordinate: v + 0.5 truncated toward zero, bounded
// far outside any drawing surface.
int RoundToPixel(float v);

} // namespace plotting::renderer
