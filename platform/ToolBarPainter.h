#pragma once
// The background of a tool bar drawn by its owner: the bar's face, the lines
// of its separators and its frame. The buttons and the gripper are drawn on
// top by the bar itself.

#include "core/WinTypes.h"

#include <vector>

namespace plat {

class DC;

struct ToolBarSeparator {
    // Its place in the bar.
    RECT rect{};
    // The width of the last button before it; 0 when none comes before.
    int buttonWidth = 0;
};

struct ToolBarLook {
    // The whole bar, origin (0, 0).
    RECT rect{};
    std::vector<ToolBarSeparator> separators;
    bool horizontal = true;
    bool floating = false;
};

class ToolBarPainter {
public:
    virtual void PaintToolBar(DC& dc, const ToolBarLook& look) = 0;

protected:
    ~ToolBarPainter() = default;
};

} // namespace plat
