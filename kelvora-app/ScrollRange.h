#pragma once
// How much time the graph's time scroller spans.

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
