#pragma once
// A dimension arrow between two x positions labelled with the length of a
// time span, for signal and chain dimensioning on screen and on paper.

#include "core/WinTypes.h"

#include <cstdint>
#include <string>

namespace plat {
class DC;
class Font;
} // namespace plat

// "%g ms" rounded half up to 10 µs up to one second, else "%g s" rounded
// half up to 10 ms.
std::wstring FormatTimeSpanLabel(std::int64_t length);

// span: left and right are the two times' x, top and bottom the band the
// arrow lives in. above: the label sits on the line instead of in it. A null
// font means the shared default font. Nothing for spans under 2 pixels.
void DrawTimeSpan(plat::DC& dc, const RECT& span, const RECT& clip, std::int64_t length, COLORREF colour, bool above,
                  const plat::Font* font);
