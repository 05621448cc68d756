/*
 * Describes the built-in container holding the single VIDEO plug-in: its descriptor's callback
 * gives plug-in information for index 0, whose factory makes a CVideoGraph.
 */
#include "signals/VideoPluginContainer.h"

#include "core/CDllList.h"
#include "signals/CPluginDllInfo.h"
#include "signals/CPluginInfo.h"
#include "signals/CSignalTypePlugin.h"
#include "signals/SignalDataType.h"
#include "signals/plugins/CVideoGraph.h"

namespace {

CSignalTypePlugin* MakeVideoPlugin(const PluginCreationContext*)
{
    return new plugins::CVideoGraph;
}

CPluginInfo* CreateVideoPluginInfo(int index, CPluginDllInfo* container)
{
    // Only index 0 exists; any other index gives null.
    if (index != 0)
        return nullptr;
    return new CPluginInfo(container, L"Curve representation", GetDataTypeShortName(SDT_VIDEO), 1, SDT_VIDEO,
                           &MakeVideoPlugin);
}

} // namespace

int GetVideoPluginContainerDllInfo(CPluginDllInfo** info)
{
    // Built on the first call and kept for the program's lifetime; every call stores the same
    // address.
    static CPluginDllInfo descriptor(nullptr, nullptr, 1, &CreateVideoPluginInfo);
    *info = &descriptor;
    return kPluginContainerDllInterface;
}
