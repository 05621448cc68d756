/*
 * Describes one plug-in container: its modules, how many plug-ins it offers and the factory that
 * builds their records.
 */
#include "signals/CPluginDllInfo.h"

CPluginDllInfo::CPluginDllInfo(HMODULE module, HMODULE resourceModule, std::int32_t count,
                               PluginInfoFactory infoFactory)
    : CDllInfo(static_cast<int>(KindCode), module, resourceModule), m_count(count), m_infoFactory(infoFactory)
{
}

CPluginInfo* CPluginDllInfo::GetPluginInfo(int index)
{
    // The factory gets this descriptor, so each new record points back to its container.
    return m_infoFactory(index, this);
}
