#pragma once
// The per-row folder memory of the file dialogs: row 0 documents, row 2
// import sources and test configurations (row 1 has no user). Each row has a
// last folder and a default it falls back to while the last one is empty.
// Stored folders always end with "/". User-interface thread only.

#include <filesystem>

std::filesystem::path GetLastFolder(int row);
void SetLastFolder(int row, const std::filesystem::path& folder);
void SetDefaultFolder(int row, const std::filesystem::path& folder);
