#pragma once

#include <functional>

namespace plat {
class Wnd;
}

// Delivers the UI thread's messages until running turns false, the window
// is no longer shown (closed from its frame), the program is asked to quit
// (the quit request stays pending for the outer loop) or it ends
// unattended. Meanwhile the owner's top-level window takes no input, as
// under a modal dialog, and the window is the active one, so that the keys
// reach it.
// Whenever the queue has been emptied the idle turn runs; while it answers
// true it is called again at once, otherwise the loop rests briefly.
void RunModalLoop(const bool& running, plat::Wnd& window, plat::Wnd* owner,
                  const std::function<bool()>& idle = {});
