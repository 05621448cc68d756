/*
 * Keeps a last folder and a default folder for each of three rows in process-wide arrays. Rows
 * outside 0..2 are ignored, or answer an empty path. When the last folder is empty, GetLastFolder
 * copies the default into it, so later changes to the default no longer reach that row.
 */
#include "core/FolderMemory.h"

#include <array>
#include <string>

namespace {

constexpr int kRows = 3;
std::array<std::filesystem::path, kRows> g_lastFolders;
std::array<std::filesystem::path, kRows> g_defaultFolders;

bool IsRow(int row) { return row >= 0 && row < kRows; }

std::filesystem::path WithTrailingSeparator(const std::filesystem::path& folder)
{
    std::string text = folder.native();
    // An empty folder stays empty, so setting "" makes the row fall back to its default again.
    if (!text.empty() && text.back() != '/')
        text += '/';
    return text;
}

} // namespace

std::filesystem::path GetLastFolder(int row)
{
    if (!IsRow(row))
        return {};
    std::filesystem::path& last = g_lastFolders[static_cast<std::size_t>(row)];
    if (last.empty())
        last = g_defaultFolders[static_cast<std::size_t>(row)];
    return last;
}

void SetLastFolder(int row, const std::filesystem::path& folder)
{
    if (IsRow(row))
        g_lastFolders[static_cast<std::size_t>(row)] = WithTrailingSeparator(folder);
}

void SetDefaultFolder(int row, const std::filesystem::path& folder)
{
    if (IsRow(row))
        g_defaultFolders[static_cast<std::size_t>(row)] = WithTrailingSeparator(folder);
}
