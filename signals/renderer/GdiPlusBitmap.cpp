/*
 * ARGB bitmap for the anti-aliased back end. The renderer is built in the constructor and draws on
 * m_image. Stamps draw the copy that GetCachedCopy takes once.
 */
#include "signals/renderer/GdiPlusBitmap.h"

#include "signals/renderer/GdiPlusRenderer.h"

namespace plotting::renderer {

GdiPlusBitmap::GdiPlusBitmap(int width, int height) : m_image(width, height, true)
{
    m_renderer = std::make_unique<GdiPlusRenderer>(&m_image);
    // Fully transparent start, so undrawn pixels take no part in a stamp.
    m_renderer->GetGraphics().Clear(plat::Color{0, 0, 0, 0});
}

GdiPlusBitmap::~GdiPlusBitmap()
{
    // Renderer first: it draws on the image.
    m_renderer.reset();
    // The cached copy is separate from the image, so its order does not matter.
    m_cached.reset();
}

COLORREF GdiPlusBitmap::GetPixel(int x, int y) const
{
    // Transparent pixels and pixels outside read as black.
    if ((m_image.GetArgb(x, y) >> 24) == 0)
        return 0;
    return m_image.GetPixel(x, y);
}

Renderer* GdiPlusBitmap::GetRenderer()
{
    return m_renderer.get();
}

void GdiPlusBitmap::SaveAsPng(const std::filesystem::path& path) const
{
    m_image.SaveAsPng(path);
}

const plat::Bitmap& GdiPlusBitmap::GetCachedCopy()
{
    // Copied once; later drawing into m_image never reaches this copy.
    if (!m_cached)
        m_cached = std::make_unique<plat::Bitmap>(m_image);
    return *m_cached;
}

} // namespace plotting::renderer
