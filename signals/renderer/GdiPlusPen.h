#pragma once
// Anti-aliased pen with the dash pattern of its line style; polylines
// continue the pattern from a segment's start length.

#include "core/WinTypes.h"
#include "platform/GraphicsPen.h"
#include "signals/renderer/Pen.h"

namespace plotting::renderer {

class GdiPlusPen final : public Pen {
public:
    GdiPlusPen(COLORREF colour, int lineStyle, float width);

    float GetWidth() const override { return m_pen.GetWidth(); }

    const plat::GraphicsPen& GetGraphicsPen() const { return m_pen; }
    // The pattern in units of the pen width, or null for solid pens.
    const float* GetDashPattern() const { return m_dashPattern; }
    int GetDashCount() const { return m_dashCount; }
    float GetPatternLength() const { return m_patternLength; }

    // A pen drawing one segment: same colour, width and pattern, the
    // pattern's phase at the given length along the line.
    plat::GraphicsPen MakeSegmentPen(double startLength) const;

private:
    plat::GraphicsPen m_pen;
    const float* m_dashPattern = nullptr;
    int m_dashCount = 0;
    float m_patternLength = 1.0f;
};

} // namespace plotting::renderer
