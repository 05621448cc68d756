#pragma once

#include "ui/CProperty.h"
#include "ui/IChoiceProperty.h"
#include "ui/ITextProvider.h"

#include <cstdint>
#include <vector>

class EnumTypeDefinition;
class IEnumTypeTableSource;

// The value table attached to a signal, or none, picked from a drop-down list
// of the tables of the document's stores. Entry 0 is always "no table".
class CEnumTypeProperty : public CProperty, public IChoiceProperty, public ITextProvider {
public:
    CEnumTypeProperty(std::wstring name, std::wstring description, bool readOnly);

    // Rebuilds the entries from the stores, keeps the index where it fits,
    // and is editable only when there is a table to choose.
    void SetEnumTypeLists(const std::vector<const IEnumTypeTableSource*>& stores);
    std::int32_t GetSelectedIndex() const { return m_index; }
    // Null for "no table".
    const EnumTypeDefinition* GetSelectedEntry() const;
    // Exact match first, then ignoring case; no match selects "no table".
    void SelectByText(const std::wstring& text);

    void SelectIndex(std::int32_t index) override;
    std::int32_t GetCount() const override;
    std::wstring GetText(std::int32_t index) const override;

    std::wstring GetCopyText() const override;
    void DrawValue(plat::DC& dc, const RECT& cell) const override;
    bool AcceptsChar(UINT ch) const override;
    void OnChar(plat::Wnd& grid, plat::Font* font, RECT cell, UINT ch) override;
    void OnClick(plat::Wnd& grid, plat::Font* font, RECT cell, POINT point) override;
    void CopyValueFrom(const CProperty& other) override;
    bool EqualsValue(const CProperty& other) const override;
    std::unique_ptr<CProperty> Clone() const override;

private:
    struct Entry {
        const EnumTypeDefinition* table = nullptr;
        std::wstring name;
    };

    void OpenList(plat::Wnd& grid, const RECT& cell, std::int32_t preselect, bool openedByPress);

    std::int32_t m_index = 0;
    std::vector<const IEnumTypeTableSource*> m_stores;
    std::vector<Entry> m_entries;
};
