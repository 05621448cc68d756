/*
 * Keeps every plug-in record in two levels: data type id to a per-type map, then sub-id to a
 * record. Lookups fall back to a default record when nothing matches. Containers come from modules
 * loaded through the base module list, whose descriptors are then registered, or directly through
 * RegisterContainer. The listing by files walks the loaded modules and asks their factories again,
 * while the listing by types walks the maps.
 */
#include "signals/CPluginManager.h"

#include "signals/CPluginDllInfo.h"
#include "signals/CPluginInfo.h"
#include "signals/CPluginInfoMap.h"
#include "signals/CSignalTypePlugin.h"
#include "ui/CTreeCtrl.h"
#include "core/FormatString.h"
#include "core/ResourceString.h"

#include <algorithm>

namespace {

constexpr std::size_t kBuckets = 17;

// Factory of the default record: always the generic plug-in, and the context is ignored.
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
    // One record per index comes from the container's factory, and the registry takes ownership of
    // each.
    for (int index = 0; index < container->GetCount(); ++index) {
        std::unique_ptr<CPluginInfo> info(container->GetPluginInfo(index));
        // A container that answers no record for an index has nothing there.
        if (!info)
            continue;
        // A per-type map is made on the first use of a data type id; a later record with the same
        // sub-id replaces the earlier one.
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
    // Reached when there is no map for the type or no record for the sub-id, so callers never get
    // null.
    return m_default.get();
}

int CPluginManager::LoadDlls(const std::filesystem::path& folder, const std::wstring& pattern)
{
    const int loaded =
        CDllList::LoadDlls(folder, pattern, false, kPluginContainerDllEntry, kPluginContainerDllInterface, nullptr);
    // Walks the whole module list, so modules from earlier loads are registered again and their
    // fresh records replace the old ones.
    for (CDllInfo* dll : m_dlls)
        RegisterContainer(static_cast<CPluginDllInfo*>(dll));
    return loaded;
}

void CPluginManager::FillTreeByFiles(CTreeCtrl& tree) const
{
    for (CDllInfo* dll : m_dlls) {
        auto* container = static_cast<CPluginDllInfo*>(dll);
        HTREEITEM root = tree.InsertItem(container->m_moduleFileName);
        tree.InsertItem(LoadResourceString(194) + container->m_internalName, root);
        tree.InsertItem(LoadResourceString(192) + container->m_companyName, root);
        const DWORD high = container->m_fileVersionMS;
        const DWORD low = container->m_fileVersionLS;
        // The version words split into four 16-bit parts: high 0x00020003 and low 0x00040005 read
        // as 2.3.4.5.
        tree.InsertItem(LoadResourceString(193) + FormatString(L"%u.%u.%u.%u", unsigned(high >> 16), unsigned(high & 0xFFFF),
                                                               unsigned(low >> 16), unsigned(low & 0xFFFF)),
                        root);
        HTREEITEM plugins = tree.InsertItem(LoadResourceString(195), root);
        const std::wstring line = LoadResourceString(198);
        for (int index = 0; index < container->GetCount(); ++index) {
            // A fresh record from the factory, freed at the end of each pass, since only its texts
            // are needed.
            const std::unique_ptr<CPluginInfo> info(container->GetPluginInfo(index));
            if (!info)
                continue;
            tree.InsertItem(FormatString(line.c_str(), info->GetPluginName().c_str(), unsigned(info->GetSubId()),
                                         info->GetDataTypeName().c_str(), unsigned(info->GetDataTypeId())),
                            plugins);
        }
    }
}

void CPluginManager::FillTreeByTypes(CTreeCtrl& tree) const
{
    const std::wstring rootLine = LoadResourceString(196);
    const std::wstring childLine = LoadResourceString(197);
    // Compares instead of subtracting, so large item data cannot overflow the result.
    const auto ascending = [](LPARAM a, LPARAM b) { return a < b ? -1 : a > b ? 1 : 0; };
    for (const auto& [dataTypeId, map] : m_types) {
        const auto& records = map->GetRecords();
        if (records.empty())
            continue;
        // The name comes from the record of the smallest sub-id, so that the
        // listing does not depend on the map's order.
        const auto first = std::min_element(records.begin(), records.end(),
                                            [](const auto& a, const auto& b) { return a.first < b.first; });
        HTREEITEM root = tree.InsertItem(
            FormatString(rootLine.c_str(), first->second->GetDataTypeName().c_str(), unsigned(dataTypeId)));
        // Item data holds the data type id on roots and the sub-id on children, the keys both
        // sorts order by.
        tree.SetItemData(root, dataTypeId);
        for (const auto& [subId, info] : records) {
            const CPluginDllInfo* container = info->GetContainer();
            // Built-in records have no container and show an empty file name.
            const std::wstring file = container != nullptr ? container->m_moduleFileName : std::wstring();
            HTREEITEM child = tree.InsertItem(
                FormatString(childLine.c_str(), info->GetPluginName().c_str(), unsigned(subId), file.c_str()), root);
            tree.SetItemData(child, subId);
        }
        tree.SortChildrenByData(root, ascending);
    }
    // Null sorts the root level, which orders the data types.
    tree.SortChildrenByData(nullptr, ascending);
}

CPluginManager& GetPluginManager()
{
    // Made on the first call and destroyed at process exit.
    static CPluginManager manager;
    return manager;
}
