#pragma once
// A GDI+-shaped drawing surface over a plat::Bitmap or over a DC (sharing its
// bitmap, viewport origin and clip): anti-aliasing, pixel offset modes, float
// geometry, gradients, paths and bitmaps with alpha.

#include "platform/GraphicsBrush.h"
#include "platform/GraphicsPath.h"
#include "platform/GraphicsPen.h"
#include "platform/GraphicsTypes.h"

#include <cstdint>
#include <memory>

namespace plat {

class Bitmap;
class DC;

class Graphics {
public:
    explicit Graphics(Bitmap& target);
    // Draws where the context draws; the context must outlive the object and
    // is not used while the object exists.
    explicit Graphics(DC& dc);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    void SetSmoothingMode(SmoothingMode mode);
    SmoothingMode GetSmoothingMode() const;
    void SetPixelOffsetMode(PixelOffsetMode mode);
    PixelOffsetMode GetPixelOffsetMode() const;
    void SetCompositingQuality(CompositingQuality quality);
    void SetCompositingMode(CompositingMode mode);
    void SetInterpolationMode(InterpolationMode mode);

    void Clear(Color colour);

    void DrawLine(const GraphicsPen& pen, float x1, float y1, float x2, float y2);
    void DrawLines(const GraphicsPen& pen, const PointF* points, int count);
    void DrawPolygon(const GraphicsPen& pen, const PointF* points, int count);
    void FillPolygon(const GraphicsBrush& brush, const PointF* points, int count,
                     FillMode mode = FillMode::Alternate);
    void DrawRectangle(const GraphicsPen& pen, const RectF& rect);
    void FillRectangle(const GraphicsBrush& brush, const RectF& rect);
    void DrawEllipse(const GraphicsPen& pen, const RectF& rect);
    void FillEllipse(const GraphicsBrush& brush, const RectF& rect);
    void DrawPath(const GraphicsPen& pen, const GraphicsPath& path);
    void FillPath(const GraphicsBrush& brush, const GraphicsPath& path);

    // Paints the colour over a box of whole pixels whose top-left pixel is at
    // (left, top) in user space, each pixel at its own coverage (0..255, row
    // by row), as the edges of anti-aliased shapes are painted.
    void FillCoverage(Color colour, int left, int top, int width, int height, const std::uint8_t* coverage);

    void DrawImage(const Bitmap& image, float x, float y);
    // Draws the source part of the image into the destination rectangle at
    // an overall opacity (1 = as is). Scaled edges repeat mirrored image
    // pixels instead of fading into transparency.
    void DrawImage(const Bitmap& image, const RectF& destination, const RectF& source, float opacity = 1.0f);

    void SetClip(const RectF& rect);
    void IntersectClip(const RectF& rect);
    void ResetClip();
    RectF GetClipBounds() const;
    void TranslateTransform(float dx, float dy);
    void ResetTransform();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace plat
