/*
 * Checks that plat::GetMonitorRect and plat::GetVirtualScreenRect give nested rectangles on the
 * running display: the work area within its monitor, and the monitor within the virtual screen.
 * Points outside every monitor still map to a non-empty monitor rectangle.
 */
#include "platform/Monitor.h"

#include <gtest/gtest.h>

namespace {

// Edges count as inside, so a work area equal to the whole monitor passes.
bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
}

TEST(Monitor, NearestMonitorAndVirtualScreen)
{
    const RECT full = plat::GetMonitorRect(POINT{10, 10}, false);
    const RECT work = plat::GetMonitorRect(POINT{10, 10}, true);
    const RECT desktop = plat::GetVirtualScreenRect();
    ASSERT_FALSE(full.IsEmpty());
    EXPECT_FALSE(work.IsEmpty());
    EXPECT_TRUE(Inside(work, full));
    EXPECT_TRUE(Inside(full, desktop));
    // A point far outside every monitor still gets the nearest one.
    EXPECT_FALSE(plat::GetMonitorRect(POINT{desktop.right + 5000, desktop.bottom + 5000}, false).IsEmpty());
    // A point far to the upper left must also resolve to a monitor that lies within the virtual
    // screen.
    EXPECT_TRUE(Inside(plat::GetMonitorRect(POINT{-100000, -100000}, false), desktop));
}

} // namespace
