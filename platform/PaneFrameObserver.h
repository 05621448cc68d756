#pragma once
// What the frame of a floating pane reports to whoever watches it: a left
// press on its caption (HTCAPTION) or on one of its sizing edges (HTLEFT ...
// HTBOTTOMRIGHT), each move and size change, and its activation.

#include "core/WinTypes.h"

namespace plat {

constexpr UINT HTCAPTION = 2;

class PaneFrameObserver {
public:
    virtual void OnFrameButtonDown(UINT hitCode) = 0;
    virtual void OnFrameMoved() = 0;
    virtual void OnFrameSized() = 0;
    virtual void OnFrameActivated(bool active) = 0;

protected:
    ~PaneFrameObserver() = default;
};

} // namespace plat
