/*
 * Keeps a QImage in one premultiplied ARGB format behind a bitmap interface. A painter on the
 * image stays in Impl between draws, and the methods that replace, copy or rescale the pixels end
 * it first. Every load goes through Adopt, so a failed load leaves the bitmap empty.
 */
#include "platform/Bitmap.h"

#include "platform/qt/BitmapImpl.h"
#include "platform/Resources.h"
#include "platform/qt/Convert.h"
#include "platform/qt/ResourceFiles.h"

#include <QImageReader>

namespace plat {

// Creates the painter on first use; fresh tells the caller that the painter is new or now serves
// another user, so the caller must set its state again.
QPainter* Bitmap::Impl::Painter(const void* user, bool* fresh)
{
    *fresh = false;
    if (image.isNull())
        return nullptr;
    if (!painter) {
        painter = std::make_unique<QPainter>(&image);
        *fresh = true;
    }
    if (lastUser != user) {
        lastUser = user;
        *fresh = true;
    }
    return painter.get();
}

// Ending the painter and forgetting the user makes the next Painter call report fresh.
void Bitmap::Impl::EndPainter()
{
    if (painter) {
        painter->end();
        painter.reset();
    }
    lastUser = nullptr;
}

namespace {

QImage::Format FormatFor(bool /*alpha*/)
{
    // One format for both kinds keeps blits format-preserving; opaque bitmaps
    // simply keep alpha at 0xFF.
    return QImage::Format_ARGB32_Premultiplied;
}

} // namespace

Bitmap::Bitmap() : m_impl(std::make_unique<Impl>()) {}

Bitmap::Bitmap(int width, int height, bool alpha) : Bitmap()
{
    Create(width, height, alpha);
}

Bitmap::~Bitmap()
{
    if (m_impl)
        m_impl->EndPainter();
}

Bitmap::Bitmap(const Bitmap& other) : Bitmap()
{
    *this = other;
}

Bitmap& Bitmap::operator=(const Bitmap& other)
{
    if (this != &other) {
        // A copy must not share pixels that a live painter still writes.
        other.m_impl->EndPainter();
        m_impl->EndPainter();
        // copy() gives this bitmap its own pixels, apart from the source's.
        m_impl->image = other.m_impl->image.copy();
    }
    return *this;
}

Bitmap::Bitmap(Bitmap&& other) noexcept : m_impl(std::move(other.m_impl))
{
    // The moved-from bitmap gets an empty Impl, so its members stay callable.
    other.m_impl = std::make_unique<Impl>();
}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept
{
    if (this != &other) {
        m_impl->EndPainter();
        // After the swap the source holds the old image and frees it when it is destroyed.
        std::swap(m_impl, other.m_impl);
    }
    return *this;
}

bool Bitmap::Create(int width, int height, bool alpha)
{
    m_impl->EndPainter();
    QImage& current = m_impl->image;
    // On reuse the ratio goes back to 1 and the pixels are cleared, so the result matches a newly
    // made bitmap.
    if (current.width() == width && current.height() == height && current.format() == FormatFor(alpha) &&
        width > 0 && height > 0) {
        // The same size again reuses the pixels: fresh memory of a
        // window-sized bitmap costs a page fault per page at first touch.
        current.setDevicePixelRatio(1.0);
        current.fill(alpha ? 0x00000000u : 0xFF000000u);
        return true;
    }
    // The old image is dropped first, so old and new pixels are never held at the same time; a
    // size that is not positive leaves the bitmap empty.
    current = QImage();
    if (width <= 0 || height <= 0)
        return false;
    QImage image(width, height, FormatFor(alpha));
    // A failed allocation gives a null QImage, and the bitmap then stays empty.
    if (image.isNull())
        return false;
    image.fill(alpha ? 0x00000000u : 0xFF000000u);
    m_impl->image = std::move(image);
    return true;
}

void Bitmap::Empty()
{
    m_impl->EndPainter();
    m_impl->image = QImage();
}

bool Bitmap::IsEmpty() const { return m_impl->image.isNull(); }

// True as soon as one pixel's alpha byte is not 0xFF; an empty bitmap gives false and a new alpha
// bitmap gives true.
bool Bitmap::HasAlpha() const
{
    const QImage& image = m_impl->image;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] >> 24) != 0xFF)
                return true;
    }
    return false;
}

