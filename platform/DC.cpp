/*
 * Maps a GDI-style device context onto QPainter. DC::Impl keeps the selected objects, colours,
 * modes, clip region (in device coordinates), viewport origin and world transform in state, and
 * keeps SaveDC copies of it in saved. Every drawing call gets its painter from Begin, which
 * reapplies transform, clip and brush origin only when the painter is fresh or a setter marked the
 * context dirty. Solid one-pixel pens become pixel runs written by FillPenRuns, straight into the
 * image bits when the target allows; other pens go through Qt's stroker. Release ends the bitmap's
 * painter on reselection and destruction.
 */
#include "platform/DC.h"

#include "platform/Bitmap.h"
#include "platform/SystemColors.h"
#include "platform/qt/BitmapImpl.h"
#include "platform/qt/Convert.h"
#include "platform/qt/DCImpl.h"
#include "platform/qt/FontImpl.h"
#include "platform/qt/OnePixelPen.h"

#include <QFontMetrics>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

// Only XOR-pen and invert map to raster operations; every other ROP2 code, copy-pen included,
// draws with ordinary source-over.
QPainter::CompositionMode ModeForRop2(int rop2)
{
    switch (rop2) {
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

// A hatch style not listed here falls to the diagonal cross pattern.
Qt::BrushStyle HatchPattern(int hatch)
{
    switch (hatch) {
    case HS_HORIZONTAL: return Qt::HorPattern;
    case HS_VERTICAL: return Qt::VerPattern;
    case HS_FDIAGONAL: return Qt::FDiagPattern;
    case HS_BDIAGONAL: return Qt::BDiagPattern;
    case HS_CROSS: return Qt::CrossPattern;
    default: return Qt::DiagCrossPattern;
    }
}

} // namespace

// Qt scales dash lengths by the pen width, so user dashes and the dash offset, given in pixels,
// are divided by the width first: with width 3, a user dash of 6 pixels becomes 2.
QPen ToQPen(const Pen& pen)
{
    if (pen.IsNull())
        return QPen(Qt::NoPen);
    const int width = pen.GetWidth();
    QPen q(ToQColor(pen.GetColor()));
    q.setWidth(width);
    // One-pixel lines leave out their last pixel; wide pens have round ends.
    q.setCapStyle(width <= 1 ? Qt::FlatCap : Qt::RoundCap);
    q.setJoinStyle(width <= 1 ? Qt::MiterJoin : Qt::RoundJoin);
    QList<qreal> pattern;
    switch (pen.GetStyle()) {
    case PS_DASH: pattern = {18, 6}; break;
    case PS_DOT: pattern = {3, 3}; break;
    case PS_DASHDOT: pattern = {9, 6, 3, 6}; break;
    case PS_DASHDOTDOT: pattern = {9, 3, 3, 3, 3, 3}; break;
    case PS_ALTERNATE: pattern = {1, 1}; break;
    case PS_USERSTYLE:
        for (DWORD length : pen.GetDashes())
            pattern.append(static_cast<qreal>(length) / width);
        // Qt needs dash-gap pairs: an odd list such as {4, 2, 1} becomes {4, 2, 1, 4, 2, 1}, so
        // dashes and gaps swap roles on the second pass.
        if (pattern.size() % 2 != 0)
            pattern += pattern;
        break;
    default: break;
    }
    if (!pattern.isEmpty()) {
        // Every entry is kept positive; a zero length becomes a dash or gap of a thousandth of the
        // width.
        for (qreal& length : pattern)
            if (length <= 0)
                length = 1e-3;
        q.setDashPattern(pattern);
        q.setDashOffset(pen.GetDashOffset() / width);
    }
    return q;
}

QFont ToQFont(const Font& font)
{
    // A font with no implementation object draws in the default Qt font.
    return font.GetImpl() ? font.GetImpl()->font : DefaultQFont();
}

// With a bitmap selected, the painter comes from the bitmap, which reports through fresh whether
// it is new; otherwise devicePainter is used. Without either, the call answers null and callers
// draw nothing.
QPainter* DC::Impl::Begin()
{
    QPainter* painter = nullptr;
    bool fresh = false;
    if (state.bitmap != nullptr)
        painter = state.bitmap->GetImpl()->Painter(this, &fresh);
    else
        painter = devicePainter;
    if (painter == nullptr)
        return nullptr;
    if (fresh || dirty) {
        painter->resetTransform();
        // Drawing is pixel-exact: antialiasing is switched off for shapes, images and text.
        painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                                    QPainter::TextAntialiasing,
                                false);
        painter->setOpacity(1.0);
        if (state.clip)
            painter->setClipRegion(*state.clip);
        else
            painter->setClipping(false);
        painter->setTransform(DeviceTransform());
        // Hatches line up with the bitmap, not with the origin.
        painter->setBrushOrigin(-state.origin.x, -state.origin.y);
        dirty = false;
    }
    // Set on every call because shape, blit and focus calls change the composition mode, and
    // SetBkMode and SetBkColor do not mark the context dirty.
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setBackgroundMode(state.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    painter->setBackground(ToQColor(state.bkColour));
    return painter;
}

// World transform first, then the viewport origin: with the identity world and origin (10, 5),
// logical (3, 4) lands on device (13, 9).
QTransform DC::Impl::DeviceTransform() const
{
    return state.world * QTransform::fromTranslate(state.origin.x, state.origin.y);
}

QRect DC::Impl::ToDevice(const QRect& logical) const
{
    return DeviceTransform().mapRect(logical);
}

// Inverse of DeviceTransform, used to report device clip boxes in logical coordinates.
QRect DC::Impl::ToLogical(const QRect& device) const
{
    return DeviceTransform().inverted().mapRect(device);
}

// The bitmap's painter is ended only if this context was its last user, so a painter that another
// context is using stays open.
void DC::Impl::Release()
{
    if (state.bitmap != nullptr && state.bitmap->GetImpl()->lastUser == this)
        state.bitmap->GetImpl()->EndPainter();
}

// The drawable area in logical pixels: the printable page when a printer context has no bitmap,
// empty without any target, otherwise the bitmap divided by its device pixel ratio, so 200 x 100
// pixels at ratio 2 give 100 x 50.
QRect DC::Impl::BitmapRect() const
{
    if (state.bitmap == nullptr && caps)
        return QRect(0, 0, caps->horzRes, caps->vertRes);
    if (state.bitmap == nullptr || state.bitmap->IsEmpty())
        return {};
    const double ratio = state.bitmap->GetDevicePixelRatio();
    return QRect(0, 0, int(state.bitmap->Width() / ratio), int(state.bitmap->Height() / ratio));
}

QRegion DC::Impl::ClipRegion() const
{
    // No clip means the whole target; a set clip is still cut to the target's bounds.
    return state.clip ? *state.clip & BitmapRect() : QRegion(BitmapRect());
}

DC::DC() : m_impl(std::make_unique<Impl>()) {}

DC::DC(Bitmap& target) : DC()
{
    SelectObject(&target);
}

// Ends this context's hold on the selected bitmap's painter.
DC::~DC()
{
    m_impl->Release();
}

// The old bitmap's painter is released before switching, and dirty makes the next Begin set
// transform and clip on the new bitmap's painter.
Bitmap* DC::SelectObject(Bitmap* bitmap)
{
    Bitmap* previous = m_impl->state.bitmap;
    m_impl->Release();
    m_impl->state.bitmap = bitmap;
    m_impl->dirty = true;
    return previous;
}

Pen DC::SelectObject(const Pen& pen) { return std::exchange(m_impl->state.pen, pen); }
Brush DC::SelectObject(const Brush& brush) { return std::exchange(m_impl->state.brush, brush); }
Font DC::SelectObject(const Font& font)
{
    Font previous = m_impl->state.font;
    m_impl->state.font = font;
    return previous;
}
Bitmap* DC::GetBitmap() const { return m_impl->state.bitmap; }
const Pen& DC::GetCurrentPen() const { return m_impl->state.pen; }
const Brush& DC::GetCurrentBrush() const { return m_impl->state.brush; }
const Font& DC::GetCurrentFont() const { return m_impl->state.font; }

COLORREF DC::SetTextColor(COLORREF colour) { return std::exchange(m_impl->state.textColour, colour); }
COLORREF DC::GetTextColor() const { return m_impl->state.textColour; }
COLORREF DC::SetBkColor(COLORREF colour) { return std::exchange(m_impl->state.bkColour, colour); }
COLORREF DC::GetBkColor() const { return m_impl->state.bkColour; }
int DC::SetBkMode(int mode) { return std::exchange(m_impl->state.bkMode, mode); }
int DC::GetBkMode() const { return m_impl->state.bkMode; }
UINT DC::SetTextAlign(UINT align) { return std::exchange(m_impl->state.textAlign, align); }
int DC::SetROP2(int mode) { return std::exchange(m_impl->state.rop2, mode); }
int DC::SetPolyFillMode(int mode) { return std::exchange(m_impl->state.fillMode, mode); }

int DC::SetStretchBltMode(int mode) { return std::exchange(m_impl->state.stretchMode, mode); }

// Transform and brush origin depend on the origin, so the painter must be set up again.
POINT DC::SetViewportOrg(int x, int y)
{
    m_impl->dirty = true;
    return std::exchange(m_impl->state.origin, POINT{x, y});
}

// Relative move: origin (10, 5) offset by (-3, 2) becomes (7, 7); the old origin is answered.
POINT DC::OffsetViewportOrg(int dx, int dy)
{
    POINT origin = m_impl->state.origin;
    return SetViewportOrg(origin.x + dx, origin.y + dy);
}

POINT DC::GetViewportOrg() const { return m_impl->state.origin; }

namespace {

// SIMPLEREGION for exactly one rectangle, COMPLEXREGION for more, NULLREGION when empty.
int RegionKind(const QRegion& region)
{
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace

// The rectangle is mapped to device pixels with the present origin and world transform, because
// the clip is stored in device coordinates; a later origin change does not move it. With origin
// (10, 0), a rectangle starting at logical x 0 starts at device x 10. Starting from ClipRegion
// means an unclipped context intersects with the whole target.
int DC::IntersectClipRect(const RECT& rect)
{
    QRect device = m_impl->ToDevice(ToQRect(rect));
    m_impl->state.clip = m_impl->ClipRegion() & device;
    m_impl->dirty = true;
    return RegionKind(*m_impl->state.clip);
}

// Same mapping as IntersectClipRect; subtracting can leave a region of several rectangles,
// answered as COMPLEXREGION.
int DC::ExcludeClipRect(const RECT& rect)
{
    QRect device = m_impl->ToDevice(ToQRect(rect));
    m_impl->state.clip = m_impl->ClipRegion() - device;
    m_impl->dirty = true;
    return RegionKind(*m_impl->state.clip);
}

// Qt takes corner radii, so half the ellipse width and height are used; the curved path is
// flattened to a polygon and mapped to device coordinates before it becomes a region.
int DC::IntersectClipRoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(ToQRect(rect)), ellipseWidth / 2.0, ellipseHeight / 2.0);
    QRegion round(m_impl->DeviceTransform().map(path.toFillPolygon()).toPolygon(), Qt::WindingFill);
    m_impl->state.clip = m_impl->ClipRegion() & round;
    m_impl->dirty = true;
    return RegionKind(*m_impl->state.clip);
}

// Null removes the clip and answers SIMPLEREGION; otherwise the rectangle replaces any earlier
// clip, cut to the target.
int DC::SelectClipRect(const RECT* rect)
{
    m_impl->dirty = true;
    if (rect == nullptr) {
        m_impl->state.clip.reset();
        return SIMPLEREGION;
    }
    // A clip region is given in device coordinates.
    m_impl->state.clip = QRegion(ToQRect(*rect)) & m_impl->BitmapRect();
    return RegionKind(*m_impl->state.clip);
}

// The box is the device clip's bounding rectangle mapped back to logical coordinates; an empty
// region yields an all-zero rectangle. The kind is answered even when rect is null.
int DC::GetClipBox(RECT* rect) const
{
    QRegion region = m_impl->ClipRegion();
    QRect box = m_impl->ToLogical(region.boundingRect());
    if (rect != nullptr)
        *rect = region.isEmpty() ? RECT{} : ToRect(box);
    return RegionKind(region);
}

// Tested in device pixels against the effective clip, so a context with no target sees nothing.
bool DC::RectVisible(const RECT& rect) const
{
    QRect device = m_impl->ToDevice(ToQRect(rect));
    return m_impl->ClipRegion().intersects(device);
}

bool DC::PtVisible(int x, int y) const
{
    return m_impl->ClipRegion().contains(m_impl->DeviceTransform().map(QPoint(x, y)));
}

// Pushes a copy of the whole state, selected bitmap included, and answers the new depth, which is
// the positive index RestoreDC takes.
int DC::SaveDC()
{
    m_impl->saved.push_back(m_impl->state);
    return static_cast<int>(m_impl->saved.size());
}

// Positive indices count from the first save (1 = first), negative ones from the last: with three
// saves, -1 and 3 both pick index 2, and -3 picks 0. The chosen save and every later one are
// dropped; out-of-range values change nothing.
bool DC::RestoreDC(int savedDC)
{
    const int count = static_cast<int>(m_impl->saved.size());
    const int index = savedDC < 0 ? count + savedDC : savedDC - 1;
    if (index < 0 || index >= count)
        return false;
    Bitmap* selected = m_impl->state.bitmap;
    m_impl->state = m_impl->saved[index];
    m_impl->saved.resize(index);
    // When the saved bitmap differs, the state holds the current one for a moment, so SelectObject
    // releases its painter and marks the context dirty while selecting the saved bitmap.
    if (selected != m_impl->state.bitmap) {
        std::swap(selected, m_impl->state.bitmap);
        SelectObject(selected);
    }
    m_impl->dirty = true;
    return true;
}

POINT DC::MoveTo(int x, int y) { return std::exchange(m_impl->state.position, POINT{x, y}); }
POINT DC::GetCurrentPosition() const { return m_impl->state.position; }

namespace {

QPolygon ToQPolygon(const POINT* points, int count)
{
    QPolygon polygon(count);
    for (int i = 0; i < count; ++i)
        polygon[i] = QPoint(points[i].x, points[i].y);
    return polygon;
}

// Solid and hatch kinds become Qt brushes; any other kind draws no fill.
QBrush ToQBrush(const Brush& brush)
{
    switch (brush.GetKind()) {
    case Brush::Kind::Solid: return QBrush(ToQColor(brush.GetColor()));
    case Brush::Kind::Hatch: return QBrush(ToQColor(brush.GetColor()), HatchPattern(brush.GetHatchStyle()));
    default: return QBrush(Qt::NoBrush);
    }
}

// Begins a line or shape call: the raster mode and pen of the context, and
// its brush for shapes that are filled.
QPainter* BeginShape(DC::Impl& impl, bool filled)
{
    QPainter* p = impl.Begin();
    if (p == nullptr)
        return nullptr;
    p->setCompositionMode(ModeForRop2(impl.state.rop2));
    p->setPen(ToQPen(impl.state.pen));
    p->setBrush(filled ? ToQBrush(impl.state.brush) : QBrush(Qt::NoBrush));
    return p;
}

// Solid pens of one pixel draw the platform's exact pixels (OnePixelPen.h);
// dashed and wide pens go through Qt's stroker.
bool IsOnePixelSolid(const Pen& pen)
{
    return pen.GetWidth() <= 1 && (pen.GetStyle() == PS_SOLID || pen.GetStyle() == PS_INSIDEFRAME);
}

// Fills the rectangles in the painter's raster mode; one call with no
// outline.
void FillRuns(QPainter* p, const QVector<QRect>& runs, const QBrush& brush)
{
    if (runs.isEmpty())
        return;
    p->setPen(Qt::NoPen);
    p->setBrush(brush);
    p->drawRects(runs.constData(), static_cast<int>(runs.size()));
}

// The runs of a one-pixel pen. Copied in a plain bitmap with a rectangular
// clip, they go straight into its pixels: the painter's set-up for each
// rectangle costs more than the few pixels of a run, and a curve has
// thousands of runs.
void FillPenRuns(DC::Impl& impl, QPainter* p, const QRegion& clip, const QVector<QRect>& runs, COLORREF colour)
{
    // Direct writes add only the viewport origin, so without a bitmap, or with a world transform,
    // the runs go through the painter.
    if (impl.state.bitmap == nullptr || !impl.state.world.isIdentity()) {
        FillRuns(p, runs, ToQColor(colour));
        return;
    }
    QImage& image = impl.state.bitmap->GetImpl()->image;
    const QImage::Format format = image.format();
    // A shared image would be copied by the first write, away from the painter.
    const bool direct = impl.state.rop2 == R2_COPYPEN && image.devicePixelRatio() == 1.0 && image.isDetached() &&
                        (format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_ARGB32 ||
                         format == QImage::Format_RGB32) &&
                        clip.rectCount() <= 1;
    if (!direct) {
        FillRuns(p, runs, ToQColor(colour));
        return;
    }
    // Clip bounds and runs both keep inclusive right and bottom edges; the device bounds are
    // shifted into logical coordinates so that runs are cut without mapping each one. With origin
    // (10, 0) and a clip of device x 0..99, runs keep x -10..89.
    const QRect bounds = clip.boundingRect();
    const int left = bounds.left() - impl.state.origin.x;
    const int top = bounds.top() - impl.state.origin.y;
    const int right = bounds.right() - impl.state.origin.x;
    const int bottom = bounds.bottom() - impl.state.origin.y;
    // Written as an opaque pixel, which reads the same in premultiplied and plain ARGB formats.
    const QRgb pixel = qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    // A dense curve is mostly runs one pixel wide and several tall: those set
    // one pixel per row without a fill call. Runs are clipped in their own
    // coordinates, without building rectangles.
    for (const QRect& run : runs) {
        // Because ClipRegion is cut to BitmapRect, which equals the image at ratio 1, every write
        // lands inside the image; an empty clip has bounds whose right lies before its left, so
        // nothing is written.
        const int x0 = std::max(run.left(), left);
        const int x1 = std::min(run.right(), right);
        const int y0 = std::max(run.top(), top);
        const int y1 = std::min(run.bottom(), bottom);
        if (x0 > x1 || y0 > y1)
            continue;
        // Row and column add the origin back: logical (5, 3) with origin (10, 0) is byte row 3 and
        // pixel 15 of that row.
        uchar* line = bits + qsizetype(y0 + impl.state.origin.y) * stride;
        const int width = x1 - x0 + 1;
        for (int y = y0; y <= y1; ++y, line += stride) {
            QRgb* first = reinterpret_cast<QRgb*>(line) + x0 + impl.state.origin.x;
            if (width == 1)
                *first = pixel;
            else
                std::fill_n(first, width, pixel);
        }
    }
}

// The clip's bounding box in logical coordinates: the part of a line worth
// stepping through.
QRect Visible(const DC::Impl& impl, const QRegion& clip)
{
    // Grown by one pixel on each side; FillPenRuns still cuts runs to the exact clip.
    return impl.ToLogical(clip.boundingRect()).adjusted(-1, -1, 1, 1);
}

} // namespace

bool DC::LineTo(int x, int y)
{
    // The current position moves to the end point even when nothing can be drawn.
    POINT from = std::exchange(m_impl->state.position, POINT{x, y});
    QPainter* p = BeginShape(*m_impl, false);
    if (p == nullptr)
        return false;
    const Pen& pen = m_impl->state.pen;
    if (!IsOnePixelSolid(pen)) {
        p->drawLine(from.x, from.y, x, y);
        return true;
    }
    const QRegion clip = m_impl->ClipRegion();
    QVector<QRect> runs;
    AppendLineRuns(ToQPoint(from), QPoint(x, y), Visible(*m_impl, clip), runs);
    FillPenRuns(*m_impl, p, clip, runs, pen.GetColor());
    return true;
}

// Unlike LineTo, the current position is neither read nor changed; a null array or fewer than two
// points fail.
bool DC::Polyline(const POINT* points, int count)
{
    if (points == nullptr || count < 2)
        return false;
    QPainter* p = BeginShape(*m_impl, false);
    if (p == nullptr)
        return false;
    const Pen& pen = m_impl->state.pen;
    if (!IsOnePixelSolid(pen)) {
        p->drawPolyline(ToQPolygon(points, count));
        return true;
    }
    // The same pixels as a LineTo from each point to the next.
    const QRegion clip = m_impl->ClipRegion();
    const QRect visible = Visible(*m_impl, clip);
    QVector<QRect> runs;
    for (int i = 1; i < count; ++i)
        AppendLineRuns(ToQPoint(points[i - 1]), ToQPoint(points[i]), visible, runs);
    FillPenRuns(*m_impl, p, clip, runs, pen.GetColor());
    return true;
}

bool DC::Polygon(const POINT* points, int count)
{
    if (points == nullptr || count < 2)
        return false;
    QPainter* p = BeginShape(*m_impl, true);
    if (p == nullptr)
        return false;
    // Filled with the brush and outlined with the pen by Qt for every pen; WINDING selects winding
    // fill, and any other mode selects odd-even.
    p->drawPolygon(ToQPolygon(points, count), m_impl->state.fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    return true;
}

// Needs 1 + 3n points: the first is the start, and each following three are two control points and
// an end point, so 7 points make two curves, from i = 1 and i = 4.
bool DC::PolyBezier(const POINT* points, int count)
{
    if (points == nullptr || count < 4 || (count - 1) % 3 != 0)
        return false;
    QPainter* p = BeginShape(*m_impl, false);
    if (p == nullptr)
        return false;
    QPainterPath path(ToQPoint(points[0]));
    for (int i = 1; i + 2 < count; i += 3)
        path.cubicTo(ToQPoint(points[i]), ToQPoint(points[i + 1]), ToQPoint(points[i + 2]));
    p->drawPath(path);
    return true;
}

bool DC::Rectangle(int left, int top, int right, int bottom)
{
    QPainter* p = BeginShape(*m_impl, true);
    if (p == nullptr)
        return false;
    // Corners in either order are sorted first. Qt's outline for a width w covers w + 1 pixels, so
    // passing right - left - 1 keeps it inside the exclusive right edge: (0, 0, 10, 10) outlines
    // pixels 0..9.
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    if (m_impl->state.pen.IsNull()) {
        // Without a pen the platform fills one pixel less to the right and bottom.
        p->fillRect(QRect(left, top, right - left - 1, bottom - top - 1), ToQBrush(m_impl->state.brush));
        return true;
    }
    p->drawRect(left, top, right - left - 1, bottom - top - 1);
    return true;
}

bool DC::Ellipse(int left, int top, int right, int bottom)
{
    QPainter* p = BeginShape(*m_impl, true);
    if (p == nullptr)
        return false;
    const Pen& pen = m_impl->state.pen;
    if (!IsOnePixelSolid(pen)) {
        // The outline runs through the centres of the outermost pixels.
        p->drawEllipse(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1));
        return true;
    }
    // The bounding box is normalized so that reversed corners give the same ellipse; the outline
    // runs go through the one-pixel writer, and the painter fills the inside runs.
    QVector<QRect> outline, inside;
    AppendEllipseRuns(QRect(std::min(left, right), std::min(top, bottom), std::abs(right - left),
                            std::abs(bottom - top)),
                      outline, inside);
    const Brush& brush = m_impl->state.brush;
    // An opaque background paints the hatch's gaps in the background colour before the hatch, as
    // FillRect does.
    if (brush.GetKind() == Brush::Kind::Hatch && m_impl->state.bkMode == OPAQUE)
        FillRuns(p, inside, ToQColor(m_impl->state.bkColour));
    FillRuns(p, inside, ToQBrush(brush));
    FillPenRuns(*m_impl, p, m_impl->ClipRegion(), outline, pen.GetColor());
    return true;
}

bool DC::RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    QPainter* p = BeginShape(*m_impl, true);
    if (p == nullptr)
        return false;
    // Same half-pixel placement as Ellipse, with corner radii of half the ellipse width and
    // height.
    p->drawRoundedRect(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1), ellipseWidth / 2.0,
                       ellipseHeight / 2.0);
    return true;
}

