#pragma once

#include "core/WinTypes.h"

#include <filesystem>

namespace plotting::renderer {

class Renderer;

// An off-screen picture of one back end with its own renderer.
class Bitmap {
public:
    virtual ~Bitmap() = default;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // The colour without alpha; black when the pixel cannot be read.
    virtual COLORREF GetPixel(int x, int y) const = 0;
    // The renderer that draws into this bitmap; owned by the bitmap.
    virtual Renderer* GetRenderer() = 0;
    // Failures are not reported.
    virtual void SaveAsPng(const std::filesystem::path& path) const = 0;
};

} // namespace plotting::renderer
