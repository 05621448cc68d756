#pragma once
// The halftone (checkerboard) pattern of the classic look: alternate pixels
// in two colours, anchored at the context's origin so that neighbouring fills
// line up.

#include "core/WinTypes.h"

namespace plat {
class DC;
}

void FillHalftone(plat::DC& dc, const RECT& rect, COLORREF foreground, COLORREF background);
