#pragma once
// One image loaded from the program's resources (bitmaps, PNG and other
// image types) and drawn into a context at a size and an overall opacity.

#include "core/WinTypes.h"
#include "platform/Resources.h"

namespace plat {
class Bitmap;
class DC;
} // namespace plat

class CGdiPlusBitmap {
public:
    CGdiPlusBitmap();
    // Wraps an image made elsewhere without taking it over.
    explicit CGdiPlusBitmap(plat::Bitmap* bitmap);
    virtual ~CGdiPlusBitmap();
    CGdiPlusBitmap(const CGdiPlusBitmap&) = delete;
    CGdiPlusBitmap& operator=(const CGdiPlusBitmap&) = delete;

    // RT_BITMAP or any other resource type (for example L"PNG"); true when
    // the image loaded. The object owns what it loads.
    bool LoadFromResource(UINT id, const wchar_t* type = plat::RT_BITMAP);
    // Width or height -1: the image's own. False without an image.
    bool Draw(plat::DC& dc, int x, int y, int width = -1, int height = -1, float opacity = 1.0f) const;
    void Empty();

    plat::Bitmap* GetBitmap() const { return m_bitmap; }
    int GetWidth() const;
    int GetHeight() const;

private:
    plat::Bitmap* m_bitmap = nullptr;
    bool m_ownsBitmap = true;
};
