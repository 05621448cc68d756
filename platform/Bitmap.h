#pragma once
// A 32-bit pixel buffer that every drawing context draws on: back buffers,
// memory bitmaps, images loaded from resources. Pixels are 0xAARRGGBB words
// (alpha premultiplied), rows top-down; an opaque bitmap keeps alpha 0xFF.

#include "core/WinTypes.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace plat {

class Bitmap {
public:
    Bitmap();
    // Opaque bitmaps start black, alpha bitmaps start fully transparent.
    Bitmap(int width, int height, bool alpha = false);
    ~Bitmap();
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;

    // Replaces the content; false (and empty) when the size is not positive
    // or memory is short.
    bool Create(int width, int height, bool alpha = false);
    void Empty();
    bool IsEmpty() const;
    bool HasAlpha() const;

    // Size in device pixels.
    int Width() const;
    int Height() const;
    SIZE GetSize() const { return {Width(), Height()}; }

    // Logical-to-device scale for HiDPI back buffers (1.0 by default). Drawing
    // contexts take logical coordinates and draw at this scale.
    double GetDevicePixelRatio() const;
    void SetDevicePixelRatio(double ratio);

    // Direct pixel access: rows of Width() words, packed (Stride() is
    // Width() × 4 bytes).
    std::uint32_t* Bits();
    const std::uint32_t* Bits() const;
    int Stride() const;

    // Device-pixel access; outside the bitmap GetPixel answers 0xFFFFFFFF.
    COLORREF GetPixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF colour);
    // Raw 0xAARRGGBB word (premultiplied).
    std::uint32_t GetArgb(int x, int y) const;
    void Fill(COLORREF colour);

    bool SaveAsPng(const std::filesystem::path& path) const;
    bool LoadFromFile(const std::filesystem::path& path);
    // Any image format Qt reads (PNG, BMP, ...); false on damaged data.
    bool LoadFromMemory(const void* data, std::size_t size);
    // Image compiled into the program's resources under bitmaps/<id>.*.
    bool LoadFromResource(UINT id);

    struct Impl;
    Impl* GetImpl() const { return m_impl.get(); }

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace plat
