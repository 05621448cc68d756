#pragma once
// The file-open, file-save and folder dialogs of every window, with the
// per-row folder memory (rows as in core/FolderMemory.h).

#include "core/TextOrId.h"

#include <filesystem>
#include <string>
#include <vector>

namespace plat {
class Wnd;
}

// fileName: initial name in, chosen path out. With a selection list the
// dialog allows several files: the list receives them all and fileName the
// first. selectedFilter receives the chosen type as "name|pattern".
bool ShowFileOpenDialog(int row, plat::Wnd* parent, const std::wstring& title, const TextOrId& filter,
                        const std::wstring& defaultExt, std::filesystem::path& fileName, bool addToRecent,
                        std::vector<std::filesystem::path>* selection = nullptr,
                        std::wstring* selectedFilter = nullptr);
bool ShowFileSaveDialog(int row, plat::Wnd* parent, const std::wstring& title, const TextOrId& filter,
                        const std::wstring& defaultExt, std::filesystem::path& fileName, bool addToRecent,
                        bool overwritePrompt);
// folder: selected at the start, the choice (ending in "/") after it.
bool BrowseForFolder(plat::Wnd* parent, std::filesystem::path& folder);
