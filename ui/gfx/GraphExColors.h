#pragma once
// Colour arithmetic of the drawing layer. Colours are COLORREF (0x00BBGGRR);
// "halved" means each 8-bit channel halved with truncation, so channels never
// carry into each other.

#include "core/WinTypes.h"

// 0.59 G + 0.3 R + 0.11 B in double precision, truncated: for axis and graph colours.
int ColorLuma(COLORREF colour);
// 0.587 G + 0.299 R + 0.114 B in single precision, truncated: for contrast decisions.
int ColorBrightness(COLORREF colour);
// White text below brightness 150, else black.
COLORREF ContrastColor(COLORREF background);
// a moved n times half-way towards b.
COLORREF BlendColor(COLORREF a, COLORREF b, int count);
// Luminance and saturation scaled on the 0..240 HLS scale, hue kept.
COLORREF AdjustColorHLS(COLORREF colour, double luminanceFactor, double saturationFactor);
COLORREF DarkenToLuma(COLORREF colour, int targetLuma);
COLORREF LightenToLuma(COLORREF colour, int targetLuma);
COLORREF MatchColorLuma(COLORREF colour, COLORREF reference);

// Conversions on the 0..240 scale of hue, luminance and saturation.
void ColorRGBToHLS(COLORREF colour, WORD* hue, WORD* luminance, WORD* saturation);
COLORREF ColorHLSToRGB(WORD hue, WORD luminance, WORD saturation);
// Luminance changed by n thousandths: scaled towards black or white, or
// (not scaled) by n/1000 of the full scale.
COLORREF ColorAdjustLuma(COLORREF colour, int n, bool scaled);

COLORREF GetFrameAccentColor();
COLORREF GetBarBackgroundColor();
COLORREF GetBarFrameColor();
COLORREF GetBorderShadowColor();
