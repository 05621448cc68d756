/*
 * Colour arithmetic on COLORREF values: channel halving and blends, two weighted brightness
 * measures, and integer RGB↔HLS conversion on a 0..240 scale. The luminance adjusters build on
 * that conversion, and the Darken, Lighten and Match procedures step through ColorAdjustLuma. The
 * frame colours mix system colours with the optional DWM accent read from the bound entry points.
 */
#include "ui/gfx/GraphExColors.h"

#include "core/ColorOrder.h"
#include "ui/gfx/GraphExBindings.h"
#include "platform/SystemColors.h"

#include <algorithm>

namespace {

constexpr int HLSMAX = 240;
constexpr int RGBMAX = 255;
constexpr int UNDEFINED_HUE = HLSMAX * 2 / 3;

// Each channel is halved with truncation, so the sum of two halved values is at most 0xFE per
// channel and never carries into the next.
COLORREF Halved(COLORREF c) { return (c >> 1) & 0x7F7F7F; }

// This is a piecewise ramp over one hue turn: it rises from n1 to n2 over 0..40, stays at n2 until
// 120, falls back by 160, and is n1 after that. Adding HLSMAX/12 rounds the division by 40.
int HueToRgb(int n1, int n2, int hue)
{
    if (hue < 0)
        hue += HLSMAX;
    if (hue > HLSMAX)
        hue -= HLSMAX;
    if (hue < HLSMAX / 6)
        return n1 + (((n2 - n1) * hue + HLSMAX / 12) / (HLSMAX / 6));
    if (hue < HLSMAX / 2)
        return n2;
    if (hue < HLSMAX * 2 / 3)
        return n1 + (((n2 - n1) * (HLSMAX * 2 / 3 - hue) + HLSMAX / 12) / (HLSMAX / 6));
    return n1;
}

BYTE ToByte(int v) { return static_cast<BYTE>(std::clamp(v, 0, RGBMAX)); }

} // namespace

int ColorLuma(COLORREF c)
{
    return static_cast<int>(0.59 * GetGValue(c) + 0.3 * GetRValue(c) + 0.11 * GetBValue(c));
}

int ColorBrightness(COLORREF c)
{
    return static_cast<int>(0.587f * GetGValue(c) + 0.299f * GetRValue(c) + 0.114f * GetBValue(c));
}

