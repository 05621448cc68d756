#pragma once
// Something that handles menu and accelerator commands. The same call runs a
// command (state null) or asks for the state its menu item or button shows.

#include "core/WinTypes.h"
#include "platform/MainFrameWnd.h"

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;
    // True when this target handles the command.
    virtual bool OnCmdMsg(UINT id, plat::CommandState* state) = 0;
};
