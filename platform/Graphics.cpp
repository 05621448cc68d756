/*
 * Implements Graphics on top of a QPainter that is borrowed, never owned: either the painter a
 * Bitmap's implementation lends out or a DC's page painter. Setters only record state in Impl and
 * mark it dirty. Every drawing call first goes through Begin, which returns the painter, or null
 * when there is no surface. Begin pushes the recorded clip, render hints, composition mode and
 * transform again only when dirty is set or the bitmap reports its painter fresh. Shapes go
 * through the Draw helper, which adds the half-pixel shift, while Clear, FillCoverage and
 * DrawImage call Begin directly; pens and brushes are converted to Qt objects anew on each call.
 */
#include "platform/Graphics.h"

#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/qt/BitmapImpl.h"
#include "platform/qt/Convert.h"
#include "platform/qt/DCImpl.h"
#include "platform/qt/GraphicsPathImpl.h"

#include <QLinearGradient>

#include <cmath>
#include <optional>

namespace plat {

struct Graphics::Impl {
    // Neither pointer is owned. When bitmap and devicePainter are both null, Begin returns null
    // and every drawing call does nothing.
    Bitmap* bitmap = nullptr;
    DC* dc = nullptr;
    // A printer page's painter, when the context draws on one.
    QPainter* devicePainter = nullptr;
    // Bounds of the page painter's surface, used in place of a bitmap's size for clipping and
    // Clear.
    QRect deviceRect;
    // The context's world transform, applied before the origin.
    QTransform world;
    QPointF origin;
    // The clip the surface started with (a context's clip), in bitmap space.
    std::optional<QRegion> baseClip;
    // Our own clip, in user space at the time it was set, mapped to bitmap space.
    std::optional<QRegion> clip;
    // Accumulated by TranslateTransform and applied first, before the world transform.
    QPointF translation;
    SmoothingMode smoothing = SmoothingMode::None;
    PixelOffsetMode offset = PixelOffsetMode::Default;
    CompositingMode compositing = CompositingMode::SourceOver;
    InterpolationMode interpolation = InterpolationMode::Default;
    // Starts true so that the first Begin pushes the whole state onto the painter.
    bool dirty = true;