COLORREF ContrastColor(COLORREF background)
{
    return ColorBrightness(background) < 150 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

// Truncation keeps the result just under the midpoint, so a channel of 255 blended with 255 gives
// 254 (127 + 127). A count of 0 or less returns a unchanged.
COLORREF BlendColor(COLORREF a, COLORREF b, int count)
{
    for (int i = 0; i < count; ++i)
        a = Halved(a) + Halved(b);
    return a;
}

void ColorRGBToHLS(COLORREF colour, WORD* hue, WORD* luminance, WORD* saturation)
{
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    const int cMax = std::max({r, g, b}), cMin = std::min({r, g, b});
    const int l = ((cMax + cMin) * HLSMAX + RGBMAX) / (2 * RGBMAX);
    int h = UNDEFINED_HUE, s = 0;
    if (cMax != cMin) {
        const int sum = cMax + cMin, delta = cMax - cMin;
        s = l <= HLSMAX / 2 ? (delta * HLSMAX + sum / 2) / sum
                            : (delta * HLSMAX + (2 * RGBMAX - sum) / 2) / (2 * RGBMAX - sum);
        // Each term is the channel's distance from the maximum, scaled to a sixth of the circle
        // (40) and rounded. Pure red (255,0,0) gives gd = bd = 40, so h = 0. Pure blue gives 160 +
        // 40 − 40 = 160.
        const int rd = ((cMax - r) * (HLSMAX / 6) + delta / 2) / delta;
        const int gd = ((cMax - g) * (HLSMAX / 6) + delta / 2) / delta;
        const int bd = ((cMax - b) * (HLSMAX / 6) + delta / 2) / delta;
        if (r == cMax)
            h = bd - gd;
        else if (g == cMax)
            h = HLSMAX / 3 + rd - bd;
        else
            h = 2 * HLSMAX / 3 + gd - rd;
        if (h < 0)
            h += HLSMAX;
        if (h > HLSMAX)
            h -= HLSMAX;
    }
    if (hue != nullptr)
        *hue = static_cast<WORD>(h);
    if (luminance != nullptr)
        *luminance = static_cast<WORD>(l);
    if (saturation != nullptr)
        *saturation = static_cast<WORD>(s);
}

COLORREF ColorHLSToRGB(WORD hue, WORD luminance, WORD saturation)
{
    const int h = hue, l = luminance, s = saturation;
    if (s == 0) {
        const BYTE grey = ToByte(l * RGBMAX / HLSMAX);
        return RGB(grey, grey, grey);
    }
    // Traced for (0, 120, 240): magic2 = (120 × 480 + 120) / 240 = 240 and magic1 = 0. Red reads
    // hue 80 → 240 → 255, green reads hue 0 → 0, and blue reads −80 → 160 → 0, giving pure red
    // back.
    const int magic2 = l <= HLSMAX / 2 ? (l * (HLSMAX + s) + HLSMAX / 2) / HLSMAX : l + s - (l * s + HLSMAX / 2) / HLSMAX;
    const int magic1 = 2 * l - magic2;
    const int r = (HueToRgb(magic1, magic2, h + HLSMAX / 3) * RGBMAX + HLSMAX / 2) / HLSMAX;
    const int g = (HueToRgb(magic1, magic2, h) * RGBMAX + HLSMAX / 2) / HLSMAX;
    const int b = (HueToRgb(magic1, magic2, h - HLSMAX / 3) * RGBMAX + HLSMAX / 2) / HLSMAX;
    return RGB(ToByte(r), ToByte(g), ToByte(b));
}

COLORREF AdjustColorHLS(COLORREF colour, double luminanceFactor, double saturationFactor)
{
    WORD h = 0, l = 0, s = 0;
    ColorRGBToHLS(colour, &h, &l, &s);
    // Luminance is capped at 240 for factors above 1. Saturation stays at least 1 because 0 would
    // take ColorHLSToRGB's grey branch, which ignores the hue.
    const int luminance = std::min(HLSMAX, static_cast<int>(l * luminanceFactor));
    int saturation = std::min(HLSMAX, static_cast<int>(s * saturationFactor));
    if (saturation == 0)
        saturation = 1;
    return ColorHLSToRGB(h, static_cast<WORD>(std::max(0, luminance)), static_cast<WORD>(std::max(1, saturation)));
}

COLORREF ColorAdjustLuma(COLORREF colour, int n, bool scaled)
{
    if (n == 0)
        return colour;
    WORD h = 0, l = 0, s = 0;
    ColorRGBToHLS(colour, &h, &l, &s);
    int luminance = l;
    // With l = 200 and n = 100, the unscaled form adds 24 and the scaled form adds (240 − 200) ×
    // 100 / 1000 = 4. With n = −100, the scaled form gives 200 × 900 / 1000 = 180. Saturation
    // passes through, so greys stay grey.
    if (!scaled)
        luminance += n * HLSMAX / 1000;
    else if (n < 0)
        luminance = luminance * (1000 + n) / 1000;
    else
        luminance += (HLSMAX - luminance) * n / 1000;
    return ColorHLSToRGB(h, static_cast<WORD>(std::clamp(luminance, 0, HLSMAX)), s);
}

COLORREF DarkenToLuma(COLORREF colour, int targetLuma)
{
    while (ColorLuma(colour) > targetLuma) {
        // Each step scales luminance by 0.9. A colour that rounding leaves unchanged ends the
        // loop.
        const COLORREF next = ColorAdjustLuma(colour, -100, true);
        if (next == colour)
            break;
        colour = next;
    }
    return colour;
}

COLORREF LightenToLuma(COLORREF colour, int targetLuma)
{
    while (ColorLuma(colour) < targetLuma) {
        const COLORREF next = ColorAdjustLuma(colour, 100, true);
        if (next == colour)
            break;
        colour = next;
    }
    return colour;
}

COLORREF MatchColorLuma(COLORREF colour, COLORREF reference)
{
    const int target = ColorLuma(reference);
    // Lightening first and then darkening leaves the luma at or below the target, unless a step
    // stops changing the colour.
    return DarkenToLuma(LightenToLuma(colour, target), target);
}

COLORREF GetFrameAccentColor()
{
    if (auto getColour = GraphExBindings().DwmGetColorizationColor) {
        DWORD value = 0;
        bool opaque = false;
        if (getColour(&value, &opaque) >= 0)
            return RgbToColorRef(value);
    }
    return plat::GetSysColor(COLOR_BTNFACE);
}

COLORREF GetBarBackgroundColor()
{
    return plat::IsWindows8OrGreater() ? plat::GetSysColor(COLOR_BTNFACE) : RGB(211, 218, 237);
}

COLORREF GetBarFrameColor()
{
    if (!plat::IsWindows8OrGreater())
        return RGB(211, 218, 237);
    const COLORREF face = plat::GetSysColor(COLOR_BTNFACE);
    const COLORREF accent = GetFrameAccentColor();
    // The result is three quarters face and one quarter accent, each part truncated: face 240 and
    // accent 0 give 120 + (120 + 0) / 2 = 180.
    return Halved(face) + Halved(Halved(face) + Halved(accent));
}

COLORREF GetBorderShadowColor()
{
    return Halved(plat::GetSysColor(COLOR_3DDKSHADOW)) + Halved(plat::GetSysColor(COLOR_BTNSHADOW));
}
