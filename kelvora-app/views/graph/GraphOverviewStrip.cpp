#include "kelvora-app/views/graph/GraphOverviewStrip.h"

#include "ui/gfx/GraphExColors.h"
#include "kelvora-app/views/graph/GraphTimeToX.h"
#include "platform/DC.h"
#include "platform/SystemColors.h"

#include <algorithm>

namespace {

// A position within the strip; times far outside the document stay in a
// range a pixel coordinate can hold (offsets are taken in double, so no
// difference of two times can overflow).
int StripX(double offset) { return int(std::clamp(offset, double(-GraphXLimit), double(GraphXLimit))); }

} // namespace

int DrawOverviewStrip(plat::DC* dc, const RECT& rect, const OverviewStripState& state)
{
    if (state.WholeDocument)
        return 5;
    if (dc == nullptr)
        return 10;
    const int top = rect.bottom - 9;
    const int bottom = rect.bottom - 1;
    dc->FillSolidRect(RECT{rect.left, top, rect.right, bottom}, plat::GetSysColor(COLOR_WINDOW));
    const double span = double(state.DocumentEnd) - double(state.DocumentStart);
    if (span <= 0)
        return 10;
    const double w = double(rect.right - rect.left - 8);
    const double perNs = w / span;

    const int rangeX = StripX(rect.left + (double(state.RangeStart) - double(state.DocumentStart)) * perNs);
    const int rangeWidth = StripX(double(state.RangeSpan) * perNs + 8);
    dc->FillSolidRect(RECT{rangeX, top, rangeX + rangeWidth, bottom},
                      BlendColor(plat::GetSysColor(COLOR_BTNSHADOW), plat::GetSysColor(COLOR_BTNFACE), 2));

    const double visibleOffset = (double(state.VisibleStart) - double(state.DocumentStart)) * perNs;
    const int from = StripX(rect.left + visibleOffset + 1);
    const int to = StripX(rect.left + visibleOffset + double(state.VisibleSpan) * perNs + 7);
    const RECT window{from, top + 1, to, bottom - 1};
    const COLORREF ink = plat::GetSysColor(COLOR_WINDOWTEXT);
    dc->FillSolidRect(window, plat::GetSysColor(COLOR_WINDOW));
    // Diagonal hatch of the 8 x 8 pattern 0x11, 0x22, 0x44, 0x88, anchored
    // at the strip's top left.
    for (int y = window.top; y < window.bottom; ++y)
        for (int x = window.left; x < window.right; ++x)
            if (((x - rect.left) & 3) == 3 - ((y - top) & 3))
                dc->SetPixel(x, y, ink);
    return 10;
}
