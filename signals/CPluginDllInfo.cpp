#include "signals/CPluginDllInfo.h"

CPluginDllInfo::CPluginDllInfo(HMODULE module, HMODULE resourceModule, std::int32_t count,
                               PluginInfoFactory infoFactory)
    : CDllInfo(module), m_resourceModule(resourceModule), m_count(count), m_infoFactory(infoFactory)
{
}

CPluginInfo* CPluginDllInfo::GetPluginInfo(int index)
{
    return m_infoFactory(index, this);
}
