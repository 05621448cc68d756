#pragma once
// A folder of the selection tree, named after a source or an acquisition.
// Sub-folders are kept by name besides the ordered children; a folder name
// never becomes part of a signal name.

#include "exchange/mdfimport/CStructuredChannel.h"

#include <map>

class CLogicalFolder : public CStructuredChannel {
public:
    using FolderPtr = std::shared_ptr<CLogicalFolder>;

    CLogicalFolder(std::uint8_t state, std::wstring name) : CStructuredChannel(state, std::move(name), nullptr) {}

    bool IsPathComponent() const override { return false; }

    FolderPtr FindFolder(const std::wstring& name) const;
    // The folder is discarded when one of its name exists.
    void AddFolder(const FolderPtr& folder);
    std::size_t GetFolderCount() const { return m_folders.size(); }
    // When every child is a folder: sorts them by name in code-unit order,
    // and so on down. Folders holding channels keep the file's order.
    void SortFolders();

private:
    std::map<std::wstring, FolderPtr> m_folders;
};
