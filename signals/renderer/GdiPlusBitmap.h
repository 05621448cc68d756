#pragma once
// A 32-bit ARGB bitmap that starts fully transparent, with its own
// anti-aliased renderer. Its first stamp freezes a cached copy: drawing into
// the bitmap afterwards does not change what later stamps show.

#include "platform/Bitmap.h"
#include "signals/renderer/Bitmap.h"

#include <memory>

namespace plotting::renderer {

class GdiPlusRenderer;

class GdiPlusBitmap final : public Bitmap {
public:
    GdiPlusBitmap(int width, int height);
    ~GdiPlusBitmap() override;

    int GetWidth() const override { return m_image.Width(); }
    int GetHeight() const override { return m_image.Height(); }
    COLORREF GetPixel(int x, int y) const override;
    Renderer* GetRenderer() override;
    void SaveAsPng(const std::filesystem::path& path) const override;

    // The copy that stamps draw; made on the first call.
    const plat::Bitmap& GetCachedCopy();

private:
    plat::Bitmap m_image;
    std::unique_ptr<plat::Bitmap> m_cached;
    std::unique_ptr<GdiPlusRenderer> m_renderer;
};

} // namespace plotting::renderer
