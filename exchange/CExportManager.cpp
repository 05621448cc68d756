/*
 * Loads export-filter modules through the shared module list and decides whether the Export
 * command is offered.
 */
#include "exchange/CExportManager.h"

#include "kelvora-app/document/IKelvoraDocument.h"

int CExportManager::LoadDlls(const std::filesystem::path& folder, const std::wstring& pattern)
{
    // Unlike imports, no multi-filter entry name is passed.
    return CDllList::LoadDlls(folder, pattern, false, kExportDllEntry, kExportDllInterface, nullptr);
}

CExportManager& GetExportManager()
{
    static CExportManager manager;
    return manager;
}

bool CanExport(const CExportManager& manager, const IKelvoraDocument* document)
{
    return !manager.GetDlls().empty() && document != nullptr && !document->IsEmpty();
}
