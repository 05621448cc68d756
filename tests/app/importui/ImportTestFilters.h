#pragma once
// Filters the import dialogs' tests register: they answer a description and
// whether they have settings, and import nothing.

#include "exchange/CImportDllInfo.h"
#include "exchange/CImportFilter.h"

#include <string>

namespace importui_test {

inline bool& StubHasSettings()
{
    static bool hasSettings = true;
    return hasSettings;
}

template <const wchar_t* FilterText>
class StubFilter : public CImportFilter {
public:
    using CImportFilter::CImportFilter;
    std::wstring GetFileFilter() override { return FilterText; }
    bool HasSettings() override { return StubHasSettings(); }
};

inline constexpr wchar_t StubAText[] = L"Stub A File|*.stuba";
inline constexpr wchar_t StubBText[] = L"Stub B File|*.stubb";

template <const wchar_t* FilterText>
CImportFilter* MakeStub(const wchar_t* path)
{
    return new StubFilter<FilterText>(path);
}

// A descriptor of the stub format with the given format name.
template <const wchar_t* FilterText>
class StubDescriptor : public CImportDllInfo {
public:
    explicit StubDescriptor(std::wstring internalName) : CImportDllInfo(nullptr, nullptr, &MakeStub<FilterText>)
    {
        m_internalName = std::move(internalName);
    }
};

} // namespace importui_test
