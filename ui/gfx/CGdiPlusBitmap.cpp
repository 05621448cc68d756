/*
 * Holds at most one image, either loaded from resources and owned, or wrapped and borrowed.
 * m_ownsBitmap decides whether Empty deletes it. Loading empties the object first, so a failed
 * load leaves no image. Draw scales the whole image into the target rectangle.
 */
#include "ui/gfx/CGdiPlusBitmap.h"

#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/Graphics.h"

#include <memory>
#include <vector>

CGdiPlusBitmap::CGdiPlusBitmap() = default;

CGdiPlusBitmap::CGdiPlusBitmap(plat::Bitmap* bitmap) : m_bitmap(bitmap), m_ownsBitmap(false) {}

CGdiPlusBitmap::~CGdiPlusBitmap()
{
    Empty();
}

void CGdiPlusBitmap::Empty()
{
    // A borrowed image is only forgotten, never deleted.
    if (m_ownsBitmap)
        delete m_bitmap;
    m_bitmap = nullptr;
}

bool CGdiPlusBitmap::LoadFromResource(UINT id, const wchar_t* type)
{
    Empty();
    auto image = std::make_unique<plat::Bitmap>();
    bool loaded = false;
    // A null type also takes the bitmap path. Any other type is read as raw bytes and decoded from
    // memory.
    if (type == nullptr || std::wstring(type) == plat::RT_BITMAP) {
        loaded = image->LoadFromResource(id);
    } else {
        std::vector<unsigned char> data;
        loaded = plat::LoadResourceData(id, type, data) && image->LoadFromMemory(data.data(), data.size());
    }
    // On failure the unique_ptr frees the unused image.
    if (!loaded)
        return false;
    // Whatever was wrapped before, a loaded image belongs to this object, so
    // that emptying it cannot leak the image.
    m_bitmap = image.release();
    m_ownsBitmap = true;
    return true;
}

bool CGdiPlusBitmap::Draw(plat::DC& dc, int x, int y, int width, int height, float opacity) const
{
    if (m_bitmap == nullptr || m_bitmap->IsEmpty())
        return false;
    plat::Graphics graphics(dc);
    graphics.SetCompositingQuality(plat::CompositingQuality::HighSpeed);
    graphics.SetPixelOffsetMode(plat::PixelOffsetMode::HighSpeed);
    graphics.SetSmoothingMode(plat::SmoothingMode::HighSpeed);
    // Every setting favours speed except interpolation, which governs how a scaled image looks.
    graphics.SetInterpolationMode(plat::InterpolationMode::HighQuality);
    const float w = float(width == -1 ? m_bitmap->Width() : width);
    const float h = float(height == -1 ? m_bitmap->Height() : height);
    // The source is the whole image, so any width or height other than the image's own stretches
    // it.
    graphics.DrawImage(*m_bitmap, plat::RectF{float(x), float(y), w, h},
                       plat::RectF{0, 0, float(m_bitmap->Width()), float(m_bitmap->Height())}, opacity);
    return true;
}

int CGdiPlusBitmap::GetWidth() const { return m_bitmap != nullptr ? m_bitmap->Width() : 0; }
int CGdiPlusBitmap::GetHeight() const { return m_bitmap != nullptr ? m_bitmap->Height() : 0; }
