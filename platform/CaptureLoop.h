#pragma once
// The local message loop that a window holding the mouse capture runs on the
// original platform while the user drags: every mouse and key message of the
// UI thread passes the filter before any window sees it.

#include "core/WinTypes.h"

#include <functional>

namespace plat {

class Wnd;

struct CaptureLoopMessage {
    UINT message = 0;
    // Mouse: the MK_ flags; key: the virtual key.
    WPARAM wParam = 0;
    // Mouse messages only: the pointer in screen coordinates.
    POINT screenPoint{};
};

enum class CaptureLoopAction {
    Dispatch, // deliver to its window as usual
    Swallow,  // drop it
    End,      // drop it and end the loop
};

// Delivers the thread's messages while `capture` holds the mouse capture and
// the filter has not answered End. Answers false when a quit request ended
// the loop; the request stays pending for the outer loop. A message of the
// loop may destroy the window (its document closed): the caller checks
// IsWindow on its handle before it touches the window again.
bool RunCaptureLoop(const Wnd& capture, const std::function<CaptureLoopAction(const CaptureLoopMessage&)>& filter);

} // namespace plat
