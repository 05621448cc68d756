/*
 * Sub-folders are found and sorted through the name map kept beside the child list.
 */
#include "exchange/mdfimport/CLogicalFolder.h"

#include <algorithm>

CLogicalFolder::FolderPtr CLogicalFolder::FindFolder(const std::wstring& name) const
{
    const auto found = m_folders.find(name);
    return found == m_folders.end() ? nullptr : found->second;
}

void CLogicalFolder::AddFolder(const FolderPtr& folder)
{
    // A duplicate name leaves the map as it was, so the child list gets no second entry either.
    if (m_folders.emplace(folder->GetName(), folder).second)
        AddChild(folder);
}

void CLogicalFolder::SortFolders()
{
    // A child that is not a folder leaves this level and everything below it unsorted.
    if (GetChildren().size() != m_folders.size())
        return;
    // The map is ordered by code units already.
    ClearChildren();
    for (const auto& [name, folder] : m_folders) {
        AddChild(folder);
        folder->SortFolders();
    }
}
