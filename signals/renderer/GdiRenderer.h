#pragma once
// The plain-GDI back end: whole pixels (v + 0.5 truncated), geometric pens
// with user dash styles, key-colour stamps, printer fill rules. Used for
// everything printed and, on screen, for solid one-pixel curves.

#include "platform/Brush.h"
#include "platform/Pen.h"
#include "signals/renderer/Renderer.h"

#include <memory>

namespace plat {
class DC;
} // namespace plat

namespace plotting::renderer {

class GdiRenderer final : public Renderer {
public:
    // Remembers the pen and brush selected in the context and selects them
    // back when it is destroyed.
    explicit GdiRenderer(plat::DC* dc);
    ~GdiRenderer() override;

    void Clear(COLORREF colour) override;
    std::unique_ptr<Pen> CreatePen(COLORREF colour, int lineStyle, float width) override;
    std::unique_ptr<Brush> CreateBrush(COLORREF colour) override;
    std::unique_ptr<Bitmap> CreateBitmap(int width, int height, const COLORREF* keyColour) override;
    void DrawBitmap(int x, int y, Bitmap* bitmap) override;
    void SetClip(int left, int top, int right, int bottom) override;
    void ResetClip() override;
    void DrawLine(float x1, float y1, float x2, float y2, Pen* pen) override;
    void DrawRect(float x, float y, float w, float h, Pen* pen) override;
    void FillRect(float x, float y, float w, float h, Brush* brush) override;
    void DrawEllipse(float x, float y, float w, float h, Pen* pen) override;
    void FillEllipse(float x, float y, float w, float h, Brush* brush) override;
    std::unique_ptr<Polyline> CreatePolyline() override;
    SegmentFactory GetSegmentFactory() const override;
    void DrawPolyline(Polyline* polyline, Pen* pen) override;

private:
    enum class Shape { Rectangle, Ellipse };
    // Outline (hollow inside) of a box; boxes one pixel wide or high, which
    // the outline calls leave empty, are filled in the colour.
    void DrawBox(Shape shape, float x, float y, float w, float h, const plat::Pen& pen, const plat::Brush& inside,
                 COLORREF colour, bool visible);

    plat::DC* m_dc;
    plat::Pen m_oldPen;
    plat::Brush m_oldBrush;
};

} // namespace plotting::renderer
