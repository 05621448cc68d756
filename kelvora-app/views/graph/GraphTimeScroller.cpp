/*
 * Records the time scroller's range and steps, then clamps the stored position into it through
 * SetPos.
 */
#include "kelvora-app/views/graph/GraphTimeScroller.h"

bool GraphTimeScroller::SetRange(std::int64_t minimum, std::int64_t maximum, std::int64_t line, std::int64_t page)
{
    Minimum = minimum;
    Maximum = maximum;
    Line = line;
    Page = page;
    // For example, minimum 0, maximum 100 and page 100 are rejected, because 0 + 100 is not below
    // 100.
    RangeValid = page >= 0 && line >= 0 && minimum + page < maximum;
    if (!RangeValid) {
        Position = minimum;
        return false;
    }
    SetPos(Position);
    return true;
}

void GraphTimeScroller::SetPos(std::int64_t position)
{
    if (position > Maximum - Page)
        position = Maximum - Page;
    if (position < Minimum)
        position = Minimum;
    Position = position;
}
