/*
 * Loads import-filter modules and fills the legacy trace-converter slots. Each descriptor gets a
 * throwaway filter made without a path, and the end of that filter's file-filter text decides
 * which of three slots, if any, the descriptor takes. A later descriptor matching the same pattern
 * takes the slot over.
 */
#include "exchange/CImportManager.h"

#include <cwctype>
#include "exchange/CImportFilter.h"

#include <memory>

namespace {

// Compares the end of the text with the pattern, ignoring case; a text
// shorter than the pattern is compared whole.
bool EndsWithPattern(const std::wstring& text, const std::wstring& pattern)
{
    // E.g. "Traces|*.TRC" against "*.trc" compares "*.TRC" with the pattern and matches; a shorter
    // text fails the size test below.
    const std::wstring end = text.size() > pattern.size() ? text.substr(text.size() - pattern.size()) : text;
    if (end.size() != pattern.size())
        return false;
    for (std::size_t i = 0; i < end.size(); ++i) {
        if (std::towlower(end[i]) != std::towlower(pattern[i]))
            return false;
    }
    return true;
}

} // namespace

int CImportManager::LoadDlls(const std::filesystem::path& folder, const std::wstring& pattern)
{
    const int added =
        CDllList::LoadDlls(folder, pattern, false, kImportDllEntry, kImportDllInterface, kMultiImportDllEntry);
    for (CDllInfo* info : m_dlls)
        AssignLegacySlot(static_cast<CImportDllInfo*>(info));
    return added;
}

void CImportManager::AssignLegacySlot(CImportDllInfo* info)
{
    // The filter only serves to read its file filter and is destroyed on return; a factory
    // answering null gives an empty text, which matches no pattern.
    const std::unique_ptr<CImportFilter> filter(info->CreateFilter(nullptr));
    const std::wstring text = filter ? filter->GetFileFilter() : std::wstring();
    // Tested in this order, so one descriptor fills at most one slot.
    if (EndsWithPattern(text, L"*.trc"))
        m_trcConverter = info;
    else if (EndsWithPattern(text, L"*.kv2trace"))
        m_kv2traceConverter = info;
    else if (EndsWithPattern(text, L"*.kv3trace"))
        m_kv3traceConverter = info;
}

CImportManager& GetImportManager()
{
    static CImportManager manager;
    return manager;
}
