#pragma once
// The pictures of the bus-logging page, drawn here on magenta (the
// transparent colour), 16 x 16 each: the status icons (23048 a green light
// for "running" or "the configuration fits", 23049 a red one) and the check
// boxes of the bus list (bitmap 23043: unchecked, checked).

#include "platform/Bitmap.h"

inline constexpr int BusStatusGood = 0;
inline constexpr int BusStatusBad = 1;

plat::Bitmap MakeBusStatusIcons();
plat::Bitmap MakeBusCheckImages();