// A null brush or an empty rectangle draws nothing. Hatched brushes in opaque mode get the
// background colour underneath, so their gaps are not left as they were.
void DC::FillRect(const RECT& rect, const Brush& brush)
{
    QPainter* p = m_impl->Begin();
    if (p == nullptr || brush.IsNull() || rect.IsEmpty())
        return;
    if (brush.GetKind() == Brush::Kind::Hatch && m_impl->state.bkMode == OPAQUE)
        p->fillRect(ToQRect(rect), ToQColor(m_impl->state.bkColour));
    p->fillRect(ToQRect(rect), ToQBrush(brush));
}

void DC::FillSolidRect(const RECT& rect, COLORREF colour)
{
    QPainter* p = m_impl->Begin();
    if (p != nullptr && !rect.IsEmpty())
        p->fillRect(ToQRect(rect), ToQColor(colour));
}

void DC::FillSolidRect(int x, int y, int width, int height, COLORREF colour)
{
    // Width and height become right and bottom: (2, 3, 4, 5) covers RECT (2, 3, 6, 8).
    FillSolidRect(RECT{x, y, x + width, y + height}, colour);
}

// Four one-pixel strips: top and bottom span the full width, and the sides fill only the rows
// between them, so each pixel is painted once. (0, 0, 4, 3) paints rows 0 and 2 fully, and x 0 and
// 3 in row 1.
void DC::FrameRect(const RECT& rect, const Brush& brush)
{
    if (rect.IsEmpty())
        return;
    FillRect({rect.left, rect.top, rect.right, rect.top + 1}, brush);
    FillRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, brush);
    FillRect({rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1}, brush);
    FillRect({rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1}, brush);
}

