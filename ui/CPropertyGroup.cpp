/*
 * Keeps a group's properties as raw pointers in insertion order and finds them by name with a
 * linear scan. Intersect builds a new group from the properties two groups share, as clones. The
 * destructor frees only the properties flagged as owned by the group.
 */
#include "ui/CPropertyGroup.h"

#include "ui/CProperty.h"

#include <algorithm>
#include <typeinfo>

CPropertyGroup::CPropertyGroup(std::wstring name) : m_name(std::move(name)) {}

CPropertyGroup::~CPropertyGroup()
{
    // Properties with the flag clear belong elsewhere and outlive the group.
    for (CProperty* property : m_properties) {
        if (property->IsOwnedByGroup())
            delete property;
    }
}

void CPropertyGroup::AddProperty(CProperty* property)
{
    m_properties.push_back(property);
}

bool CPropertyGroup::RemoveProperty(CProperty* property)
{
    // Pointers are compared, so only that very object is removed, and only its first entry.
    auto it = std::find(m_properties.begin(), m_properties.end(), property);
    if (it == m_properties.end())
        return false;
    m_properties.erase(it);
    return true;
}

CProperty* CPropertyGroup::FindProperty(const std::wstring& name) const
{
    for (CProperty* property : m_properties) {
        if (property->GetName() == name)
            return property;
    }
    return nullptr;
}

std::unique_ptr<CPropertyGroup> CPropertyGroup::Intersect(const CPropertyGroup& other) const
{
    auto result = std::make_unique<CPropertyGroup>(m_name);
    for (const CProperty* mine : m_properties) {
        // Only the first namesake counts, even when its kind differs.
        const CProperty* theirs = other.FindProperty(mine->GetName());
        // typeid on the objects compares their dynamic classes.
        if (theirs == nullptr || typeid(*theirs) != typeid(*mine))
            continue;
        std::unique_ptr<CProperty> clone = mine->Duplicate();
        if (!mine->HasSameValue(*theirs))
            clone->SetValueValid(false);
        result->AddProperty(clone.release());
    }
    return result;
}
