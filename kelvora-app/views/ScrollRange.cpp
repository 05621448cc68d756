/*
 * Maps a scroll range mode to spans in nanoseconds: fixed sizes for the day, hour, minute and
 * second modes, and the document's own length for WholeDocument.
 */
#include "kelvora-app/views/ScrollRange.h"

std::int64_t GetScrollRangeSpan(ScrollRange mode, std::int64_t documentStart, std::int64_t documentEnd)
{
    switch (mode) {
    case ScrollRange::OneDay:
        // 86,400 s × 10^9 ns; the hour, minute and second values follow the same way from 3,600,
        // 60 and 1 s.
        return 86400000000000LL;
    case ScrollRange::OneHour:
        return 3600000000000LL;
    case ScrollRange::OneMinute:
        return 60000000000LL;
    case ScrollRange::OneSecond:
        return 1000000000LL;
    case ScrollRange::WholeDocument:
        break;
    }
    return documentEnd - documentStart;
}

std::int64_t GetScrollRangeStep(ScrollRange mode)
{
    // The fixed modes ignore the document bounds, so 0, 0 is passed and the step equals the mode's
    // span.
    return mode == ScrollRange::WholeDocument ? 0 : GetScrollRangeSpan(mode, 0, 0);
}

std::int64_t GetScrollRangePage(ScrollRange mode)
{
    switch (mode) {
    case ScrollRange::OneDay:
        return 7 * 86400000000000LL;
    case ScrollRange::OneHour:
        return 86400000000000LL;
    case ScrollRange::OneMinute:
        return 600000000000LL;
    case ScrollRange::OneSecond:
        return 10000000000LL;
    case ScrollRange::WholeDocument:
        break;
    }
    return 0;
}