    QPainter* Begin();
    QRegion EffectiveClip() const;
    // User space to bitmap (or page) space.
    QTransform Transform() const
    {
        // Qt multiplies row vectors, so translation applies first, then world, then origin. With
        // translation (10, 0), an identity world and origin (5, 5), user point (0, 0) lands on
        // (15, 5).
        return QTransform::fromTranslate(translation.x(), translation.y()) * world *
               QTransform::fromTranslate(origin.x(), origin.y());
    }
    // toAlignedRect rounds outward, so a box spanning x 0.5 to 10.2 becomes whole pixels 0 to 10.
    QRect ToDevice(const QRectF& box) const { return Transform().mapRect(box).toAlignedRect(); }
    // With anti-aliasing, pixel centres on integer coordinates need a shift
    // by half a pixel; aliased drawing already puts them there.
    bool HalfPixelShift() const
    {
        const bool smooth = smoothing == SmoothingMode::AntiAlias || smoothing == SmoothingMode::HighQuality;
        // For example, AntiAlias with the Default offset mode shifts, AntiAlias with Half does
        // not, and None never does.
        return smooth && offset != PixelOffsetMode::Half && offset != PixelOffsetMode::HighQuality;
    }
};

QRegion Graphics::Impl::EffectiveClip() const
{
    QRegion region;
    QRect all = deviceRect;
    if (bitmap != nullptr) {
        const double ratio = bitmap->GetDevicePixelRatio();
        // A bitmap's logical size is its pixel size divided by the device pixel ratio: 200 by 100
        // pixels at ratio 2 give a 100 by 50 box.
        all = QRect(0, 0, int(bitmap->Width() / ratio), int(bitmap->Height() / ratio));
    }
    // The surface bounds always cap the region, so a clip lying wholly outside the surface yields
    // an empty region and nothing is drawn.
    region = baseClip ? *baseClip & all : QRegion(all);
    if (clip)
        region &= *clip;
    return region;
}

QPainter* Graphics::Impl::Begin()
{
    bool fresh = false;
    // The bitmap may set fresh; in that case the whole state is pushed again, just as when dirty
    // is set. A page context only has the painter captured at construction.
    QPainter* painter = bitmap != nullptr ? bitmap->GetImpl()->Painter(this, &fresh) : devicePainter;
    if (painter == nullptr)
        return nullptr;
    if (fresh || dirty) {
        // The transform is reset before the clip is set and replaced only afterwards, so the
        // painter reads the region in device space, where ToDevice stored it.
        painter->resetTransform();
        painter->setOpacity(1.0);
        painter->setBackgroundMode(Qt::TransparentMode);
        if (baseClip || clip)
            painter->setClipRegion(EffectiveClip());
        else
            painter->setClipping(false);
        const bool smooth = smoothing == SmoothingMode::AntiAlias || smoothing == SmoothingMode::HighQuality;
        painter->setRenderHint(QPainter::Antialiasing, smooth);
        // Smooth scaling is on for every interpolation mode except NearestNeighbor and LowQuality.
        painter->setRenderHint(QPainter::SmoothPixmapTransform, interpolation != InterpolationMode::NearestNeighbor &&
                                                                    interpolation != InterpolationMode::LowQuality);
        // Only SourceCopy replaces destination pixels, alpha included; every other mode blends
        // over them.
        painter->setCompositionMode(compositing == CompositingMode::SourceCopy ? QPainter::CompositionMode_Source
                                                                               : QPainter::CompositionMode_SourceOver);
        painter->setTransform(Transform());
        dirty = false;
    }
    return painter;
}

namespace {

QPen ToQPen(const GraphicsPen& pen)
{
    QPen q(ToQColor(pen.GetColor()));
    q.setWidthF(pen.GetWidth());
    auto cap = [](LineCap c) {
        switch (c) {
        case LineCap::Square: return Qt::SquareCap;
        case LineCap::Round: return Qt::RoundCap;
        default: return Qt::FlatCap;
        }
    };
    q.setCapStyle(cap(pen.GetEndCap()));
    q.setJoinStyle(pen.GetLineJoin() == LineJoin::Round   ? Qt::RoundJoin
                   : pen.GetLineJoin() == LineJoin::Bevel ? Qt::BevelJoin
                                                          : Qt::MiterJoin);
    QList<qreal> pattern;
    switch (pen.GetDashStyle()) {
    // Qt measures dash entries in pen widths, so Dash on a 2-pixel pen draws 6 pixels on and 2
    // off.
    case DashStyle::Dash: pattern = {3, 1}; break;
    case DashStyle::Dot: pattern = {1, 1}; break;
    case DashStyle::DashDot: pattern = {3, 1, 1, 1}; break;
    case DashStyle::DashDotDot: pattern = {3, 1, 1, 1, 1, 1}; break;
    case DashStyle::Custom:
        for (float length : pen.GetDashPattern())
            pattern.append(length > 0 ? length : 1e-3);
        // An odd count is doubled so that on and off still alternate: {2, 1, 3} becomes {2, 1, 3,
        // 2, 1, 3}.
        if (pattern.size() % 2 != 0)
            pattern += pattern;
        break;
    default: break;
    }
    if (!pattern.isEmpty()) {
        q.setDashPattern(pattern);
        q.setDashOffset(pen.GetDashOffset());
    }
    return q;
}

QBrush ToQBrush(const GraphicsBrush& brush)
{
    switch (brush.GetKind()) {
    case GraphicsBrush::Kind::LinearGradient: {
        // The gradient line is given in user coordinates, so it moves with the transform just as
        // the shape does.
        QLinearGradient gradient(brush.GetFrom().X, brush.GetFrom().Y, brush.GetTo().X, brush.GetTo().Y);
        gradient.setColorAt(0.0, ToQColor(brush.GetColor()));
        gradient.setColorAt(1.0, ToQColor(brush.GetSecondColor()));
        switch (brush.GetWrapMode()) {
        case WrapMode::Clamp: gradient.setSpread(QGradient::PadSpread); break;
        case WrapMode::Tile: gradient.setSpread(QGradient::RepeatSpread); break;
        // Any wrap mode other than Clamp and Tile mirrors the gradient at each end.
        default: gradient.setSpread(QGradient::ReflectSpread); break;
        }
        return QBrush(gradient);
    }
    case GraphicsBrush::Kind::Hatch: {
        static const Qt::BrushStyle patterns[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                  Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        const int style = brush.GetHatchStyle();
        // A style outside 0..5 falls back to the diagonal cross instead of reading past the table.
        return QBrush(ToQColor(brush.GetColor()), style >= 0 && style < 6 ? patterns[style] : Qt::DiagCrossPattern);
    }
    default: return QBrush(ToQColor(brush.GetColor()));
    }
}

QPolygonF ToQPolygonF(const PointF* points, int count)
{
    QPolygonF polygon;
    polygon.reserve(count);
    for (int i = 0; i < count; ++i)
        polygon.append(QPointF(points[i].X, points[i].Y));
    return polygon;
}

// The arrow head of an ArrowAnchor cap: a triangle whose tip is the end point.
void DrawArrowHead(QPainter* p, const GraphicsPen& pen, QPointF from, QPointF tip)
{
    const double dx = tip.x() - from.x(), dy = tip.y() - from.y();
    const double length = std::hypot(dx, dy);
    // A zero-length last segment has no direction, so no head is drawn.
    if (length <= 0)
        return;
    const double ux = dx / length, uy = dy / length;
    // For a 3-pixel pen, size is 6; the base lies 12 back from the tip, and its corners lie 6 to
    // each side, giving a head 12 long and 12 wide.
    const double size = 2.0 * std::max(1.0f, pen.GetWidth());
    QPointF base(tip.x() - ux * size * 2, tip.y() - uy * size * 2);
    QPolygonF head{tip, QPointF(base.x() - uy * size, base.y() + ux * size), QPointF(base.x() + uy * size, base.y() - ux * size)};
    // save and restore keep the caller's pen and brush, which DrawLines does not set again before
    // the other arrow head.
    p->save();
    p->setPen(Qt::NoPen);
    p->setBrush(ToQColor(pen.GetColor()));
    p->drawPolygon(head);
    p->restore();
}

} // namespace

Graphics::Graphics(Bitmap& target) : m_impl(std::make_unique<Impl>())
{
    // An empty bitmap leaves no surface, so every later drawing call on this object does nothing.
    m_impl->bitmap = target.IsEmpty() ? nullptr : &target;
}

Graphics::Graphics(DC& dc) : m_impl(std::make_unique<Impl>())
{
    DC::Impl* impl = dc.GetImpl();
    m_impl->dc = &dc;
    // A context with an empty bitmap selected gives no surface at all; its page painter is taken
    // only when no bitmap is selected.
    m_impl->bitmap = impl->state.bitmap != nullptr && !impl->state.bitmap->IsEmpty() ? impl->state.bitmap : nullptr;
    if (impl->state.bitmap == nullptr) {
        m_impl->devicePainter = impl->devicePainter;
        m_impl->deviceRect = impl->BitmapRect();
    }
    // World, origin and clip are copied now, so changes made to the context afterwards are not
    // seen by this object.
    m_impl->world = impl->state.world;
    m_impl->origin = QPointF(impl->state.origin.x, impl->state.origin.y);
    m_impl->baseClip = impl->state.clip;
}

Graphics::~Graphics()
{
    // The bitmap is left holding no pointer to this state once it is freed.
    if (m_impl->bitmap != nullptr && m_impl->bitmap->GetImpl()->lastUser == m_impl.get())
        m_impl->bitmap->GetImpl()->lastUser = nullptr;
    // This object changed the painter the context shares, so the context must push its own state
    // again before its next drawing.
    if (m_impl->dc != nullptr)
        m_impl->dc->GetImpl()->dirty = true;
}

void Graphics::SetSmoothingMode(SmoothingMode mode)
{
    m_impl->smoothing = mode;
    m_impl->dirty = true;
}
SmoothingMode Graphics::GetSmoothingMode() const { return m_impl->smoothing; }
// No dirty mark is needed, because the offset is read on each call by HalfPixelShift rather than
// pushed into the painter.
void Graphics::SetPixelOffsetMode(PixelOffsetMode mode) { m_impl->offset = mode; }
PixelOffsetMode Graphics::GetPixelOffsetMode() const { return m_impl->offset; }
// Compositing quality only trades speed for gamma handling, which Qt does not distinguish.
void Graphics::SetCompositingQuality(CompositingQuality) {}
void Graphics::SetCompositingMode(CompositingMode mode)
{
    m_impl->compositing = mode;
    m_impl->dirty = true;
}
void Graphics::SetInterpolationMode(InterpolationMode mode)
{
    m_impl->interpolation = mode;
    m_impl->dirty = true;
}

namespace {

// Runs a drawing call with the pixel-offset shift applied.
template <typename F>
void Draw(Graphics::Impl& impl, F&& draw)
{
    // The shift is undone afterwards because Begin does not push the transform again while dirty
    // is false; a leftover shift would otherwise add up over calls.
    QPainter* p = impl.Begin();
    if (p == nullptr)
        return;
    const bool shift = impl.HalfPixelShift();
    if (shift)
        p->translate(0.5, 0.5);
    draw(p);
    if (shift)
        p->translate(-0.5, -0.5);
}

} // namespace

void Graphics::Clear(Color colour)
{
    // The fill works in device space with Source composition, so it replaces alpha too and ignores
    // translation, although the clip set by Begin still limits it. save and restore put the
    // transform and mode back, so later calls need no dirty mark.
    QPainter* p = m_impl->Begin();
    if (p == nullptr)
        return;
    p->save();
    p->resetTransform();
    p->setCompositionMode(QPainter::CompositionMode_Source);
    const QRectF all = m_impl->bitmap != nullptr ? QRectF(0, 0, m_impl->bitmap->Width(), m_impl->bitmap->Height())
                                                 : QRectF(m_impl->deviceRect);
    p->fillRect(all, ToQColor(colour));
    p->restore();
}

void Graphics::DrawLine(const GraphicsPen& pen, float x1, float y1, float x2, float y2)
{
    PointF points[] = {{x1, y1}, {x2, y2}};
    DrawLines(pen, points, 2);
}

void Graphics::DrawLines(const GraphicsPen& pen, const PointF* points, int count)
{
    // A null array or fewer than two points draws nothing.
    if (points == nullptr || count < 2)
        return;
    Draw(*m_impl, [&](QPainter* p) {
        p->setPen(ToQPen(pen));
        p->setBrush(Qt::NoBrush);
        p->drawPolyline(ToQPolygonF(points, count));
        // Heads are drawn after the line so that they cover its ends. The end head follows the
        // last segment, and the start head follows the first segment reversed.
        if (pen.GetEndCap() == LineCap::ArrowAnchor)
            DrawArrowHead(p, pen, QPointF(points[count - 2].X, points[count - 2].Y), QPointF(points[count - 1].X, points[count - 1].Y));
        if (pen.GetStartCap() == LineCap::ArrowAnchor)
            DrawArrowHead(p, pen, QPointF(points[1].X, points[1].Y), QPointF(points[0].X, points[0].Y));
    });
}

namespace {

// A hatch paints its gaps in its background colour.
void FillShape(QPainter* p, const QPainterPath& path, const GraphicsBrush& brush)
{
    // The background colour is filled first, and the hatch lines are painted over it.
    if (brush.GetKind() == GraphicsBrush::Kind::Hatch)
        p->fillPath(path, ToQColor(brush.GetSecondColor()));
    p->fillPath(path, ToQBrush(brush));
}

QPainterPath RectPath(const RectF& rect)
{
    QPainterPath path;
    path.addRect(QRectF(rect.X, rect.Y, rect.Width, rect.Height));
    return path;
}

QPainterPath EllipsePath(const RectF& rect)
{
    QPainterPath path;
    path.addEllipse(QRectF(rect.X, rect.Y, rect.Width, rect.Height));
    return path;
}

} // namespace

void Graphics::DrawPolygon(const GraphicsPen& pen, const PointF* points, int count)
{
    // Two points are accepted: the closed outline then runs out and back along one segment.
    if (points == nullptr || count < 2)
        return;
    QPainterPath path;
    path.addPolygon(ToQPolygonF(points, count));
    path.closeSubpath();
    Draw(*m_impl, [&](QPainter* p) { p->strokePath(path, ToQPen(pen)); });
}

void Graphics::FillPolygon(const GraphicsBrush& brush, const PointF* points, int count, FillMode mode)
{
    // Fewer than three points enclose no area, so nothing is filled.
    if (points == nullptr || count < 3)
        return;
    QPainterPath path;
    path.addPolygon(ToQPolygonF(points, count));
    // The default Alternate mode maps to Qt's odd-even rule.
    path.setFillRule(mode == FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    Draw(*m_impl, [&](QPainter* p) { FillShape(p, path, brush); });
}

void Graphics::DrawRectangle(const GraphicsPen& pen, const RectF& rect)
{
    Draw(*m_impl, [&](QPainter* p) { p->strokePath(RectPath(rect), ToQPen(pen)); });
}

void Graphics::FillRectangle(const GraphicsBrush& brush, const RectF& rect)
{
    // A zero or negative width or height fills nothing.
    if (rect.Width <= 0 || rect.Height <= 0)
        return;
    Draw(*m_impl, [&](QPainter* p) { FillShape(p, RectPath(rect), brush); });
}

void Graphics::DrawEllipse(const GraphicsPen& pen, const RectF& rect)
{
    Draw(*m_impl, [&](QPainter* p) { p->strokePath(EllipsePath(rect), ToQPen(pen)); });
}

void Graphics::FillEllipse(const GraphicsBrush& brush, const RectF& rect)
{
    Draw(*m_impl, [&](QPainter* p) { FillShape(p, EllipsePath(rect), brush); });
}

void Graphics::DrawPath(const GraphicsPen& pen, const GraphicsPath& path)
{
    Draw(*m_impl, [&](QPainter* p) { p->strokePath(path.GetImpl()->path, ToQPen(pen)); });
}

void Graphics::FillPath(const GraphicsBrush& brush, const GraphicsPath& path)
{
    Draw(*m_impl, [&](QPainter* p) { FillShape(p, path.GetImpl()->path, brush); });
}

void Graphics::FillCoverage(Color colour, int left, int top, int width, int height, const std::uint8_t* coverage)
{
    // An empty box, missing coverage or a fully transparent colour paints nothing.
    if (width <= 0 || height <= 0 || coverage == nullptr || colour.A == 0)
        return;
    QPainter* p = m_impl->Begin();
    if (p == nullptr)
        return;
    // The premultiplied layer is built pixel by pixel; if it cannot be allocated, nothing is
    // drawn.
    QImage layer(width, height, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
        const std::uint8_t* cover = coverage + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            // Coverage scales the colour's alpha, and the channels are premultiplied by the
            // result, each rounded. Coverage 128 of an opaque colour gives a = (128·255 + 127) /
            // 255 = 128, and a red of 255 becomes (255·128 + 127) / 255 = 128.
            const unsigned a = (cover[x] * static_cast<unsigned>(colour.A) + 127) / 255;
            line[x] = qRgba((colour.R * a + 127) / 255, (colour.G * a + 127) / 255, (colour.B * a + 127) / 255, a);
        }
    }
    // This bypasses the Draw helper, so no half-pixel shift applies and each coverage byte stays
    // on its own pixel.
    p->drawImage(QPoint(left, top), layer);
}

void Graphics::DrawImage(const Bitmap& image, float x, float y)
{
    // The whole image is drawn at its natural size, with the top-left corner at (x, y).
    DrawImage(image, RectF{x, y, float(image.Width()), float(image.Height())},
              RectF{0, 0, float(image.Width()), float(image.Height())});
}

void Graphics::DrawImage(const Bitmap& image, const RectF& destination, const RectF& source, float opacity)
{
    // An empty image draws nothing, and so does drawing the target bitmap onto itself.
    if (image.IsEmpty() || &image == m_impl->bitmap)
        return;
    // Images land on whole pixels whatever the offset mode, as bitmaps do.
    QPainter* p = m_impl->Begin();
    if (p == nullptr)
        return;
    const QImage& qimage = image.GetImpl()->image;
    const bool partial = opacity < 1.0f;
    // An opacity below zero is raised to zero. Opacity is changed and reset to 1 only when it is
    // below 1, because Begin does not reset it between calls.
    if (partial)
        p->setOpacity(std::max(0.0f, opacity));
    p->drawImage(QRectF(destination.X, destination.Y, destination.Width, destination.Height), qimage,
                 QRectF(source.X, source.Y, source.Width, source.Height));
    if (partial)
        p->setOpacity(1.0);
}

void Graphics::SetClip(const RectF& rect)
{
    // The rectangle is mapped to device space with the transform in force now, so a later
    // TranslateTransform does not move the clip.
    m_impl->clip = QRegion(m_impl->ToDevice(QRectF(rect.X, rect.Y, rect.Width, rect.Height)));
    m_impl->dirty = true;
}

void Graphics::IntersectClip(const RectF& rect)
{
    QRegion region(m_impl->ToDevice(QRectF(rect.X, rect.Y, rect.Width, rect.Height)));
    // With no clip of our own yet, the rectangle simply becomes the clip.
    m_impl->clip = m_impl->clip ? *m_impl->clip & region : region;
    m_impl->dirty = true;
}

void Graphics::ResetClip()
{
    // Only our own clip is removed; the base clip taken from a context still applies.
    m_impl->clip.reset();
    m_impl->dirty = true;
}

RectF Graphics::GetClipBounds() const
{
    // Without a surface there is nothing to clip, so the bounds are empty.
    if (m_impl->bitmap == nullptr && m_impl->devicePainter == nullptr)
        return {};
    // The device clip's bounds are mapped back through the inverse of the current transform.
    // Because of outward rounding, they can be slightly larger than the rectangle that was set.
    QRectF box = m_impl->Transform().inverted().mapRect(QRectF(m_impl->EffectiveClip().boundingRect()));
    return RectF{float(box.x()), float(box.y()), float(box.width()), float(box.height())};
}

void Graphics::TranslateTransform(float dx, float dy)
{
    // Translations add up: two calls with (5, 0) shift by (10, 0).
    m_impl->translation += QPointF(dx, dy);
    m_impl->dirty = true;
}

void Graphics::ResetTransform()
{
    // Only this object's own translation is cleared; the world transform and origin taken from a
    // context stay.
    m_impl->translation = QPointF();
    m_impl->dirty = true;
}

} // namespace plat
