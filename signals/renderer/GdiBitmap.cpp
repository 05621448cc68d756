/*
 * GDI back-end bitmap: a memory image with a device context selected into it. The image is
 * pre-filled with the key colour, and a renderer is created lazily on that context.
 */
#include "signals/renderer/GdiBitmap.h"

#include "signals/renderer/GdiRenderer.h"

namespace plotting::renderer {

GdiBitmap::GdiBitmap(int width, int height, COLORREF keyColour)
    : m_image(width, height), m_dc(std::make_unique<plat::DC>(m_image)), m_keyColour(keyColour)
{
    // Every pixel starts as the key colour, so anything left undrawn stays transparent when
    // stamped.
    m_dc->FillSolidRect(0, 0, width, height, keyColour);
}

GdiBitmap::~GdiBitmap()
{
    // The renderer holds the context's address, so it goes first, and then the context that uses
    // the image.
    m_renderer.reset();
    m_dc.reset();
}

COLORREF GdiBitmap::GetPixel(int x, int y) const
{
    // Drops the top byte, so only the RGB colour is returned.
    return m_dc->GetPixel(x, y) & 0xFFFFFF;
}

Renderer* GdiBitmap::GetRenderer()
{
    if (!m_renderer)
        m_renderer = std::make_unique<GdiRenderer>(m_dc.get());
    return m_renderer.get();
}

void GdiBitmap::SaveAsPng(const std::filesystem::path& path) const
{
    m_image.SaveAsPng(path);
}

} // namespace plotting::renderer
