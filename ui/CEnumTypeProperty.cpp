/*
 * Holds the choice of a value table as an index into entries built from the given stores, with
 * entry 0 standing for no table. SetEnumTypeLists rebuilds the entries and clamps the index
 * through SelectIndex, which notifies listeners with the old index. A key or click opens a
 * drop-down list that is handed this property; GetCount, GetText and SelectIndex serve it.
 */
#include "ui/CEnumTypeProperty.h"

#include "core/ResourceString.h"
#include "ui/CTextChoiceDropDownList.h"
#include "ui/IEnumTypeTableSource.h"
#include "ui/PropertyEditing.h"

#include <algorithm>
#include <cwchar>

namespace {
constexpr UINT IDS_NO_ENUM_TYPE = 10040; // "(none)"
}

CEnumTypeProperty::CEnumTypeProperty(std::wstring name, std::wstring description, bool readOnly)
    : CProperty(std::move(name), std::move(description), readOnly)
{
}

void CEnumTypeProperty::SetEnumTypeLists(const std::vector<const IEnumTypeTableSource*>& stores)
{
    // A refresh may pass m_stores itself; the copy is then skipped.
    if (&stores != &m_stores)
        m_stores = stores;
    // Restarts from the single "no table" entry, then appends each store's tables in store order.
    m_entries.assign(1, Entry{});
    for (const IEnumTypeTableSource* store : m_stores) {
        for (std::int32_t i = 0; i < store->GetTableCount(); ++i)
            m_entries.push_back({store->GetTable(i), store->GetTableName(i)});
    }
    // Clamps an index left from a longer list and notifies; e.g. index 5 with 3 entries becomes 2.
    SelectIndex(m_index);
    // With only "no table" there is nothing to choose, so the property turns read-only.
    SetReadOnly(m_entries.size() == 1);
}

const EnumTypeDefinition* CEnumTypeProperty::GetSelectedEntry() const
{
    // Out of range gives null, the same as entry 0.
    if (m_index < 0 || static_cast<std::size_t>(m_index) >= m_entries.size())
        return nullptr;
    return m_entries[static_cast<std::size_t>(m_index)].table;
}

void CEnumTypeProperty::SelectByText(const std::wstring& text)
{
    const std::int32_t count = GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        if (GetText(i) == text) {
            SelectIndex(i);
            return;
        }
    }
    // Case-insensitive matches are tried only after every exact one, so an exact match wins even
    // when a case-insensitive one comes earlier.
    for (std::int32_t i = 0; i < count; ++i) {
        if (::wcscasecmp(GetText(i).c_str(), text.c_str()) == 0) {
            SelectIndex(i);
            return;
        }
    }
    // No match at all falls back to entry 0.
    SelectIndex(0);
}

void CEnumTypeProperty::SelectIndex(std::int32_t index)
{
    // With no entries, last is 0, so the index becomes 0 even then.
    const std::int32_t last = std::max<std::int32_t>(GetCount() - 1, 0);
    const std::int32_t old = m_index;
    m_index = std::clamp<std::int32_t>(index, 0, last);
    // Any selection, clamped or not, counts as a valid value.
    SetValueValid(true);
    NotifyListeners(&old);
}

std::int32_t CEnumTypeProperty::GetCount() const
{
    return static_cast<std::int32_t>(m_entries.size());
}

std::wstring CEnumTypeProperty::GetText(std::int32_t index) const
{
    // Out of range gives an empty text.
    if (index < 0 || index >= GetCount())
        return {};
    const Entry& entry = m_entries[static_cast<std::size_t>(index)];
    // The null-table entry shows the "(none)" resource string instead of its empty name.
    return entry.table == nullptr ? LoadResourceString(IDS_NO_ENUM_TYPE) : entry.name;
}

std::wstring CEnumTypeProperty::GetCopyText() const
{
    return GetText(m_index);
}

void CEnumTypeProperty::DrawValue(plat::DC& dc, const RECT& cell) const
{
    DrawChoiceValueText(dc, cell, IsValueValid(), GetText(m_index), IsReadOnly());
}

bool CEnumTypeProperty::AcceptsChar(UINT) const
{
    return true;
}

void CEnumTypeProperty::OpenList(plat::Wnd& grid, const RECT& cell, std::int32_t preselect, bool openedByPress)
{
    // The list deletes itself when it closes.
    auto* list = new CTextChoiceDropDownList(*this, *this);
    list->Run(grid, CellToScreen(grid, cell), preselect, openedByPress);
}

void CEnumTypeProperty::OnChar(plat::Wnd& grid, plat::Font*, RECT cell, UINT)
{
    // A typed key preselects the current entry only while the value is valid; -1 preselects
    // nothing.
    OpenList(grid, cell, IsValueValid() ? m_index : -1, false);
}

void CEnumTypeProperty::OnClick(plat::Wnd& grid, plat::Font*, RECT cell, POINT)
{
    // A click preselects nothing and tells the list it was opened by a press.
    OpenList(grid, cell, -1, true);
}

void CEnumTypeProperty::CopyValueFrom(const CProperty& other)
{
    if (const auto* source = dynamic_cast<const CEnumTypeProperty*>(&other)) {
        const std::int32_t old = m_index;
        // Only the index is copied, so it names the same table only when both properties hold the
        // same entries.
        m_index = source->m_index;
        NotifyListeners(&old);
    }
}

bool CEnumTypeProperty::EqualsValue(const CProperty& other) const
{
    const auto* source = dynamic_cast<const CEnumTypeProperty*>(&other);
    return source != nullptr && m_index == source->m_index;
}

std::unique_ptr<CProperty> CEnumTypeProperty::Clone() const
{
    // The clone gets an empty name and description; index, stores and entries are copied as they
    // are.
    auto clone = std::make_unique<CEnumTypeProperty>(L"", L"", false);
    clone->m_index = m_index;
    clone->m_stores = m_stores;
    clone->m_entries = m_entries;
    return clone;
}
