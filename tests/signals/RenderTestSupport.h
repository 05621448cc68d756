#pragma once
// Bitmaps to draw on in renderer tests, and pixel helpers.

#include "platform/Bitmap.h"
#include "platform/DC.h"

#include <filesystem>
#include <string>
#include "TestPaths.h"

namespace testing_render {

constexpr COLORREF kWhite = 0xFFFFFF;

// A device context that reports itself as a printer.
class PrinterDC : public plat::DC {
public:
    explicit PrinterDC(plat::Bitmap& target) : plat::DC(target) { SetPrinting(true); }
};

inline plat::Bitmap WhiteBitmap(int width, int height)
{
    plat::Bitmap bitmap(width, height);
    bitmap.Fill(kWhite);
    return bitmap;
}

// Pixels of a rectangle that differ from the colour.
inline int CountOtherThan(const plat::Bitmap& bitmap, COLORREF colour, int left, int top, int right, int bottom)
{
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            n += bitmap.GetPixel(x, y) != colour;
    return n;
}

// A copy with each pixel as a square of `zoom` pixels, for a person to look at.
inline plat::Bitmap Zoomed(const plat::Bitmap& source, int zoom)
{
    plat::Bitmap big(source.Width() * zoom, source.Height() * zoom);
    for (int y = 0; y < big.Height(); ++y)
        for (int x = 0; x < big.Width(); ++x)
            big.SetPixel(x, y, source.GetPixel(x / zoom, y / zoom));
    return big;
}

inline std::filesystem::path OutputPath(const std::string& name)
{
    return kvtest::PicturePath(name);
}

} // namespace testing_render
