#pragma once
// The background of a tool bar drawn by its owner: the bar's face, the lines
// of its separators and its frame. The buttons and the gripper are drawn on
// top by the bar itself.

#include "core/WinTypes.h"

#include <vector>

namespace plat {

class DC;

struct ToolBarLook {
    // The whole bar, origin (0, 0).
    RECT rect{};
    // The separators' places in the bar.
    std::vector<RECT> separators;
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