int Bitmap::Width() const { return m_impl->image.width(); }
int Bitmap::Height() const { return m_impl->image.height(); }

double Bitmap::GetDevicePixelRatio() const
{
    return m_impl->image.isNull() ? 1.0 : m_impl->image.devicePixelRatio();
}

void Bitmap::SetDevicePixelRatio(double ratio)
{
    m_impl->EndPainter();
    m_impl->image.setDevicePixelRatio(ratio);
}

std::uint32_t* Bitmap::Bits()
{
    return m_impl->image.isNull() ? nullptr : reinterpret_cast<std::uint32_t*>(m_impl->image.bits());
}

const std::uint32_t* Bitmap::Bits() const
{
    return m_impl->image.isNull() ? nullptr : reinterpret_cast<const std::uint32_t*>(m_impl->image.constBits());
}

int Bitmap::Stride() const { return static_cast<int>(m_impl->image.bytesPerLine()); }

std::uint32_t Bitmap::GetArgb(int x, int y) const
{
    const QImage& image = m_impl->image;
    // Coordinates outside the image answer 0 instead of reading past a row.
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return 0;
    return reinterpret_cast<const std::uint32_t*>(image.constScanLine(y))[x];
}

COLORREF Bitmap::GetPixel(int x, int y) const
{
    const QImage& image = m_impl->image;
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return 0xFFFFFFFF;
    // The stored word is premultiplied, so it is unpremultiplied before it becomes a COLORREF.
    return ArgbToColorRef(qUnpremultiply(GetArgb(x, y)));
}

void Bitmap::SetPixel(int x, int y, COLORREF colour)
{
    QImage& image = m_impl->image;
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return;
    reinterpret_cast<std::uint32_t*>(image.scanLine(y))[x] = ToQColor(colour).rgba();
}

void Bitmap::Fill(COLORREF colour)
{
    if (!m_impl->image.isNull())
        m_impl->image.fill(ToQColor(colour));
}

bool Bitmap::SaveAsPng(const std::filesystem::path& path) const
{
    // An empty bitmap writes no file and answers false.
    return !m_impl->image.isNull() && m_impl->image.save(QString::fromStdString(path.string()), "PNG");
}

namespace {

// A failed load empties the bitmap; a good one is converted to the single premultiplied format
// that the pixel accessors read.
bool Adopt(Bitmap::Impl& impl, QImage loaded)
{
    impl.EndPainter();
    if (loaded.isNull()) {
        impl.image = QImage();
        return false;
    }
    impl.image = loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return !impl.image.isNull();
}

} // namespace

bool Bitmap::LoadFromFile(const std::filesystem::path& path)
{
    return Adopt(*m_impl, QImage(QString::fromStdString(path.string())));
}

bool Bitmap::LoadFromMemory(const void* data, std::size_t size)
{
    QImage image;
    // Null, empty or over-INT_MAX input is not handed to Qt, whose loader takes an int size; the
    // image then stays null and Adopt answers false.
    if (data != nullptr && size > 0 && size <= static_cast<std::size_t>(INT_MAX))
        image.loadFromData(static_cast<const uchar*>(data), static_cast<int>(size));
    return Adopt(*m_impl, std::move(image));
}

bool Bitmap::LoadFromResource(UINT id)
{
    // An id with no resource file gives an empty path and so an empty bitmap.
    const QString path = FindResourceFile(id, RT_BITMAP);
    return Adopt(*m_impl, path.isEmpty() ? QImage() : QImage(path));
}

} // namespace plat
