#pragma once
// A group of the signal tree: a data source at the top, or a group named by
// one part of the signals' group paths. Its key is the whole path from the
// top, parts joined by tabs; it lists its children in creation order, and
// the tree that holds it owns them.

#include "kelvora-app/toolboxes/signallist/CSignalListCtrlItem.h"

#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

namespace DM {
class Source;
}

class CSignalGroupItem : public CSignalListCtrlItem {
public:
    // The children list takes its storage from the resource (the tree's arena).
    CSignalGroupItem(CSignalGroupItem* parent, int level, std::wstring name, std::wstring key, bool expanded,
                     std::pmr::memory_resource* storage = std::pmr::get_default_resource());

    bool IsSignal() const override { return false; }
    // 7 when every child is unchecked (or there is none), 8 when every one
    // is checked, else 9; children hidden by the filter count too.
    int GetCheckState() const override;
    void SetCheckState(int state) override;
    std::pair<std::size_t, std::size_t> GetMatchRange(int) const override { return {0, 0}; }
    void ApplyFilter(const WildcardPattern& pattern) override;
    // The pattern without case, prepared once for the whole subtree.
    void ApplyFilter(const std::wstring& pattern);

    // Groups first, then signals; by name (or by symbol for signals),
    // ignoring case in the user's locale. Only the direct children.
    void SortChildren(bool bySymbol);
    // Whether the children were sorted since they were added or since
    // ForgetSorting.
    bool WasSorted() const { return m_sorted; }
    void ForgetSorting() { m_sorted = false; }
    // No filter applied and, unless kept, the expanded state it was made with.
    void ResetState(bool keepExpanded);
    // A data-source group shows its source's name, any other its own name.
    std::wstring GetDisplayName() const;

    bool IsDataSource() const { return m_source != nullptr; }
    DM::Source* GetDataSource() const { return m_source; }
    void SetDataSource(DM::Source* source) { m_source = source; }
    bool IsExpanded() const { return m_expanded; }
    void SetExpanded(bool expanded) { m_expanded = expanded; }
    const std::wstring& GetName() const { return m_name; }
    const std::wstring& GetKey() const { return m_key; }
    void SetNameAndKey(std::wstring name, std::wstring key);
    const std::pmr::vector<CSignalListCtrlItem*>& GetChildren() const { return m_children; }
    void AddChild(CSignalListCtrlItem* child) { m_children.push_back(child); }

private:
    bool m_expanded;
    bool m_madeExpanded;
    bool m_sorted = false;
    std::wstring m_name;
    std::wstring m_key;
    DM::Source* m_source = nullptr;
    std::pmr::vector<CSignalListCtrlItem*> m_children;
};

// Less-than of two texts without case in the user's locale.
bool LessNoCaseInLocale(std::wstring_view a, std::wstring_view b);
