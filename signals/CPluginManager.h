#pragma once
// The process-wide registry of signal-type plug-ins, keyed by data type and
// sub-id. Containers registered later replace earlier records of the same
// pair; a pair nobody registered gets the default record, whose factory makes
// the generic plug-in, so every signal gets a plug-in.

#include "core/CDllList.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

class CPluginDllInfo;
class CPluginInfo;
class CPluginInfoMap;
class CTreeCtrl;

class CPluginManager : public CDllList {
public:
    CPluginManager();
    ~CPluginManager() override;

    // Registers every record of the container; answers the number registered.
    // The descriptor is not added to the module list.
    int RegisterContainer(CPluginDllInfo* container);
    // Never null; the caller does not own the record.
    CPluginInfo* FindPluginInfo(std::int32_t dataTypeId, std::int32_t subId) const;
    // Loads the container modules of a folder, then registers the records of
    // every descriptor of the module list; answers the load's count.
    int LoadDlls(const std::filesystem::path& folder, const std::wstring& pattern);
    using CDllList::LoadDlls;

    // The registry listed in a tree: by container module (name, developer,
    // version and the plug-ins it offers), or by data type (the plug-ins
    // registered for each, sorted by data type and sub-id). The built-in
    // containers are no modules and show only in the listing by type.
    void FillTreeByFiles(CTreeCtrl& tree) const;
    void FillTreeByTypes(CTreeCtrl& tree) const;

    const std::unordered_map<std::int32_t, std::unique_ptr<CPluginInfoMap>>& GetTypeMap() const
    {
        return m_types;
    }

private:
    std::unique_ptr<CPluginInfo> m_default;
    std::unordered_map<std::int32_t, std::unique_ptr<CPluginInfoMap>> m_types;
};

// The one registry of the process.
CPluginManager& GetPluginManager();
