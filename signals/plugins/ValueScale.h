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
    // no defined row; they answer the middle of the row, where the drawing
    // shows such values too (MakeDrawable).
    int ValueToPixel(const RECT& row, double value) const;
    // A row without room for the range answers hi.
    double PixelToValue(const RECT& row, int pixel) const;
};

// A range without scale (empty or not finite) widened by 1 to either side of
// its finite bound, so that its values are drawn on the row's middle line.
void MakeDrawable(double& lo, double& hi);

} // namespace plugins
