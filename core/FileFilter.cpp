/*
 * Turns a filter given as text or a string-table id into the name/pattern pairs of a file dialog.
 * Trailing bars are trimmed, the "All Files" pair is appended, the text is split at each "|", and
 * fields are paired until a pair has an empty name.
 */
#include "core/FileFilter.h"

#include "core/ResourceString.h"

namespace {
constexpr UINT kAllFilesFilter = 10071;
}

std::vector<std::pair<std::wstring, std::wstring>> PrepareFileFilter(const TextOrId& filter)
{
    std::wstring text = filter.Resolve();
    const std::size_t lastKept = text.find_last_not_of(L'|');
    text.erase(lastKept == std::wstring::npos ? 0 : lastKept + 1);

    std::wstring allFiles = LoadResourceString(kAllFilesFilter);
    if (allFiles.empty())
        allFiles = L"|All Files|*.*|";
    // Without pairs of its own the list starts with "All Files".
    if (text.empty() && allFiles.front() == L'|')
        allFiles.erase(0, 1);
    text += allFiles;

    std::vector<std::wstring> fields;
    std::size_t begin = 0;
    for (std::size_t bar = text.find(L'|'); bar != std::wstring::npos; bar = text.find(L'|', begin)) {
        fields.push_back(text.substr(begin, bar - begin));
        begin = bar + 1;
    }
    // The platform's list ends at its first empty name.
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    // A last field without a partner is dropped; e.g. "Text|*.txt" plus "|All Files|*.*|" gives
    // the pairs (Text, *.txt) and (All Files, *.*).
    for (std::size_t i = 0; i + 1 < fields.size() && !fields[i].empty(); i += 2)
        pairs.emplace_back(fields[i], fields[i + 1]);
    return pairs;
}
