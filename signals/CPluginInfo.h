#pragma once
// One plug-in of a container: the data type and sub-id it serves and the
// factory that makes its instances.

#include <cstdint>
#include <string>

class CPluginDllInfo;
class CSignalTypePlugin;
struct PluginCreationContext;

// Makes one plug-in instance; the caller owns it.
using SignalTypePluginFactory = CSignalTypePlugin* (*)(const PluginCreationContext* context);

class CPluginInfo {
public:
    CPluginInfo(CPluginDllInfo* container, std::wstring pluginName, std::wstring dataTypeName, std::int32_t subId,
                std::int32_t dataTypeId, SignalTypePluginFactory factory);
    CPluginInfo(const CPluginInfo&) = delete;
    CPluginInfo& operator=(const CPluginInfo&) = delete;

    CSignalTypePlugin* CreatePlugin(const PluginCreationContext* context) const;

    CPluginDllInfo* GetContainer() const { return m_container; }
    const std::wstring& GetPluginName() const { return m_pluginName; }
    const std::wstring& GetDataTypeName() const { return m_dataTypeName; }
    std::int32_t GetSubId() const { return m_subId; }
    std::int32_t GetDataTypeId() const { return m_dataTypeId; }

private:
    CPluginDllInfo* m_container;
    std::wstring m_pluginName;
    std::wstring m_dataTypeName;
    std::int32_t m_subId;
    std::int32_t m_dataTypeId;
    SignalTypePluginFactory m_factory;
};
