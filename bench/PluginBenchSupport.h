#pragma once
// Start-up shared by the benchmarks that draw signal rows through their
// plug-ins: the platform without a screen, GraphEx and the built-in plug-ins.

#include "platform/MessageLoop.h"
#include "signals/BuiltinPluginContainer.h"
#include "signals/CPluginDllInfo.h"
#include "signals/CPluginManager.h"
#include "ui/gfx/GraphEx.h"

#include <cstdlib>

inline void StartPluginDrawing(int& argc, char** argv)
{
    // Before the platform starts: the benchmark draws without a screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    plat::InitUi(argc, argv);
    GraphEx_Init();
    CPluginDllInfo* container = nullptr;
    GetBuiltinPluginDllInfo(&container);
    GetPluginManager().RegisterContainer(container);
}
