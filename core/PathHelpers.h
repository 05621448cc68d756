#pragma once
// Path and file-name helpers of the file dialogs and of windows that show
// long paths in little room.

#include "core/ITextExtent.h"
#include "core/ModuleHandle.h"

#include <filesystem>
#include <string>
#include <vector>

// The path without its last element: /a/b.txt gives /a, /b.txt gives /, a
// bare name gives the empty path.
std::filesystem::path RemoveFileSpec(const std::filesystem::path& path);
// The folder of a path: last element removed, "." and ".." resolved, no
// trailing "/" except for the root itself.
std::filesystem::path GetPathFolder(const std::filesystem::path& path);
// The file of a loaded module, or of the program for nullptr; empty when unknown.
std::filesystem::path GetModuleFilePath(HMODULE module);
std::filesystem::path GetModuleFolder(HMODULE module = nullptr);

// Every run of characters that no file name may hold (control characters,
// " * / : < > ? \ |) becomes one underscore.
std::wstring MakeValidFileName(const std::wstring& text);
// Makes the name end in " (n)", replacing a number suffix it already has.
void SetNumberSuffix(std::wstring& name, int n);

// Shortens the text with "..." until it is at most maxWidth pixels wide. In
// path mode the folders between the first and the last "/" are shortened
// first, the file name only when that is not enough; keepEnd keeps the end of
// the shortened part instead of its beginning. Answers the width last measured.
int CompactPathToWidth(std::wstring& text, const ITextExtent& extent, int maxWidth, bool pathMode, bool keepEnd);

// The filter strings of one document type: display name and extension with its point.
struct DocumentTypeFilter {
    std::wstring filterName;
    std::wstring filterExt;
};
// "name|*ext|" for every document type, and the first type's extension without its point.
void GetDocumentFileFilter(const std::vector<DocumentTypeFilter>& types, std::wstring& filter,
                           std::wstring& defaultExt);
