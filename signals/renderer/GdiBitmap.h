#pragma once
// An opaque memory bitmap filled with a key colour, which stays transparent
// when the bitmap is stamped.

#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "signals/renderer/Bitmap.h"

#include <memory>

namespace plotting::renderer {

class GdiRenderer;

class GdiBitmap final : public Bitmap {
public:
    GdiBitmap(int width, int height, COLORREF keyColour);
    ~GdiBitmap() override;

    int GetWidth() const override { return m_image.Width(); }
    int GetHeight() const override { return m_image.Height(); }
    COLORREF GetPixel(int x, int y) const override;
    Renderer* GetRenderer() override;
    void SaveAsPng(const std::filesystem::path& path) const override;

    const plat::DC& GetDC() const { return *m_dc; }
    COLORREF GetKeyColour() const { return m_keyColour; }

private:
    plat::Bitmap m_image;
    std::unique_ptr<plat::DC> m_dc;
    std::unique_ptr<GdiRenderer> m_renderer;
    COLORREF m_keyColour;
};

} // namespace plotting::renderer
