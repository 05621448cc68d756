/*
 * Declares a text property of the property grid that also takes the in-place editor's text back
 * through CommitText.
 */
#pragma once

#include "ui/CProperty.h"
#include "ui/IInPlaceEditInputFilter.h"

// A free text. It never tells listeners: its owners read it when they apply
// the edited tree.
class CStringProperty : public CProperty, public IInPlaceEditInputFilter {
public:
    CStringProperty(std::wstring name, std::wstring description, std::wstring value, bool readOnly);

    std::wstring GetValue() const { return m_value; }
    void SetValue(std::wstring value);

    std::wstring GetCopyText() const override;
    void DrawValue(plat::DC& dc, const RECT& cell) const override;
    bool AcceptsChar(UINT ch) const override;
    void OnChar(plat::Wnd& grid, plat::Font* font, RECT cell, UINT ch) override;
    void OnClick(plat::Wnd& grid, plat::Font* font, RECT cell, POINT point) override;
    void CopyValueFrom(const CProperty& other) override;
    bool EqualsValue(const CProperty& other) const override;
    std::unique_ptr<CProperty> Clone() const override;

    void CommitText(std::wstring text) override;

private:
    // Kept as is while the value is invalid, though then neither drawn nor copied; typing or
    // clicking clears it first.
    std::wstring m_value;
};
