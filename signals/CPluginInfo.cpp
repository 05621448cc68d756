/*
 * Holds one plug-in's names, data type id and sub-id, and makes its instances through the stored
 * factory.
 */
#include "signals/CPluginInfo.h"

CPluginInfo::CPluginInfo(CPluginDllInfo* container, std::wstring pluginName, std::wstring dataTypeName,
                         std::int32_t subId, std::int32_t dataTypeId, SignalTypePluginFactory factory)
    : m_container(container)
    , m_pluginName(std::move(pluginName))
    , m_dataTypeName(std::move(dataTypeName))
    , m_subId(subId)
    , m_dataTypeId(dataTypeId)
    , m_factory(factory)
{
}

CSignalTypePlugin* CPluginInfo::CreatePlugin(const PluginCreationContext* context) const
{
    // The context goes to the factory unchanged; the caller owns what it returns.
    return m_factory(context);
}
