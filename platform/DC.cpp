#include "platform/DC.h"

#include "platform/Bitmap.h"
#include "platform/SystemColors.h"
#include "platform/qt/BitmapImpl.h"
#include "platform/qt/Convert.h"
#include "platform/qt/DCImpl.h"
#include "platform/qt/FontImpl.h"

#include <QFontMetrics>
#include <QPainterPath>

#include <cmath>

namespace plat {

namespace {

QPainter::CompositionMode ModeForRop2(int rop2)
{
    switch (rop2) {
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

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
        if (pattern.size() % 2 != 0)
            pattern += pattern;
        break;
    default: break;
    }
    if (!pattern.isEmpty()) {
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
    return font.GetImpl() ? font.GetImpl()->font : DefaultQFont();
}

QPainter* DC::Impl::Begin()
{
    if (state.bitmap == nullptr)
        return nullptr;
    bool fresh = false;
    QPainter* painter = state.bitmap->GetImpl()->Painter(this, &fresh);
    if (painter == nullptr)
        return nullptr;
    if (fresh || dirty) {
        painter->resetTransform();
        painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                                    QPainter::TextAntialiasing,
                                false);
        painter->setOpacity(1.0);
        if (state.clip)
            painter->setClipRegion(*state.clip);
        else
            painter->setClipping(false);
        painter->translate(state.origin.x, state.origin.y);
        // Hatches line up with the bitmap, not with the origin.
        painter->setBrushOrigin(-state.origin.x, -state.origin.y);
        dirty = false;
    }
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setBackgroundMode(state.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    painter->setBackground(ToQColor(state.bkColour));
    return painter;
}

void DC::Impl::Release()
{
    if (state.bitmap != nullptr && state.bitmap->GetImpl()->lastUser == this)
        state.bitmap->GetImpl()->EndPainter();
}

QRect DC::Impl::BitmapRect() const
{
    if (state.bitmap == nullptr || state.bitmap->IsEmpty())
        return {};
    const double ratio = state.bitmap->GetDevicePixelRatio();
    return QRect(0, 0, int(state.bitmap->Width() / ratio), int(state.bitmap->Height() / ratio));
}

QRegion DC::Impl::ClipRegion() const
{
    return state.clip ? *state.clip & BitmapRect() : QRegion(BitmapRect());
}

DC::DC() : m_impl(std::make_unique<Impl>()) {}

DC::DC(Bitmap& target) : DC()
{
    SelectObject(&target);
}

DC::~DC()
{
    m_impl->Release();
}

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

POINT DC::SetViewportOrg(int x, int y)
{
    m_impl->dirty = true;
    return std::exchange(m_impl->state.origin, POINT{x, y});
}

POINT DC::OffsetViewportOrg(int dx, int dy)
{
    POINT origin = m_impl->state.origin;
    return SetViewportOrg(origin.x + dx, origin.y + dy);
}

POINT DC::GetViewportOrg() const { return m_impl->state.origin; }

namespace {

int RegionKind(const QRegion& region)
{
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace

int DC::IntersectClipRect(const RECT& rect)
{
    QRect device = ToQRect(rect).translated(m_impl->state.origin.x, m_impl->state.origin.y);
    m_impl->state.clip = m_impl->ClipRegion() & device;
    m_impl->dirty = true;
    return RegionKind(*m_impl->state.clip);
}

int DC::ExcludeClipRect(const RECT& rect)
{
    QRect device = ToQRect(rect).translated(m_impl->state.origin.x, m_impl->state.origin.y);
    m_impl->state.clip = m_impl->ClipRegion() - device;
    m_impl->dirty = true;
    return RegionKind(*m_impl->state.clip);
}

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

int DC::GetClipBox(RECT* rect) const
{
    QRegion region = m_impl->ClipRegion();
    QRect box = region.boundingRect().translated(-m_impl->state.origin.x, -m_impl->state.origin.y);
    if (rect != nullptr)
        *rect = region.isEmpty() ? RECT{} : ToRect(box);
    return RegionKind(region);
}

bool DC::RectVisible(const RECT& rect) const
{
    QRect device = ToQRect(rect).translated(m_impl->state.origin.x, m_impl->state.origin.y);
    return m_impl->ClipRegion().intersects(device);
}

bool DC::PtVisible(int x, int y) const
{
    return m_impl->ClipRegion().contains(QPoint(x + m_impl->state.origin.x, y + m_impl->state.origin.y));
}

int DC::SaveDC()
{
    m_impl->saved.push_back(m_impl->state);
    return static_cast<int>(m_impl->saved.size());
}

bool DC::RestoreDC(int savedDC)
{
    const int count = static_cast<int>(m_impl->saved.size());
    const int index = savedDC < 0 ? count + savedDC : savedDC - 1;
    if (index < 0 || index >= count)
        return false;
    Bitmap* selected = m_impl->state.bitmap;
    m_impl->state = m_impl->saved[index];
    m_impl->saved.resize(index);
    if (selected != m_impl->state.bitmap) {
        std::swap(selected, m_impl->state.bitmap);
        SelectObject(selected);
    }
    m_impl->dirty = true;
    return true;
}

POINT DC::MoveTo(int x, int y) { return std::exchange(m_impl->state.position, POINT{x, y}); }
POINT DC::GetCurrentPosition() const { return m_impl->state.position; }

bool DC::LineTo(int x, int y)
{
    POINT from = std::exchange(m_impl->state.position, POINT{x, y});
    QPainter* p = m_impl->Begin();
    if (p == nullptr)
        return false;
    p->setCompositionMode(ModeForRop2(m_impl->state.rop2));
    p->setPen(ToQPen(m_impl->state.pen));
    p->drawLine(from.x, from.y, x, y);
    return true;
}

namespace {

QPolygon ToQPolygon(const POINT* points, int count)
{
    QPolygon polygon(count);
    for (int i = 0; i < count; ++i)
        polygon[i] = QPoint(points[i].x, points[i].y);
    return polygon;
}

QBrush ToQBrush(const Brush& brush)
{
    switch (brush.GetKind()) {
    case Brush::Kind::Solid: return QBrush(ToQColor(brush.GetColor()));
    case Brush::Kind::Hatch: return QBrush(ToQColor(brush.GetColor()), HatchPattern(brush.GetHatchStyle()));
    default: return QBrush(Qt::NoBrush);
    }
}

} // namespace

bool DC::Polyline(const POINT* points, int count)
{
    QPainter* p = m_impl->Begin();
    if (p == nullptr || points == nullptr || count < 2)
        return false;
    p->setCompositionMode(ModeForRop2(m_impl->state.rop2));
    p->setPen(ToQPen(m_impl->state.pen));
    p->drawPolyline(ToQPolygon(points, count));
    return true;
}

bool DC::Polygon(const POINT* points, int count)
{
    QPainter* p = m_impl->Begin();
    if (p == nullptr || points == nullptr || count < 2)
        return false;
    p->setCompositionMode(ModeForRop2(m_impl->state.rop2));
    p->setPen(ToQPen(m_impl->state.pen));
    p->setBrush(ToQBrush(m_impl->state.brush));
    p->drawPolygon(ToQPolygon(points, count), m_impl->state.fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    return true;
}

bool DC::PolyBezier(const POINT* points, int count)
{
    QPainter* p = m_impl->Begin();
    if (p == nullptr || points == nullptr || count < 4 || (count - 1) % 3 != 0)
        return false;
    QPainterPath path(ToQPoint(points[0]));
    for (int i = 1; i + 2 < count; i += 3)
        path.cubicTo(ToQPoint(points[i]), ToQPoint(points[i + 1]), ToQPoint(points[i + 2]));
    p->setPen(ToQPen(m_impl->state.pen));
    p->setBrush(Qt::NoBrush);
    p->drawPath(path);
    return true;
}

bool DC::Rectangle(int left, int top, int right, int bottom)
{
    QPainter* p = m_impl->Begin();
    if (p == nullptr)
        return false;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    p->setCompositionMode(ModeForRop2(m_impl->state.rop2));
    if (m_impl->state.pen.IsNull()) {
        // Without a pen the platform fills one pixel less to the right and bottom.
        p->fillRect(QRect(left, top, right - left - 1, bottom - top - 1), ToQBrush(m_impl->state.brush));
        return true;
    }
    p->setPen(ToQPen(m_impl->state.pen));
    p->setBrush(ToQBrush(m_impl->state.brush));
    p->drawRect(left, top, right - left - 1, bottom - top - 1);
    return true;
}

bool DC::Ellipse(int left, int top, int right, int bottom)
{
    QPainter* p = m_impl->Begin();
    if (p == nullptr)
        return false;
    p->setCompositionMode(ModeForRop2(m_impl->state.rop2));
    p->setPen(ToQPen(m_impl->state.pen));
    p->setBrush(ToQBrush(m_impl->state.brush));
    p->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    return true;
}

bool DC::RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    QPainter* p = m_impl->Begin();
    if (p == nullptr)
        return false;
    p->setCompositionMode(ModeForRop2(m_impl->state.rop2));
    p->setPen(ToQPen(m_impl->state.pen));
    p->setBrush(ToQBrush(m_impl->state.brush));
    p->drawRoundedRect(QRect(left, top, right - left - 1, bottom - top - 1), ellipseWidth / 2.0, ellipseHeight / 2.0);
    return true;
}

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
    FillSolidRect(RECT{x, y, x + width, y + height}, colour);
}

void DC::FrameRect(const RECT& rect, const Brush& brush)
{
    if (rect.IsEmpty())
        return;
    FillRect({rect.left, rect.top, rect.right, rect.top + 1}, brush);
    FillRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, brush);
    FillRect({rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1}, brush);
    FillRect({rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1}, brush);
}

void DC::Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight)
{
    const int x = rect.left, y = rect.top, cx = rect.Width(), cy = rect.Height();
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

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

COLORREF DC::GetPixel(int x, int y) const
{
    Bitmap* bitmap = m_impl->state.bitmap;
    if (bitmap == nullptr)
        return 0xFFFFFFFF;
    const double ratio = bitmap->GetDevicePixelRatio();
    return bitmap->GetPixel(int((x + m_impl->state.origin.x) * ratio), int((y + m_impl->state.origin.y) * ratio));
}

COLORREF DC::SetPixel(int x, int y, COLORREF colour)
{
    QPainter* p = m_impl->Begin();
    if (p == nullptr)
        return 0xFFFFFFFF;
    p->fillRect(QRect(x, y, 1, 1), ToQColor(colour));
    return colour;
}

namespace {

int QtTextFlags(UINT format)
{
    int flags = 0;
    flags |= (format & DT_RIGHT) ? Qt::AlignRight : (format & DT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        flags |= (format & DT_BOTTOM) ? Qt::AlignBottom : (format & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
    }
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    return flags;
}

QString Elide(const QString& text, const QFontMetrics& metrics, UINT format, int width)
{
    Qt::TextElideMode mode = (format & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = metrics.elidedText(line, mode, width);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

int DC::DrawText(const std::wstring& text, RECT* rect, UINT format)
{
    if (rect == nullptr)
        return 0;
    QPainter* p = m_impl->Begin();
    QFont font = ToQFont(m_impl->state.font);
    QFontMetrics metrics = p != nullptr ? QFontMetrics(font, p->device()) : QFontMetrics(font);
    QString content = ToQString(text);
    const int flags = QtTextFlags(format);
    QRect box = ToQRect(*rect);
    const bool elide = (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) && !(format & DT_WORDBREAK);
    if (elide)
        content = Elide(content, metrics, format, std::max(0, box.width()));
    if (format & DT_CALCRECT) {
        QRect limits(box.left(), box.top(), (format & DT_WORDBREAK) ? std::max(1, box.width()) : 0x3FFFFFFF, 0x3FFFFFFF);
        QRect used = metrics.boundingRect(limits, flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom), content);
        if (content.isEmpty())
            used.setSize(QSize(0, (format & DT_SINGLELINE) ? metrics.height() : 0));
        rect->right = rect->left + used.width();
        rect->bottom = rect->top + used.height();
        return used.height();
    }
    if (p == nullptr)
        return 0;
    p->setFont(font);
    QRect used = metrics.boundingRect(box, flags, content);
    if (m_impl->state.bkMode == OPAQUE)
        p->fillRect(used & box, ToQColor(m_impl->state.bkColour));
    p->setBackgroundMode(Qt::TransparentMode);
    p->setPen(ToQColor(m_impl->state.textColour));
    p->save();
    if (!(format & DT_NOCLIP))
        p->setClipRect(box, Qt::IntersectClip);
    p->drawText(box, flags, content);
    p->restore();
    return used.height();
}

bool DC::TextOut(int x, int y, const std::wstring& text)
{
    QPainter* p = m_impl->Begin();
    if (p == nullptr)
        return false;
    QFont font = ToQFont(m_impl->state.font);
    QFontMetrics metrics(font, p->device());
    QString content = ToQString(text);
    const UINT align = m_impl->state.textAlign;
    const int width = metrics.horizontalAdvance(content);
    int dx = (align & TA_CENTER) == TA_CENTER ? -width / 2 : (align & TA_RIGHT) ? -width : 0;
    int baseline = (align & TA_BASELINE) == TA_BASELINE ? 0
                   : (align & TA_BOTTOM)                ? -metrics.descent()
                                                        : metrics.ascent();
    p->save();
    p->translate(x, y);
    // Escapement turns the text counter-clockwise around its reference point.
    if (const int escapement = m_impl->state.font.GetLogFont().lfEscapement; escapement != 0)
        p->rotate(-escapement / 10.0);
    p->setFont(font);
    if (m_impl->state.bkMode == OPAQUE)
        p->fillRect(QRect(dx, baseline - metrics.ascent(), width, metrics.height()), ToQColor(m_impl->state.bkColour));
    p->setBackgroundMode(Qt::TransparentMode);
    p->setPen(ToQColor(m_impl->state.textColour));
    p->drawText(QPoint(dx, baseline), content);
    p->restore();
    return true;
}

SIZE DC::GetTextExtent(const std::wstring& text) const
{
    QFont font = ToQFont(m_impl->state.font);
    QFontMetrics metrics(font);
    QString content = ToQString(text);
    return SIZE{metrics.horizontalAdvance(content), metrics.height()};
}

bool DC::GetTextMetrics(TEXTMETRICW* metrics) const
{
    if (metrics == nullptr)
        return false;
    QFontMetrics m(ToQFont(m_impl->state.font));
    metrics->tmAscent = m.ascent();
    metrics->tmDescent = m.descent();
    metrics->tmHeight = m.ascent() + m.descent();
    metrics->tmInternalLeading = std::max(0, metrics->tmHeight - QFontInfo(ToQFont(m_impl->state.font)).pixelSize());
    metrics->tmExternalLeading = std::max(0, m.leading());
    metrics->tmAveCharWidth = m.averageCharWidth();
    metrics->tmMaxCharWidth = m.maxWidth();
    return true;
}

namespace {

// The source part in device pixels, copied so that a blit within one bitmap
// reads the pixels as they were before it.
QImage SourcePart(const DC* source, int x, int y, int width, int height)
{
    DC::Impl* impl = source->GetImpl();
    Bitmap* bitmap = impl->state.bitmap;
    if (bitmap == nullptr || bitmap->IsEmpty())
        return {};
    const QImage& image = bitmap->GetImpl()->image;
    const double ratio = image.devicePixelRatio();
    QRect part(int((x + impl->state.origin.x) * ratio), int((y + impl->state.origin.y) * ratio), int(width * ratio),
               int(height * ratio));
    QImage copy = image.copy(part);
    copy.setDevicePixelRatio(1.0);
    return copy;
}

QPainter::CompositionMode ModeForRop(DWORD rop, bool* ok)
{
    *ok = true;
    switch (rop) {
    case SRCCOPY: return QPainter::CompositionMode_Source;
    case SRCAND: return QPainter::RasterOp_SourceAndDestination;
    case SRCPAINT: return QPainter::RasterOp_SourceOrDestination;
    case SRCINVERT: return QPainter::RasterOp_SourceXorDestination;
    case NOTSRCCOPY: return QPainter::RasterOp_NotSource;
    default: *ok = false; return QPainter::CompositionMode_Source;
    }
}

} // namespace

bool DC::BitBlt(int x, int y, int width, int height, const DC* source, int sourceX, int sourceY, DWORD rop)
{
    bool known = false;
    ModeForRop(rop, &known);
    if (known && source != nullptr) {
        // Only the part of the source that exists is copied; the rest of the
        // target keeps its pixels.
        const QRect wanted(sourceX, sourceY, width, height);
        const QRect available = source->GetImpl()->BitmapRect().translated(-source->GetImpl()->state.origin.x,
                                                                           -source->GetImpl()->state.origin.y);
        const QRect part = wanted & available;
        if (part.isEmpty())
            return width > 0 && height > 0 && source->GetBitmap() != nullptr;
        x += part.left() - sourceX;
        y += part.top() - sourceY;
        sourceX = part.left();
        sourceY = part.top();
        width = part.width();
        height = part.height();
    }
    return StretchBlt(x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

namespace {

// The blits' common path: the source part is copied, prepared (key colour,
// composition, opacity) and drawn scaled into the target rectangle.
template <typename Prepare>
bool DrawSourcePart(DC::Impl& impl, QRect target, const DC* source, QRect from, Prepare&& prepare)
{
    if (source == nullptr || target.width() <= 0 || target.height() <= 0 || from.width() <= 0 || from.height() <= 0)
        return false;
    QImage part = SourcePart(source, from.x(), from.y(), from.width(), from.height());
    QPainter* p = impl.Begin();
    if (p == nullptr || part.isNull())
        return false;
    prepare(p, part);
    p->drawImage(target, part);
    p->setOpacity(1.0);
    return true;
}

} // namespace

bool DC::StretchBlt(int x, int y, int width, int height, const DC* source, int sourceX, int sourceY, int sourceWidth,
                    int sourceHeight, DWORD rop)
{
    bool known = false;
    QPainter::CompositionMode mode = ModeForRop(rop, &known);
    if (!known)
        return PatBlt(x, y, width, height, rop);
    return DrawSourcePart(*m_impl, QRect(x, y, width, height), source,
                          QRect(sourceX, sourceY, sourceWidth, sourceHeight),
                          [mode](QPainter* p, QImage&) { p->setCompositionMode(mode); });
}

bool DC::TransparentBlt(int x, int y, int width, int height, const DC* source, int sourceX, int sourceY,
                        int sourceWidth, int sourceHeight, COLORREF keyColour)
{
    const std::uint32_t key = ToQColor(keyColour).rgb() & 0xFFFFFFu;
    return DrawSourcePart(*m_impl, QRect(x, y, width, height), source,
                          QRect(sourceX, sourceY, sourceWidth, sourceHeight), [key](QPainter*, QImage& part) {
                              for (int row = 0; row < part.height(); ++row) {
                                  auto* pixels = reinterpret_cast<std::uint32_t*>(part.scanLine(row));
                                  for (int col = 0; col < part.width(); ++col)
                                      if ((qUnpremultiply(pixels[col]) & 0xFFFFFFu) == key)
                                          pixels[col] = 0;
                              }
                          });
}

bool DC::AlphaBlend(int x, int y, int width, int height, const DC* source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, BYTE constantAlpha)
{
    return DrawSourcePart(*m_impl, QRect(x, y, width, height), source,
                          QRect(sourceX, sourceY, sourceWidth, sourceHeight),
                          [constantAlpha](QPainter* p, QImage&) { p->setOpacity(constantAlpha / 255.0); });
}

int DC::GetDeviceCaps(int index) const
{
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

} // namespace plat
