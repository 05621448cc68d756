/*
 * Maps values to pixel rows and back. Both directions use the same usable height: the row less the
 * two margins and one pixel. ValueToPixel uses MakeDrawable to repair a range it cannot scale.
 */
#include "signals/plugins/ValueScale.h"

#include <algorithm>
#include <cmath>

namespace plugins {

namespace {

// A row from top 0 to bottom 100 with margin 5 has height 100 - 0 - 10 - 1 = 89.
double Height(const RECT& row, int margin)
{
    return static_cast<double>(row.bottom) - row.top - 2.0 * margin - 1.0;
}

} // namespace

void MakeDrawable(double& lo, double& hi)
{
    if (hi - lo > 0.0 && std::isfinite(hi - lo))
        return;
    // For lo = hi = 5 this gives [4, 6]; for lo = NaN and hi = 3 it gives [2, 4]. With no finite
    // bound the range is [-1, 1].
    const double centre = std::isfinite(lo) ? lo : (std::isfinite(hi) ? hi : 0.0);
    lo = centre - 1.0;
    hi = centre + 1.0;
}

int ValueScale::ValueToPixel(const RECT& row, double value) const
{
    double a = lo;
    double b = hi;
    if (!(b - a != 0.0) || !std::isfinite(b - a) || std::isnan(value)) {
        MakeDrawable(a, b);
        value = (a + b) / 2.0;
    }
    // With row 0 to 100, margin 5 and range [0, 10], value 10 gives y = 95.5, which is pixel 5,
    // and value 0 gives y = 6.5, which is pixel 94.
    double y = Height(row, margin) / (b - a) * (value - a) + margin + 1.5;
    // Keeps the cast to int in range for values far outside the visible range.
    y = std::clamp(y, -30000.0, 30000.0);
    return row.bottom - static_cast<int>(y);
}

double ValueScale::PixelToValue(const RECT& row, int pixel) const
{
    const double height = Height(row, margin);
    if (!(height > 0.0))
        return hi;
    // This inverts ValueToPixel: with the same row, pixel 5 gives 10 and pixel 94 gives 0.
    return hi - (hi - lo) / height * (static_cast<double>(pixel) - margin - row.top);
}

} // namespace plugins
