#pragma once
// COLORREF keeps red in its low byte (0x00BBGGRR); web colours, pixels and
// most outside sources keep blue there (0x00RRGGBB). Bits above 24 are dropped.

#include "core/WinTypes.h"

constexpr COLORREF RgbToColorRef(DWORD rgb) { return RGB(BYTE(rgb >> 16), BYTE(rgb >> 8), BYTE(rgb)); }
constexpr DWORD ColorRefToRgb(COLORREF c)
{
    return (DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | GetBValue(c);
}
