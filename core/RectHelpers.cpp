/*
 * Shifts a rectangle into an area, each axis on its own, keeping its size wherever it fits.
 */
#include "core/RectHelpers.h"

namespace {

void FitAxis(std::int32_t& low, std::int32_t& high, std::int32_t areaLow, std::int32_t areaHigh)
{
    if (high > areaHigh) {
        // Moved back by the overshoot: 90..130 in 0..100 becomes 60..100, and the low edge is
        // clipped only when the span is wider than the area.
        low -= high - areaHigh;
        high = areaHigh;
        if (low < areaLow)
            low = areaLow;
    } else if (low < areaLow) {
        high += areaLow - low;
        low = areaLow;
        if (high > areaHigh)
            high = areaHigh;
    }
}

} // namespace

void FitRectIntoArea(RECT& rect, const RECT& area)
{
    FitAxis(rect.left, rect.right, area.left, area.right);
    FitAxis(rect.top, rect.bottom, area.top, area.bottom);
}
