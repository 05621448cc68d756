#pragma once

namespace plat {
class Wnd;
}

// Delivers the UI thread's messages until running turns false, the window
// is no longer shown (closed from its frame) or the program is asked to quit
// (the quit request stays pending for the outer loop).
void RunModalLoop(const bool& running, const plat::Wnd& window);
