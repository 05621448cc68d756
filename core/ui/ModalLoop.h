#pragma once

// Delivers the UI thread's messages until running turns false or the
// program is asked to quit (the quit request stays pending for the outer
// loop).
void RunModalLoop(const bool& running);
