#pragma once
// Value types of the anti-aliased drawing API: float geometry, ARGB colours
// and the mode enumerations.

#include "core/WinTypes.h"

#include <cstdint>

namespace plat {

struct PointF {
    float X = 0.0f;
    float Y = 0.0f;
};

struct RectF {
    float X = 0.0f;
    float Y = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;
    float GetRight() const { return X + Width; }
    float GetBottom() const { return Y + Height; }
};

// Opaque unless told otherwise; the program's COLORREFs enter here.
struct Color {
    BYTE A = 255;
    BYTE R = 0;
    BYTE G = 0;
    BYTE B = 0;

    static constexpr Color FromCOLORREF(COLORREF c, BYTE alpha = 255)
    {
        return {alpha, GetRValue(c), GetGValue(c), GetBValue(c)};
    }
    constexpr COLORREF ToCOLORREF() const { return RGB(R, G, B); }
    constexpr std::uint32_t GetValue() const
    {
        return (std::uint32_t(A) << 24) | (std::uint32_t(R) << 16) | (std::uint32_t(G) << 8) | B;
    }
    friend bool operator==(const Color&, const Color&) = default;
};

enum class SmoothingMode { Default, HighSpeed, HighQuality, None, AntiAlias };
// None/HighSpeed/Default: pixel centres lie on integer coordinates.
// Half/HighQuality: pixel (x, y) covers the square from x to x + 1.
enum class PixelOffsetMode { Default, HighSpeed, HighQuality, None, Half };
enum class CompositingQuality { Default, HighSpeed, HighQuality, GammaCorrected, AssumeLinear };
enum class CompositingMode { SourceOver, SourceCopy };
enum class InterpolationMode { Default, LowQuality, HighQuality, Bilinear, Bicubic, NearestNeighbor };
enum class DashStyle { Solid, Dash, Dot, DashDot, DashDotDot, Custom };
enum class LineCap { Flat, Square, Round, Triangle, ArrowAnchor };
enum class LineJoin { Miter, Bevel, Round };
enum class WrapMode { Tile, TileFlipX, TileFlipY, TileFlipXY, Clamp };
enum class FillMode { Alternate, Winding };

} // namespace plat
