#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CProperty;

// A named, ordered set of properties. Destroying the group deletes the
// properties whose owned-by-group flag is set; removing one never deletes it.
class CPropertyGroup {
public:
    explicit CPropertyGroup(std::wstring name);
    ~CPropertyGroup();
    CPropertyGroup(const CPropertyGroup&) = delete;
    CPropertyGroup& operator=(const CPropertyGroup&) = delete;

    void AddProperty(CProperty* property);
    bool RemoveProperty(CProperty* property);
    CProperty* FindProperty(const std::wstring& name) const;

    void Collapse() { m_collapsed = true; }
    void Expand() { m_collapsed = false; }
    bool IsCollapsed() const { return m_collapsed; }

    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_properties.size()); }
    const std::vector<CProperty*>& GetProperties() const { return m_properties; }

    const std::wstring& GetName() const { return m_name; }
    void SetName(std::wstring name) { m_name = std::move(name); }
    bool IsOwnedByTree() const { return m_ownedByTree; }
    void SetOwnedByTree(bool owned) { m_ownedByTree = owned; }

    // The properties both groups have by name and kind, as owned clones whose
    // value is marked not valid where the two disagree.
    std::unique_ptr<CPropertyGroup> Intersect(const CPropertyGroup& other) const;

private:
    std::wstring m_name;
    bool m_collapsed = false;
    bool m_ownedByTree = true;
    std::vector<CProperty*> m_properties;
};
