/*
 * Implements Renderer on a plat::DC. Each draw call static_casts the Pen, Brush, Bitmap or Segment
 * it gets back to this back end's type, so only objects made here may be passed in. Float
 * coordinates are rounded to whole pixels before they reach the DC. Draw calls select their pen
 * and brush into the DC and leave them there; the destructor restores the ones found at
 * construction. Polylines are clipped to the DC's clip box as read at CreatePolyline and drawn as
 * GdiSegment point arrays.
 */
#include "signals/renderer/GdiRenderer.h"

#include "platform/DC.h"
#include "signals/renderer/FillBox.h"
#include "signals/renderer/GdiBitmap.h"
#include "signals/renderer/GdiPen.h"
#include "signals/renderer/GdiSegment.h"

#include <algorithm>

namespace plotting::renderer {
namespace {

class GdiBrush final : public Brush {
public:
    explicit GdiBrush(COLORREF c) : brush(c), outline(PS_SOLID, 1, c), colour(c) {}
    // The fill for FillRect and for the inside of FillEllipse.
    plat::Brush brush;
    // Outlines filled ellipses in the brush's colour.
    plat::Pen outline;
    // The colour DrawBox uses when it falls back to FillSolidRect for a box one pixel wide or
    // high.
    COLORREF colour;
};

} // namespace

GdiRenderer::GdiRenderer(plat::DC* dc)
    : m_dc(dc), m_oldPen(dc->GetCurrentPen()), m_oldBrush(dc->GetCurrentBrush())
{
}

GdiRenderer::~GdiRenderer()
{
    // Draw calls leave the last pen and brush they used selected; these calls put back the pair
    // saved by the constructor.
    m_dc->SelectObject(m_oldPen);
    m_dc->SelectObject(m_oldBrush);
}

void GdiRenderer::Clear(COLORREF colour)
{
    // Only the current clip box is filled, so after SetClip only the clipped area is cleared.
    RECT box;
    m_dc->GetClipBox(&box);
    m_dc->FillSolidRect(box, colour);
}

std::unique_ptr<Pen> GdiRenderer::CreatePen(COLORREF colour, int lineStyle, float width)
{
    return std::make_unique<GdiPen>(colour, lineStyle, width);
}

std::unique_ptr<Brush> GdiRenderer::CreateBrush(COLORREF colour)
{
    return std::make_unique<GdiBrush>(colour);
}

std::unique_ptr<Bitmap> GdiRenderer::CreateBitmap(int width, int height, const COLORREF* keyColour)
{
    // With no key colour given, white is the transparent colour of the bitmap.
    return std::make_unique<GdiBitmap>(width, height, keyColour ? *keyColour : 0xFFFFFF);
}

void GdiRenderer::DrawBitmap(int x, int y, Bitmap* bitmap)
{
    // The bitmap must be a GdiBitmap; it is copied at 1:1 scale, and pixels equal to its key
    // colour are left out.
    const auto* image = static_cast<const GdiBitmap*>(bitmap);
    const int w = image->GetWidth();
    const int h = image->GetHeight();
    m_dc->TransparentBlt(x, y, w, h, &image->GetDC(), 0, 0, w, h, image->GetKeyColour());
}

void GdiRenderer::SetClip(int left, int top, int right, int bottom)
{
    // Clips intersect, so nested SetClip calls only shrink the area until ResetClip.
    m_dc->IntersectClipRect(RECT{left, top, right, bottom});
}

void GdiRenderer::ResetClip()
{
    // Passing no rectangle is how ResetClip drops every clip set by SetClip.
    m_dc->SelectClipRect(nullptr);
}

void GdiRenderer::DrawLine(float x1, float y1, float x2, float y2, Pen* pen)
{
    const auto* gdiPen = static_cast<const GdiPen*>(pen);
    m_dc->SelectObject(gdiPen->GetPlatformPen());
    // Rounding is v + 0.5 truncated: 2.4 becomes 2 and 2.6 becomes 3.
    const int endX = RoundToPixel(x2);
    const int endY = RoundToPixel(y2);
    m_dc->MoveTo(RoundToPixel(x1), RoundToPixel(y1));
    m_dc->LineTo(endX, endY);
    // The line call leaves out its last pixel; a one-pixel line includes it.
    if (gdiPen->IsVisible() && RoundToPixel(gdiPen->GetWidth()) == 1)
        m_dc->SetPixel(endX, endY, gdiPen->GetColour());
}

void GdiRenderer::DrawBox(Shape shape, float x, float y, float w, float h, const plat::Pen& pen,
                          const plat::Brush& inside, COLORREF colour, bool visible)
{
    // Written negated so that a NaN width or height also returns.
    if (!(w > 0.0f && h > 0.0f))
        return;
    const int left = RoundToPixel(x);
    const int top = RoundToPixel(y);
    const int right = RoundToPixel(x + w);
    const int bottom = RoundToPixel(y + h);
    m_dc->SelectObject(pen);
    m_dc->SelectObject(inside);
    // Example: x 3.2 and w 0.6 round to left 3 and right 4, a width of 1; with w 0.2, right is
    // RoundToPixel(3.4) = 3, a width of 0, which the max turns into one pixel. An invisible pen
    // draws nothing here.
    if (right - left <= 1 || bottom - top <= 1) {
        if (visible)
            m_dc->FillSolidRect(left, top, std::max(right - left, 1), std::max(bottom - top, 1), colour);
        return;
    }
    // The null or caller-given brush selected above decides whether the inside is hollow or
    // filled.
    if (shape == Shape::Rectangle)
        m_dc->Rectangle(left, top, right, bottom);
    else
        m_dc->Ellipse(left, top, right, bottom);
}

void GdiRenderer::DrawRect(float x, float y, float w, float h, Pen* pen)
{
    const auto* gdiPen = static_cast<const GdiPen*>(pen);
    // The null brush leaves the rectangle hollow; only its outline is drawn.
    DrawBox(Shape::Rectangle, x, y, w, h, gdiPen->GetPlatformPen(), plat::Brush::Null(), gdiPen->GetColour(),
            gdiPen->IsVisible());
}

void GdiRenderer::DrawEllipse(float x, float y, float w, float h, Pen* pen)
{
    const auto* gdiPen = static_cast<const GdiPen*>(pen);
    DrawBox(Shape::Ellipse, x, y, w, h, gdiPen->GetPlatformPen(), plat::Brush::Null(), gdiPen->GetColour(),
            gdiPen->IsVisible());
}

void GdiRenderer::FillEllipse(float x, float y, float w, float h, Brush* brush)
{
    const auto* gdiBrush = static_cast<const GdiBrush*>(brush);
    // The brush's own outline pen, one pixel in the same colour, keeps the edge the colour of the
    // fill; a filled ellipse is always visible.
    DrawBox(Shape::Ellipse, x, y, w, h, gdiBrush->outline, gdiBrush->brush, gdiBrush->colour, true);
}

void GdiRenderer::FillRect(float x, float y, float w, float h, Brush* brush)
{
    FillBox box;
    // The edges are used only when ClampFillBox accepts the box.
    if (!ClampFillBox(x, y, w, h, box))
        return;
    RECT rect{RoundToPixel(box.left), RoundToPixel(box.top), RoundToPixel(box.right), RoundToPixel(box.bottom)};
    // A box rounding to zero width or height still fills one column or row: 4.1 and 4.4 both round
    // to 4, so right becomes 5.
    if (rect.left == rect.right)
        rect.right = rect.left + 1;
    if (rect.top == rect.bottom)
        rect.bottom = rect.top + 1;
    // Printer contexts fill one row less.
    if (m_dc->IsPrinting())
        rect.bottom -= 1;
    m_dc->FillRect(rect, static_cast<const GdiBrush*>(brush)->brush);
}

std::unique_ptr<Polyline> GdiRenderer::CreatePolyline()
{
    // The clip box is read now; a later SetClip does not change the bounds of this polyline.
    RECT box;
    m_dc->GetClipBox(&box);
    return std::make_unique<Polyline>(&GdiSegment::Make, static_cast<float>(box.left), static_cast<float>(box.top),
                                      static_cast<float>(box.right), static_cast<float>(box.bottom));
}

SegmentFactory GdiRenderer::GetSegmentFactory() const
{
    // The same function CreatePolyline hands to its polylines.
    return &GdiSegment::Make;
}

void GdiRenderer::DrawPolyline(Polyline* polyline, Pen* pen)
{
    const auto* gdiPen = static_cast<const GdiPen*>(pen);
    m_dc->SelectObject(gdiPen->GetPlatformPen());
    // A dashed line stays in one piece until it is finished, so that its
    // dashes run on; a solid one can be drawn as it grows.
    if (polyline->GetOpenSegment() && gdiPen->GetLineStyle() == LineStyleSolid)
        polyline->CloseOpenSegment();
    // Only finished segments are drawn and removed; an open dashed segment waits for later calls
    // or FinishPolyline. Each segment is its own Polyline call.
    for (const auto& segment : polyline->TakeFinishedSegments()) {
        const auto& points = static_cast<const GdiSegment*>(segment.get())->GetPoints();
        m_dc->Polyline(points.data(), static_cast<int>(points.size()));
    }
}

} // namespace plotting::renderer
