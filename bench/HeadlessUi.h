#pragma once
// Start-up of the benchmarks that draw: they draw into bitmaps and need no
// screen, so they run on the offscreen platform (unless QT_QPA_PLATFORM says
// otherwise), also on a machine without a display.

#include "platform/MessageLoop.h"

#include <cstdlib>

inline void StartHeadlessUi(int& argc, char** argv)
{
    // Before the platform starts; an explicit choice is kept.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    plat::InitUi(argc, argv);
}

// The same for benchmarks that start the platform without the arguments.
inline void StartHeadlessUi()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    plat::InitUi();
}
