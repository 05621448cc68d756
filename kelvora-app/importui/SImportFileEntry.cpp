/*
 * Builds an import list entry: its progress weight from the file's size and, when a descriptor is
 * given, its filter and a status text taken from the filter's description.
 */
#include "kelvora-app/importui/SImportFileEntry.h"

#include "exchange/CImportDllInfo.h"
#include "exchange/CImportFilter.h"

#include <filesystem>
#include <fstream>
#include <system_error>

SImportFileEntry::SImportFileEntry(const std::wstring& path, CImportDllInfo* info)
    : sourcePath(path), descriptor(info), weight(ImportFileWeight(path))
{
    // Without a descriptor there is no filter; if CreateFilter gives none, the status text stays
    // empty too.
    if (info != nullptr)
        filter.reset(info->CreateFilter(path.c_str()));
    if (filter)
        statusText = FilterDescription(filter->GetFileFilter());
}

SImportFileEntry::~SImportFileEntry() = default;

std::int64_t ImportFileWeight(const std::wstring& path)
{
    std::error_code error;
    // The error_code form does not throw, so missing paths and directories simply weigh 1.
    if (!std::filesystem::is_regular_file(std::filesystem::path(path), error))
        return 1;
    // Opening at the end makes tellg answer the length; a failed tellg gives -1, which, like an
    // empty file, falls back to 1.
    std::ifstream file(std::filesystem::path(path), std::ios::binary | std::ios::ate);
    if (!file)
        return 1;
    const std::streamoff length = file.tellg();
    return length > 0 ? static_cast<std::int64_t>(length) : 1;
}

std::wstring FilterDescription(const std::wstring& filterText)
{
    // "Text files|*.txt" gives "Text files".
    const std::size_t bar = filterText.find(L'|');
    return bar == std::wstring::npos ? std::wstring() : filterText.substr(0, bar);
}
