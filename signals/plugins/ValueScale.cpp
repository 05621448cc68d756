#include "signals/plugins/ValueScale.h"

#include <algorithm>
#include <cmath>

namespace plugins {

namespace {

double Height(const RECT& row, int margin)
{
    return static_cast<double>(row.bottom) - row.top - 2.0 * margin - 1.0;
}

} // namespace

int ValueScale::ValueToPixel(const RECT& row, double value) const
{
    const double span = hi - lo;
    if (!(span != 0.0) || !std::isfinite(span) || std::isnan(value))
        return row.top + (row.bottom - row.top) / 2;
    double y = Height(row, margin) / span * (value - lo) + margin + 1.5;
    y = std::clamp(y, -30000.0, 30000.0);
    return row.bottom - static_cast<int>(y);
}

double ValueScale::PixelToValue(const RECT& row, int pixel) const
{
    const double height = Height(row, margin);
    if (!(height > 0.0))
        return hi;
    return hi - (hi - lo) / height * (static_cast<double>(pixel) - margin - row.top);
}

} // namespace plugins
