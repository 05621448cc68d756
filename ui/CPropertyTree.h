#pragma once

#include <memory>
#include <string>
#include <vector>

class CPropertyGroup;

// An ordered list of groups. Destroying the tree deletes the groups whose
// owned-by-tree flag is set.
class CPropertyTree {
public:
    CPropertyTree() = default;
    ~CPropertyTree();
    CPropertyTree(const CPropertyTree&) = delete;
    CPropertyTree& operator=(const CPropertyTree&) = delete;

    void AddGroup(CPropertyGroup* group);
    void AddGroupFirst(CPropertyGroup* group);
    CPropertyGroup* FindGroup(const std::wstring& name) const;
    CPropertyGroup* GetFirstGroup() const;
    const std::vector<CPropertyGroup*>& GetGroups() const { return m_groups; }

    // Groups and properties present in both trees, as clones; empty groups are
    // left out, and a group is collapsed only when both sources are.
    std::unique_ptr<CPropertyTree> Intersect(const CPropertyTree& other) const;
    // Every matched, editable property takes the source's valid values.
    void ApplyValuesFrom(const CPropertyTree& source);

private:
    std::vector<CPropertyGroup*> m_groups;
};
