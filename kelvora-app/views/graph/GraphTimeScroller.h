#pragma once
// What the graph's 64-bit time scroller is set to: range, steps, position
// and whether it is enabled. The graph keeps this and hands it to its scroll
// tool, which clamps the same way.

#include <cstdint>

struct GraphTimeScroller {
    std::int64_t Minimum = 0;
    std::int64_t Maximum = 0;
    std::int64_t Line = 0;
    std::int64_t Page = 0;
    std::int64_t Position = 0;
    bool Enabled = false;
    // False after a range too short for the page: the position is parked at
    // the minimum.
    bool RangeValid = false;

    // The scroll tool's rule: a negative step or page, or minimum + page >=
    // maximum, parks the position at the minimum; otherwise the position is
    // clamped into the new range. Answers whether the range was taken.
    bool SetRange(std::int64_t minimum, std::int64_t maximum, std::int64_t line, std::int64_t page);
    // Clamped to at most maximum - page, then to at least minimum.
    void SetPos(std::int64_t position);
};
