#pragma once
// The common base of every registry of plug-in modules: loads the modules of
// one folder, keeps the descriptors that answer the expected interface code
// and frees the modules again. The descriptors belong to their modules.

#include "core/CDllInfo.h"

#include <filesystem>
#include <string>
#include <vector>

// Interface codes and entry points of the module kinds.
constexpr int kImportDllInterface = static_cast<int>(0xA5A51003u);
constexpr int kExportDllInterface = static_cast<int>(0xA5A5E003u);
constexpr int kPluginContainerDllInterface = static_cast<int>(0xA5A5F008u);
inline constexpr const char* kImportDllEntry = "GetKelvoraImportDllInfo";
inline constexpr const char* kMultiImportDllEntry = "GetKelvoraMultiImportDllInfo";
inline constexpr const char* kExportDllEntry = "GetKelvoraExportDllInfo";
inline constexpr const char* kPluginContainerDllEntry = "GetKelvoraPluginContainerDllInfo";

class CDllList {
public:
    CDllList() = default;
    virtual ~CDllList();
    CDllList(const CDllList&) = delete;
    CDllList& operator=(const CDllList&) = delete;

    // Loads every file of the folder that matches the pattern; answers the
    // number of descriptors added. With verify, only modules that pass
    // VerifyModuleSignature are loaded. multiEntry may be null.
    virtual int LoadDlls(const std::filesystem::path& folder, const std::wstring& pattern, bool verify,
                         const char* entry, int code, const char* multiEntry);
    // Frees the modules of enabled descriptors and empties the list; answers
    // the former count.
    virtual int FreeDlls();

    const std::vector<CDllInfo*>& GetDlls() const { return m_dlls; }

protected:
    std::vector<CDllInfo*> m_dlls;
};
