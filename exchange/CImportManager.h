#pragma once
// The process-wide list of import-filter descriptors, plus three slots for
// the legacy trace converters, chosen by the end of a filter's file filter.

#include "core/CDllList.h"
#include "exchange/CImportDllInfo.h"

class CImportManager : public CDllList {
public:
    // Loads import modules and then fills the legacy slots from every
    // descriptor in the list; answers the number of modules' descriptors added.
    int LoadDlls(const std::filesystem::path& folder, const std::wstring& pattern);
    // Sets a legacy slot when the descriptor's filter text ends in its pattern.
    void AssignLegacySlot(CImportDllInfo* info);
    // Appends a descriptor built into the program.
    void Add(CImportDllInfo* info) { m_dlls.push_back(info); }

    CImportDllInfo* m_trcConverter = nullptr;
    CImportDllInfo* m_kv2traceConverter = nullptr;
    CImportDllInfo* m_kv3traceConverter = nullptr;

private:
    using CDllList::LoadDlls;
};

CImportManager& GetImportManager();
