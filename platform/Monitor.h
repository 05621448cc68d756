#pragma once
// Monitor and desktop geometry in screen coordinates.

#include "core/WinTypes.h"

namespace plat {

// The monitor nearest to the point: its work area (without panels and task
// bars) or its full rectangle.
RECT GetMonitorRect(POINT point, bool workArea);
// The rectangle that bounds all monitors.
RECT GetVirtualScreenRect();

} // namespace plat
