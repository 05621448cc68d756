#pragma once
// The thin strip under the graph's time axis that shows where the scroll
// range and the visible window lie within the document. In Whole Document
// mode it is only a 5-pixel gap.

#include "core/WinTypes.h"

#include <cstdint>

namespace plat {
class DC;
}

struct OverviewStripState {
    bool WholeDocument = true;
    std::int64_t DocumentStart = 0;
    std::int64_t DocumentEnd = 0;
    std::int64_t RangeStart = 0;
    std::int64_t RangeSpan = 0;
    std::int64_t VisibleStart = 0;
    std::int64_t VisibleSpan = 0;
};

// Answers the strip's height (5 or 10); with a context, draws the 8-pixel
// strip above rect's bottom line. A document without a span (empty, or one
// sample time) gets only the strip's background.
int DrawOverviewStrip(plat::DC* dc, const RECT& rect, const OverviewStripState& state);
