#pragma once
// Descriptor of one plug-in module (or of a built-in part registered like
// one): its kind, its module and resource module, their file names, the
// versions and the version-resource strings. The module list uses only the
// module handle and the enabled switch.

#include "core/ModuleHandle.h"
#include "core/WinTypes.h"

#include <string>

class CDllInfo {
public:
    // Reads the file names and versions of both modules; null stands for the
    // program itself.
    CDllInfo(int kindCode, HMODULE module, HMODULE resourceModule);
    // A bare descriptor for modules that answer it from their own static
    // data, before the program's services are reachable: no kind, no versions.
    explicit CDllInfo(HMODULE module) : m_hModule(module) {}
    virtual ~CDllInfo() = default;
    CDllInfo(const CDllInfo&) = delete;
    CDllInfo& operator=(const CDllInfo&) = delete;

    // Device-driver descriptors hold a bitmap, released when the list frees
    // a descriptor that has no module of its own to free.
    virtual void ReleaseBitmap() {}

    int m_kindCode = 0;
    HMODULE m_hModule;
    std::wstring m_moduleFileName;
    DWORD m_fileVersionMS = 0;
    DWORD m_fileVersionLS = 0;
    DWORD m_productVersionMS = 0;
    DWORD m_productVersionLS = 0;
    HMODULE m_hResourceModule = nullptr;
    std::wstring m_resourceFileName;
    std::wstring m_comments;
    std::wstring m_companyName;
    std::wstring m_fileDescription;
    std::wstring m_internalName;
    std::wstring m_legalCopyright;
    std::wstring m_productName;
    bool m_bEnabled = true;
};

// The entry points a module exports, as the list calls them.
using DllInfoEntryPoint = int (*)(CDllInfo** info);
using MultiDllInfoEntryPoint = int (*)(CDllInfo** info, unsigned index);
