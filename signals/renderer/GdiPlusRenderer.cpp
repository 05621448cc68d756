#include "signals/renderer/GdiPlusRenderer.h"

#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "signals/renderer/FillBox.h"
#include "signals/renderer/GdiPlusBitmap.h"
#include "signals/renderer/GdiPlusPen.h"
#include "signals/renderer/GdiPlusSegment.h"
#include "signals/renderer/RoundStroke.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace plotting::renderer {
namespace {

// An open segment this long along the line is drawn at the end of a chunk.
constexpr double kOpenSegmentDrawLength = 10.0;

class GdiPlusBrush final : public Brush {
public:
    explicit GdiPlusBrush(COLORREF colour) : brush(plat::Color::FromCOLORREF(colour)) {}
    plat::GraphicsBrush brush;
};

const plat::GraphicsPen& PenOf(Pen* pen) { return static_cast<GdiPlusPen*>(pen)->GetGraphicsPen(); }
const plat::GraphicsBrush& BrushOf(Brush* brush) { return static_cast<GdiPlusBrush*>(brush)->brush; }

// An outline box: one pixel narrower than the filled box, never empty.
plat::RectF OutlineBox(float x, float y, float w, float h)
{
    return {x, y, std::max(w - 1.0f, 0.001f), std::max(h - 1.0f, 0.001f)};
}

// The cost of an anti-aliased stroke grows faster than its number of points,
// so a long segment is stroked in pieces of a bounded number of points. Round
// caps where two pieces meet cover the round join; each piece starts its
// dash pattern at its own length along the line, so the pattern runs on.
constexpr int kPointsPerStroke = 64;

void StrokeInPieces(plat::Graphics& graphics, const GdiPlusPen& pen, const std::vector<plat::PointF>& points,
                    double startLength)
{
    const int count = static_cast<int>(points.size());
    for (int first = 0; first + 1 < count; first += kPointsPerStroke) {
        const int last = std::min(first + kPointsPerStroke, count - 1);
        graphics.DrawLines(pen.MakeSegmentPen(startLength), points.data() + first, last - first + 1);
        for (int i = first; i < last; ++i) {
            const double dx = points[i + 1].X - points[i].X;
            const double dy = points[i + 1].Y - points[i].Y;
            startLength += std::sqrt(dx * dx + dy * dy);
        }
    }
}

} // namespace

GdiPlusRenderer::GdiPlusRenderer(plat::DC* dc) : m_graphics(std::make_unique<plat::Graphics>(*dc))
{
    m_graphics->SetSmoothingMode(plat::SmoothingMode::AntiAlias);
}

GdiPlusRenderer::GdiPlusRenderer(plat::Bitmap* bitmap) : m_graphics(std::make_unique<plat::Graphics>(*bitmap))
{
    m_graphics->SetSmoothingMode(plat::SmoothingMode::AntiAlias);
}

GdiPlusRenderer::~GdiPlusRenderer() = default;

void GdiPlusRenderer::Clear(COLORREF colour)
{
    m_graphics->Clear(plat::Color::FromCOLORREF(colour));
}

std::unique_ptr<Pen> GdiPlusRenderer::CreatePen(COLORREF colour, int lineStyle, float width)
{
    return std::make_unique<GdiPlusPen>(colour, lineStyle, width);
}

std::unique_ptr<Brush> GdiPlusRenderer::CreateBrush(COLORREF colour)
{
    return std::make_unique<GdiPlusBrush>(colour);
}

std::unique_ptr<Bitmap> GdiPlusRenderer::CreateBitmap(int width, int height, const COLORREF*)
{
    // Transparency comes from the alpha channel; no key colour is needed.
    return std::make_unique<GdiPlusBitmap>(width, height);
}

void GdiPlusRenderer::DrawBitmap(int x, int y, Bitmap* bitmap)
{
    auto* image = static_cast<GdiPlusBitmap*>(bitmap);
    m_graphics->DrawImage(image->GetCachedCopy(), static_cast<float>(x), static_cast<float>(y));
}

void GdiPlusRenderer::SetClip(int left, int top, int right, int bottom)
{
    m_graphics->SetClip(plat::RectF{static_cast<float>(left), static_cast<float>(top),
                                    static_cast<float>(right - left), static_cast<float>(bottom - top)});
}

void GdiPlusRenderer::ResetClip()
{
    m_graphics->ResetClip();
}

void GdiPlusRenderer::DrawLine(float x1, float y1, float x2, float y2, Pen* pen)
{
    m_graphics->DrawLine(PenOf(pen), x1, y1, x2, y2);
}

void GdiPlusRenderer::DrawRect(float x, float y, float w, float h, Pen* pen)
{
    if (w > 0.0f && h > 0.0f)
        m_graphics->DrawRectangle(PenOf(pen), OutlineBox(x, y, w, h));
}

void GdiPlusRenderer::FillRect(float x, float y, float w, float h, Brush* brush)
{
    FillBox box;
    if (ClampFillBox(x, y, w, h, box))
        m_graphics->FillRectangle(BrushOf(brush), plat::RectF{box.left - 0.5f, box.top - 0.5f, box.right - box.left,
                                                              box.bottom - box.top});
}

void GdiPlusRenderer::DrawEllipse(float x, float y, float w, float h, Pen* pen)
{
    if (w > 0.0f && h > 0.0f)
        m_graphics->DrawEllipse(PenOf(pen), OutlineBox(x, y, w, h));
}

void GdiPlusRenderer::FillEllipse(float x, float y, float w, float h, Brush* brush)
{
    if (w > 0.0f && h > 0.0f)
        m_graphics->FillEllipse(BrushOf(brush), plat::RectF{x - 0.5f, y - 0.5f, w, h});
}

std::unique_ptr<Polyline> GdiPlusRenderer::CreatePolyline()
{
    const plat::RectF box = m_graphics->GetClipBounds();
    return std::make_unique<Polyline>(&GdiPlusSegment::Make, box.X, box.Y, box.X + box.Width, box.Y + box.Height);
}

SegmentFactory GdiPlusRenderer::GetSegmentFactory() const
{
    return &GdiPlusSegment::Make;
}

void GdiPlusRenderer::DrawPolyline(Polyline* polyline, Pen* pen)
{
    const Segment* open = polyline->GetOpenSegment();
    if (open && polyline->GetRunningLength() - open->GetStartLength() >= kOpenSegmentDrawLength)
        polyline->CloseOpenSegment();
    const auto* source = static_cast<const GdiPlusPen*>(pen);
    // Solid lines need no pattern phase: they are drawn as one union of pieces.
    const plat::GraphicsPen& solid = source->GetGraphicsPen();
    const bool asUnion = source->GetDashPattern() == nullptr && CanDrawRoundStroke(solid.GetWidth());
    for (const auto& segment : polyline->TakeFinishedSegments()) {
        const auto& points = static_cast<const GdiPlusSegment*>(segment.get())->GetPoints();
        if (asUnion && DrawRoundStroke(*m_graphics, solid.GetColor(), solid.GetWidth(), points))
            continue;
        StrokeInPieces(*m_graphics, *source, points, segment->GetStartLength());
    }
}

} // namespace plotting::renderer
