#pragma once
// Start-up shared by the benchmarks that draw signal rows through their
// plug-ins: the platform without a screen, GraphEx and the built-in plug-ins.

#include "HeadlessUi.h"
#include "signals/BuiltinPluginContainer.h"
#include "signals/CPluginDllInfo.h"
#include "signals/CPluginManager.h"
#include "ui/gfx/GraphEx.h"

inline void StartPluginDrawing(int& argc, char** argv)
{
    StartHeadlessUi(argc, argv);
    GraphEx_Init();
    CPluginDllInfo* container = nullptr;
    GetBuiltinPluginDllInfo(&container);
    GetPluginManager().RegisterContainer(container);
}
