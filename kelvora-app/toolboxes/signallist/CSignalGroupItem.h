#pragma once
// A group of the signal tree: a data source at the top, or a group named by
// one part of the signals' group paths. Its key is the whole path from the
// top, parts joined by tabs; it owns its children in creation order.

#include "kelvora-app/toolboxes/signallist/CSignalListCtrlItem.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace DM {
class Source;
}

class CSignalGroupItem : public CSignalListCtrlItem {
public:
    CSignalGroupItem(CSignalGroupItem* parent, int level, std::wstring name, std::wstring key, bool expanded);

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
    const std::vector<std::unique_ptr<CSignalListCtrlItem>>& GetChildren() const { return m_children; }
    CSignalListCtrlItem* AddChild(std::unique_ptr<CSignalListCtrlItem> child);

private:
    bool m_expanded;
    std::wstring m_name;
    std::wstring m_key;
    DM::Source* m_source = nullptr;
    std::vector<std::unique_ptr<CSignalListCtrlItem>> m_children;
};

// Less-than of two texts without case in the user's locale.
bool LessNoCaseInLocale(std::wstring_view a, std::wstring_view b);
