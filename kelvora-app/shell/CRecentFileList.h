#pragma once
// The most-recently-used file list of the File menu: a fixed number of
// entries, the newest first, kept in the profile section "Recent File List"
// as "File1", "File2", ...

#include <filesystem>
#include <string>
#include <vector>

class CRecentFileList {
public:
    explicit CRecentFileList(size_t size);

    size_t GetSize() const { return m_entries.size(); }
    // Empty for an index out of range or an unused entry.
    std::wstring GetEntry(size_t index) const;

    // The path (already made full) moves to the front: an equal entry (case
    // ignored) among all but the last is taken out, otherwise the last drops.
    void Add(const std::wstring& fullPath);
    // Removes the first entry equal to the path, case ignored.
    void Remove(const std::wstring& fullPath);

    void ReadList();
    void WriteList() const;

private:
    std::vector<std::wstring> m_entries;
};
