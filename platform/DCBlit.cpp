// Blits of the drawing context: raster operations, stretching, key-colour
// transparency and constant alpha.

#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/qt/BitmapImpl.h"
#include "platform/qt/Convert.h"
#include "platform/qt/DCImpl.h"

#include <cstdint>

namespace plat {

namespace {

// The source part in device pixels. A blit within one bitmap reads a copy,
// so that it sees the pixels as they were before it. From another bitmap
// the part is read in place: copying a window-sized back buffer at every
// paint costs far more than the blit itself. Whoever changes the part's
// pixels (key colour) gets a copy of its own, as QImage detaches.
QImage SourcePart(const DC* source, const DC::Impl& target, int x, int y, int width, int height)
{
    DC::Impl* impl = source->GetImpl();
    Bitmap* bitmap = impl->state.bitmap;
    if (bitmap == nullptr || bitmap->IsEmpty())
        return {};
    const QImage& image = bitmap->GetImpl()->image;
    const double ratio = image.devicePixelRatio();
    QRect part(int((x + impl->state.origin.x) * ratio), int((y + impl->state.origin.y) * ratio), int(width * ratio),
               int(height * ratio));
    QImage copy;
    if (bitmap != target.state.bitmap && image.rect().contains(part))
        copy = QImage(image.constScanLine(part.top()) + part.left() * (image.depth() / 8), part.width(),
                      part.height(), image.bytesPerLine(), image.format());
    else
        copy = image.copy(part);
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
    QImage part = SourcePart(source, impl, from.x(), from.y(), from.width(), from.height());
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

} // namespace plat

namespace plat {

int DC::StretchDIBits(int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                      int sourceHeight, const void* bits, const BITMAPINFOHEADER* header, UINT usage, DWORD rop)
{
    if (bits == nullptr || header == nullptr || usage != DIB_RGB_COLORS || header->biBitCount != 32 ||
        header->biCompression != BI_RGB || header->biWidth <= 0 || header->biHeight == 0 ||
        header->biHeight == INT32_MIN)
        return 0;
    bool known = false;
    const QPainter::CompositionMode mode = ModeForRop(rop, &known);
    const int rows = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    const QRect from = QRect(sourceX, sourceY, sourceWidth, sourceHeight) & QRect(0, 0, header->biWidth, rows);
    if (!known || width <= 0 || height <= 0 || from.isEmpty())
        return 0;
    // The caller's pixels are only read; a bottom-up bitmap is turned over.
    const QImage pixels(static_cast<const uchar*>(bits), header->biWidth, rows, header->biWidth * 4,
                        QImage::Format_RGB32);
    QImage part = pixels.copy(header->biHeight < 0 ? from : QRect(from.x(), rows - from.bottom() - 1, from.width(),
                                                                  from.height()));
    if (header->biHeight > 0)
        part = part.mirrored(false, true);
    QPainter* p = m_impl->Begin();
    if (p == nullptr)
        return 0;
    p->setCompositionMode(mode);
    p->setRenderHint(QPainter::SmoothPixmapTransform, m_impl->state.stretchMode == HALFTONE);
    p->drawImage(QRect(x, y, width, height), part);
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    return from.height();
}

} // namespace plat
