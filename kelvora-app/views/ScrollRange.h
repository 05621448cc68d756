#pragma once
// How much time the graph's time scroller spans, and how far the range
// buttons move it.

#include <cstdint>

enum class ScrollRange : int {
    WholeDocument = 0,
    OneDay = 1,
    OneHour = 2,
    OneMinute = 3,
    OneSecond = 4,
};

// The fixed span of a mode in ns; the whole document's span for
// WholeDocument.
std::int64_t GetScrollRangeSpan(ScrollRange mode, std::int64_t documentStart, std::int64_t documentEnd);

// How far the range's step and page buttons move it in ns: One Day 1 day and
// 1 week, One Hour 1 hour and 1 day, One Minute 1 minute and 10 minutes, One
// Second 1 second and 10 seconds; 0 for WholeDocument, which has no buttons.
std::int64_t GetScrollRangeStep(ScrollRange mode);
std::int64_t GetScrollRangePage(ScrollRange mode);
