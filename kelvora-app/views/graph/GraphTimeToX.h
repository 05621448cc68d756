#pragma once
// The graph's one mapping from a time to a pixel column on screen, shared by
// the layout and the flag overlay so they can never disagree.

#include <algorithm>
#include <cstdint>

constexpr int GraphXLimit = 30000;

// left + (t − start) × scale, rounded, clamped to ±GraphXLimit. A time so far
// away that the difference leaves 64 bits lies beyond either edge anyway.
inline int GraphTimeToX(std::int64_t t, std::int64_t visibleStart, double timeScale, int plotLeft)
{
    std::int64_t delta = 0;
    if (__builtin_sub_overflow(t, visibleStart, &delta))
        return t < visibleStart ? -GraphXLimit : GraphXLimit;
    const double x = static_cast<double>(delta) * timeScale + 0.5 + plotLeft;
    return static_cast<int>(std::clamp(x, static_cast<double>(-GraphXLimit), static_cast<double>(GraphXLimit)));
}
