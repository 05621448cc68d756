#pragma once
// One file of the import list: where it comes from, how far it got, and the
// filter made for it (owned by the entry).

#include <cstdint>
#include <memory>
#include <string>

class CImportDllInfo;
class CImportFilter;

struct SImportFileEntry {
    static constexpr int Pending = 0;
    static constexpr int Imported = 1;
    static constexpr int ImportedWithWarnings = 2;
    static constexpr int Failed = 3;

    // Made with the descriptor's filter for the path; the status text is the
    // filter's description.
    SImportFileEntry(const std::wstring& path, CImportDllInfo* info);
    ~SImportFileEntry();
    SImportFileEntry(const SImportFileEntry&) = delete;
    SImportFileEntry& operator=(const SImportFileEntry&) = delete;

    int state = Pending;
    std::wstring sourcePath;
    std::wstring targetPath;
    std::wstring statusText;
    // The status text then opens the filter's messages.
    bool hasMessages = false;
    CImportDllInfo* descriptor = nullptr;
    std::unique_ptr<CImportFilter> filter;
    // The file's size when added, or 1 (empty or unreadable), for the progress.
    std::int64_t weight = 1;
    // -1 while the row is not running.
    int percent = -1;
};

// The file's length in bytes, or 1 when it is empty or cannot be opened.
std::int64_t ImportFileWeight(const std::wstring& path);
// The description part of a file filter text ("Description|*.ext"); empty
// without a bar.
std::wstring FilterDescription(const std::wstring& filterText);
