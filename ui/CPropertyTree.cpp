/*
 * Holds groups as raw pointers in order and matches groups and properties by name. Intersect
 * merges two trees group by group through CPropertyGroup::Intersect. ApplyValuesFrom pushes
 * another tree's values into this tree's namesakes.
 */
#include "ui/CPropertyTree.h"

#include "ui/CProperty.h"
#include "ui/CPropertyGroup.h"

CPropertyTree::~CPropertyTree()
{
    // Groups with the flag clear are left to their other owner.
    for (CPropertyGroup* group : m_groups) {
        if (group->IsOwnedByTree())
            delete group;
    }
}

void CPropertyTree::AddGroup(CPropertyGroup* group)
{
    m_groups.push_back(group);
}

void CPropertyTree::AddGroupFirst(CPropertyGroup* group)
{
    m_groups.insert(m_groups.begin(), group);
}

CPropertyGroup* CPropertyTree::FindGroup(const std::wstring& name) const
{
    for (CPropertyGroup* group : m_groups) {
        if (group->GetName() == name)
            return group;
    }
    return nullptr;
}

CPropertyGroup* CPropertyTree::GetFirstGroup() const
{
    return m_groups.empty() ? nullptr : m_groups.front();
}

std::unique_ptr<CPropertyTree> CPropertyTree::Intersect(const CPropertyTree& other) const
{
    auto result = std::make_unique<CPropertyTree>();
    for (const CPropertyGroup* mine : m_groups) {
        // Only the first group of that name in the other tree is compared.
        const CPropertyGroup* theirs = other.FindGroup(mine->GetName());
        if (theirs == nullptr)
            continue;
        std::unique_ptr<CPropertyGroup> common = mine->Intersect(*theirs);
        // A group with nothing in common is dropped, and the unique_ptr frees it.
        if (common->GetCount() == 0)
            continue;
        // One expanded source is enough to show the merged group expanded.
        if (mine->IsCollapsed() && theirs->IsCollapsed())
            common->Collapse();
        result->AddGroup(common.release());
    }
    return result;
}

void CPropertyTree::ApplyValuesFrom(const CPropertyTree& source)
{
    for (const CPropertyGroup* from : source.m_groups) {
        CPropertyGroup* to = FindGroup(from->GetName());
        if (to == nullptr)
            continue;
        for (const CProperty* value : from->GetProperties()) {
            // Properties this tree lacks are skipped, and only the first namesake receives the
            // value.
            if (CProperty* target = to->FindProperty(value->GetName()))
                target->ApplyValueFrom(*value);
        }
    }
}