// Top and left edges in the first colour stop one short of the far corners, which the right and
// bottom edges take: for (0, 0, 10, 10) the top runs x 0..8 and the right is x = 9, y 0..9.
void DC::Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight)
{
    const int x = rect.left, y = rect.top, cx = rect.Width(), cy = rect.Height();
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

// Each band draws a one-pixel ring on the sides chosen by flags and then shrinks r by one on every
// side, so the outer band is drawn before the inner one. Raised wins over sunken when both bits of
// a pair are set. The caller's rectangle is read but not changed.
bool DC::DrawEdge(RECT* rect, UINT edge, UINT flags)
{
    if (rect == nullptr)
        return false;
    RECT r = *rect;
    auto band = [&](COLORREF topLeft, COLORREF bottomRight) {
        if (flags & BF_TOP)
            FillSolidRect(r.left, r.top, r.Width(), 1, topLeft);
        if (flags & BF_LEFT)
            FillSolidRect(r.left, r.top, 1, r.Height(), topLeft);
        if (flags & BF_BOTTOM)
            FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, bottomRight);
        if (flags & BF_RIGHT)
            FillSolidRect(r.right - 1, r.top, 1, r.Height(), bottomRight);
        r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    };
    if (flags & BF_FLAT) {
        // The flat look draws every band as a plain shadow-coloured frame.
        if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER))
            band(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER))
            band(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
        return true;
    }
    if (edge & BDR_RAISEDOUTER)
        band(GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    else if (edge & BDR_SUNKENOUTER)
        band(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    if (edge & BDR_RAISEDINNER)
        band(GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    else if (edge & BDR_SUNKENINNER)
        band(GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    return true;
}

void DC::InvertRect(const RECT& rect)
{
    PatBlt(rect.left, rect.top, rect.Width(), rect.Height(), DSTINVERT);
}

// One counter runs clockwise around the whole frame (top, right, bottom, left), so the every-other
// pattern continues across the corners.
void DC::DrawFocusRect(const RECT& rect)
{
    QPainter* p = m_impl->Begin();
    if (p == nullptr || rect.IsEmpty())
        return;
    // Every other pixel of the frame is inverted, so a second call erases it.
    p->setCompositionMode(QPainter::RasterOp_NotDestination);
    auto dot = [&](int x, int y) { p->fillRect(QRect(x, y, 1, 1), Qt::black); };
    int i = 0;
    for (int x = rect.left; x < rect.right; ++x, ++i)
        if (i % 2 == 0)
            dot(x, rect.top);
    for (int y = rect.top + 1; y < rect.bottom; ++y, ++i)
        if (i % 2 == 0)
            dot(rect.right - 1, y);
    for (int x = rect.right - 2; x >= rect.left; --x, ++i)
        if (i % 2 == 0)
            dot(x, rect.bottom - 1);
    for (int y = rect.bottom - 2; y > rect.top; --y, ++i)
        if (i % 2 == 0)
            dot(rect.left, y);
}

// Negative width or height is normalized. PATCOPY and PATINVERT use the selected brush, DSTINVERT
// inverts the target, and BLACKNESS and WHITENESS ignore the brush; any other code draws nothing
// and answers false.
bool DC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    QPainter* p = m_impl->Begin();
    if (p == nullptr)
        return false;
    QRect target = QRect(x, y, width, height).normalized();
    switch (rop) {
    case PATCOPY:
        p->fillRect(target, ToQBrush(m_impl->state.brush));
        return true;
    case PATINVERT:
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p->fillRect(target, ToQBrush(m_impl->state.brush));
        return true;
    case DSTINVERT:
        p->setCompositionMode(QPainter::RasterOp_NotDestination);
        p->fillRect(target, Qt::black);
        return true;
    case BLACKNESS:
        p->fillRect(target, Qt::black);
        return true;
    case WHITENESS:
        p->fillRect(target, Qt::white);
        return true;
    default:
        return false;
    }
}

// Reads the bitmap directly, not through the painter: the logical point is shifted by the origin
// and scaled by the pixel ratio, so (5, 3) with origin (10, 0) at ratio 2 reads pixel (30, 6).
// With no bitmap the answer is 0xFFFFFFFF.
COLORREF DC::GetPixel(int x, int y) const
{
    Bitmap* bitmap = m_impl->state.bitmap;
    if (bitmap == nullptr)
        return 0xFFFFFFFF;
    const double ratio = bitmap->GetDevicePixelRatio();
    return bitmap->GetPixel(int((x + m_impl->state.origin.x) * ratio), int((y + m_impl->state.origin.y) * ratio));
}

// A one-pixel fill through the painter, so clip and transform apply; the requested colour is
// answered, not the colour stored.
COLORREF DC::SetPixel(int x, int y, COLORREF colour)
{
    QPainter* p = m_impl->Begin();
    if (p == nullptr)
        return 0xFFFFFFFF;
    p->fillRect(QRect(x, y, 1, 1), ToQColor(colour));
    return colour;
}

// Printer capabilities, once set, answer every query; a context without them reports 96 dpi, its
// target size in logical pixels, and 0 for any other index.
int DC::GetDeviceCaps(int index) const
{
    if (const std::optional<PrinterCaps>& caps = m_impl->caps) {
        switch (index) {
        case TECHNOLOGY: return DT_RASPRINTER;
        case BITSPIXEL: return 32;
        case LOGPIXELSX: return caps->logPixelsX;
        case LOGPIXELSY: return caps->logPixelsY;
        case HORZRES: return caps->horzRes;
        case VERTRES: return caps->vertRes;
        case PHYSICALWIDTH: return caps->physicalWidth;
        case PHYSICALHEIGHT: return caps->physicalHeight;
        case PHYSICALOFFSETX: return caps->physicalOffsetX;
        case PHYSICALOFFSETY: return caps->physicalOffsetY;
        default: return 0;
        }
    }
    switch (index) {
    case TECHNOLOGY: return m_impl->printing ? DT_RASPRINTER : DT_RASDISPLAY;
    case BITSPIXEL: return 32;
    case LOGPIXELSX: case LOGPIXELSY: return 96;
    case HORZRES: return m_impl->BitmapRect().width();
    case VERTRES: return m_impl->BitmapRect().height();
    default: return 0;
    }
}

bool DC::IsPrinting() const { return m_impl->printing; }
void DC::SetPrinting(bool printing) { m_impl->printing = printing; }

void DC::SetPrinterCaps(const PrinterCaps& caps)
{
    m_impl->caps = caps;
    m_impl->printing = true;
    m_impl->dirty = true;
}

// Only a printer context can report landscape; every other context answers true.
bool DC::IsPortraitPage() const { return !m_impl->caps || m_impl->caps->portrait; }

// An unknown mode is refused with 0 and leaves the mode as it was; on success the previous mode is
// answered.
int DC::SetGraphicsMode(int mode)
{
    const int previous = m_impl->state.graphicsMode;
    if (mode != GM_ADVANCED && mode != GM_COMPATIBLE)
        return 0;
    // The compatible mode keeps no transform: leaving the advanced one needs
    // the identity first.
    if (mode == GM_COMPATIBLE && !m_impl->state.world.isIdentity())
        return 0;
    m_impl->state.graphicsMode = mode;
    return previous;
}

int DC::GetGraphicsMode() const { return m_impl->state.graphicsMode; }

bool DC::SetWorldTransform(const XFORM& transform)
{
    if (m_impl->state.graphicsMode != GM_ADVANCED)
        return false;
    // QTransform's six-value constructor takes m11, m12, m21, m22, dx, dy in the same order as
    // XFORM, so the mapping in XFORM's comment holds.
    m_impl->state.world = QTransform(transform.eM11, transform.eM12, transform.eM21, transform.eM22, transform.eDx,
                                     transform.eDy);
    m_impl->dirty = true;
    return true;
}

XFORM DC::GetWorldTransform() const
{
    const QTransform& w = m_impl->state.world;
    return XFORM{float(w.m11()), float(w.m12()), float(w.m21()), float(w.m22()), float(w.dx()), float(w.dy())};
}

} // namespace plat
