#pragma once
// Equal-sized images cut from a strip, with one colour (magenta by default)
// as transparent; drawn normally, disabled or as a silhouette.

#include "core/WinTypes.h"
#include "platform/Bitmap.h"

#include <vector>

namespace plat {
class DC;
}

class CImageList {
public:
    static constexpr COLORREF kMagenta = 0xFF00FF;

    CImageList() = default;
    CImageList(int cx, int cy) : m_size{cx, cy} {}

    void Create(int cx, int cy);
    // Cuts the strip into images of the list's size, left to right; pixels
    // of the mask colour become transparent. Answers the first new index.
    int Add(const plat::Bitmap& strip, COLORREF mask = kMagenta);
    int GetImageCount() const { return int(m_images.size()); }
    SIZE GetIconSize() const { return m_size; }
    const plat::Bitmap* GetImage(int index) const;
    // DSS_NORMAL, DSS_DISABLED or DSS_MONO (silhouette in COLOR_BTNSHADOW).
    bool Draw(plat::DC& dc, int index, POINT at, UINT state = 0) const;
    // A copy whose images are greyed as disabled tool-bar buttons are.
    CImageList MakeDisabledCopy() const;

private:
    SIZE m_size{16, 16};
    std::vector<plat::Bitmap> m_images;
};
