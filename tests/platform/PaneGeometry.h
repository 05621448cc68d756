#pragma once
// Where a dockable pane of the main window lies, in the window's client
// coordinates.

#include "platform/MainFrameWnd.h"

namespace pane_test {

inline RECT PaneRectInClient(const plat::MainFrameWnd& frame, UINT id)
{
    const RECT screen = frame.GetPaneFrameRect(id);
    POINT a{screen.left, screen.top};
    POINT b{screen.right, screen.bottom};
    frame.ScreenToClient(&a);
    frame.ScreenToClient(&b);
    return RECT{a.x, a.y, b.x, b.y};
}

} // namespace pane_test
