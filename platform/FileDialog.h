#pragma once
// The platform's file-open, file-save and folder dialogs. Both can be
// answered by a handler instead of a person (scripted runs, tests); without
// one they are shown modally.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace plat {

class Wnd;

// One file type: display name and patterns separated by ";" ("*.a;*.b").
struct FileFilter {
    std::wstring name;
    std::wstring pattern;
};

struct FileDialogRequest {
    bool save = false;
    Wnd* parent = nullptr;
    std::wstring title;
    std::vector<FileFilter> filters;
    // Selected when the dialog opens, counted from 1.
    int filterIndex = 1;
    // Without its point; appended to a typed name that has no extension.
    std::wstring defaultExt;
    std::filesystem::path initialFolder;
    std::filesystem::path fileName;
    bool multiSelect = false;
    bool overwritePrompt = false;
    // There is no recent-documents list on this platform; kept for callers.
    bool addToRecent = false;
};

struct FileDialogResult {
    bool accepted = false;
    std::vector<std::filesystem::path> files;
    // The filter chosen at the end, counted from 1.
    int filterIndex = 1;
};

FileDialogResult RunFileDialog(const FileDialogRequest& request);
// True with the chosen folder; false, chosen unchanged, when cancelled.
bool RunFolderDialog(Wnd* parent, const std::filesystem::path& start, std::filesystem::path& chosen);

using FileDialogHandler = std::function<FileDialogResult(const FileDialogRequest&)>;
using FolderDialogHandler = std::function<bool(const std::filesystem::path& start, std::filesystem::path& chosen)>;
// Install (or, with an empty handler, remove) the answering handler; answer
// the previous one.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);
FolderDialogHandler SetFolderDialogHandler(FolderDialogHandler handler);

} // namespace plat
