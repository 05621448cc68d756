#pragma once
// The anti-aliased back end: float pixels, dash patterns that continue across
// clipped pieces and chunks, stamps drawn from cached bitmaps.

#include "platform/Graphics.h"
#include "signals/renderer/Renderer.h"

#include <memory>

namespace plat {
class Bitmap;
class DC;
} // namespace plat

namespace plotting::renderer {

class GdiPlusRenderer final : public Renderer {
public:
    // Draws where the context draws; the context is not used directly while
    // the renderer lives.
    explicit GdiPlusRenderer(plat::DC* dc);
    // Draws into the bitmap, which stays the caller's.
    explicit GdiPlusRenderer(plat::Bitmap* bitmap);
    ~GdiPlusRenderer() override;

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

    plat::Graphics& GetGraphics() { return *m_graphics; }

private:
    std::unique_ptr<plat::Graphics> m_graphics;
};

} // namespace plotting::renderer
