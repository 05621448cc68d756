/*
 * Runs the platform file-open, file-save and folder dialogs. Both file dialogs build their request
 * in MakeRequest, which fills the filter pairs and starts in the folder remembered for the row.
 * After an accepted choice, RememberFolder stores the chosen file's folder back for that row.
 * BrowseForFolder uses no row memory and only normalises the trailing slash.
 */
#include "ui/FileDialogs.h"

#include "core/FileFilter.h"
#include "core/FolderMemory.h"
#include "core/PathHelpers.h"
#include "platform/FileDialog.h"

namespace {

plat::FileDialogRequest MakeRequest(int row, plat::Wnd* parent, const std::wstring& title, const TextOrId& filter,
                                    const std::wstring& defaultExt, const std::filesystem::path& fileName,
                                    bool addToRecent, std::vector<std::pair<std::wstring, std::wstring>>& pairs)
{
    // The pairs are handed back so the open dialog can turn the returned filter index into its
    // name and pattern.
    pairs = PrepareFileFilter(filter);
    plat::FileDialogRequest request;
    request.parent = parent;
    request.title = title;
    for (const auto& [name, pattern] : pairs)
        request.filters.push_back({name, pattern});
    // The index is one-based, so the first filter is chosen at the start.
    request.filterIndex = 1;
    request.defaultExt = defaultExt;
    request.initialFolder = GetLastFolder(row);
    request.fileName = fileName;
    request.addToRecent = addToRecent;
    return request;
}

void RememberFolder(int row, const std::filesystem::path& fileName)
{
    const std::filesystem::path folder = RemoveFileSpec(fileName);
    // An empty folder leaves the row's stored folder as it was.
    if (!folder.empty())
        SetLastFolder(row, folder);
}

} // namespace

bool ShowFileOpenDialog(int row, plat::Wnd* parent, const std::wstring& title, const TextOrId& filter,
                        const std::wstring& defaultExt, std::filesystem::path& fileName, bool addToRecent,
                        std::vector<std::filesystem::path>* selection, std::wstring* selectedFilter)
{
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    plat::FileDialogRequest request = MakeRequest(row, parent, title, filter, defaultExt, fileName, addToRecent, pairs);
    // Several files may be picked only when the caller gives a list to receive them.
    request.multiSelect = selection != nullptr;
    const plat::FileDialogResult result = plat::RunFileDialog(request);
    if (!result.accepted)
        return false;

    if (selection)
        *selection = result.files;
    // No returned file gives an empty path, and RememberFolder then receives that empty path.
    fileName = result.files.empty() ? std::filesystem::path() : result.files.front();
    // The one-based index is checked against the pairs: with index 2 and three pairs, pairs[1] is
    // used. Index 0, or one past the count, leaves selectedFilter unchanged.
    if (selectedFilter && result.filterIndex >= 1 && static_cast<std::size_t>(result.filterIndex) <= pairs.size()) {
        const auto& chosen = pairs[static_cast<std::size_t>(result.filterIndex) - 1];
        *selectedFilter = chosen.first + L"|" + chosen.second;
    }
    RememberFolder(row, fileName);
    return true;
}

bool ShowFileSaveDialog(int row, plat::Wnd* parent, const std::wstring& title, const TextOrId& filter,
                        const std::wstring& defaultExt, std::filesystem::path& fileName, bool addToRecent,
                        bool overwritePrompt)
{
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    plat::FileDialogRequest request = MakeRequest(row, parent, title, filter, defaultExt, fileName, addToRecent, pairs);
    request.save = true;
    request.overwritePrompt = overwritePrompt;
    const plat::FileDialogResult result = plat::RunFileDialog(request);
    if (!result.accepted)
        return false;
    fileName = result.files.empty() ? std::filesystem::path() : result.files.front();
    RememberFolder(row, fileName);
    return true;
}

bool BrowseForFolder(plat::Wnd* parent, std::filesystem::path& folder)
{
    std::filesystem::path chosen;
    // A cancelled dialog or an empty choice leaves folder untouched.
    if (!plat::RunFolderDialog(parent, folder, chosen) || chosen.empty())
        return false;
    std::string text = chosen.native();
    // The slash is added only when missing, so "/home/a" becomes "/home/a/" and "/home/a/" stays
    // as it is.
    if (text.empty() || text.back() != '/')
        text += '/';
    folder = text;
    return true;
}
