#pragma once
// Descriptor of an import-filter type: the module descriptor plus the factory
// of its filters.

#include "core/CDllInfo.h"

class CImportFilter;

// A new filter on the heap for the path (null allowed), owned by the caller.
using ImportFilterFactory = CImportFilter* (*)(const wchar_t* path);

class CImportDllInfo : public CDllInfo {
public:
    static constexpr int KindCode = static_cast<int>(0xA513B077u);

    CImportDllInfo(HMODULE module, HMODULE resourceModule, ImportFilterFactory factory);

    CImportFilter* CreateFilter(const wchar_t* path) const;

private:
    ImportFilterFactory m_factory;
};
