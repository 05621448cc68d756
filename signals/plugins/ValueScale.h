#pragma once
// The mapping between the values of a numeric signal and the pixel rows of
// its graph row: the visible range [lo, hi] spans the row less a margin of
// blank rows above and below.

#include "core/WinTypes.h"

namespace plugins {

struct ValueScale {
    double lo;
    double hi;
    int margin;

    // The maximum lands on row top + margin and the minimum on
    // bottom - margin - 1. An empty or non-finite range and a NaN value have
    // no defined row; they answer the middle of the row.
    int ValueToPixel(const RECT& row, double value) const;
    // A row without room for the range answers hi.
    double PixelToValue(const RECT& row, int pixel) const;
};

} // namespace plugins
