#include "signals/CPluginManager.h"

#include "signals/CPluginDllInfo.h"
#include "signals/CPluginInfo.h"
#include "signals/CPluginInfoMap.h"
#include "signals/CSignalTypePlugin.h"

namespace {

constexpr std::size_t kBuckets = 17;

CSignalTypePlugin* MakeGenericPlugin(const PluginCreationContext*)
{
    return new CSignalTypePlugin;
}

} // namespace

CPluginManager::CPluginManager()
    : m_default(std::make_unique<CPluginInfo>(nullptr, std::wstring(), std::wstring(), 0, -1, &MakeGenericPlugin))
{
    m_types.reserve(kBuckets);
}

CPluginManager::~CPluginManager()
{
    // Records go before the modules whose factories they point to.
    m_default.reset();
    m_types.clear();
}

int CPluginManager::RegisterContainer(CPluginDllInfo* container)
{
    int registered = 0;
    for (int index = 0; index < container->GetCount(); ++index) {
        std::unique_ptr<CPluginInfo> info(container->GetPluginInfo(index));
        // A container that answers no record for an index has nothing there.
        if (!info)
            continue;
        auto& map = m_types[info->GetDataTypeId()];
        if (!map)
            map = std::make_unique<CPluginInfoMap>();
        map->Enter(std::move(info));
        ++registered;
    }
    return registered;
}

CPluginInfo* CPluginManager::FindPluginInfo(std::int32_t dataTypeId, std::int32_t subId) const
{
    const auto it = m_types.find(dataTypeId);
    if (it != m_types.end()) {
        if (CPluginInfo* info = it->second->Find(subId))
            return info;
    }
    return m_default.get();
}

int CPluginManager::LoadDlls(const std::filesystem::path& folder, const std::wstring& pattern)
{
    const int loaded =
        CDllList::LoadDlls(folder, pattern, false, kPluginContainerDllEntry, kPluginContainerDllInterface, nullptr);
    for (CDllInfo* dll : m_dlls)
        RegisterContainer(static_cast<CPluginDllInfo*>(dll));
    return loaded;
}

CPluginManager& GetPluginManager()
{
    static CPluginManager manager;
    return manager;
}
