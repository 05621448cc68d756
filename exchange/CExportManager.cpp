#include "exchange/CExportManager.h"

int CExportManager::LoadDlls(const std::filesystem::path& folder, const std::wstring& pattern)
{
    return CDllList::LoadDlls(folder, pattern, false, kExportDllEntry, kExportDllInterface, nullptr);
}

CExportManager& GetExportManager()
{
    static CExportManager manager;
    return manager;
}
