#pragma once

#include "ui/CProperty.h"

// A yes/no value, toggled by keys and clicks on its check box; no editor.
class CBooleanProperty : public CProperty {
public:
    CBooleanProperty(std::wstring name, std::wstring description, bool value, bool readOnly);

    bool GetValue() const { return m_value; }
    void SetValue(bool value);

    std::wstring GetCopyText() const override;
    void DrawValue(plat::DC& dc, const RECT& cell) const override;
    bool AcceptsChar(UINT ch) const override;
    void OnChar(plat::Wnd& grid, plat::Font* font, RECT cell, UINT ch) override;
    void OnClick(plat::Wnd& grid, plat::Font* font, RECT cell, POINT point) override;
    void CopyValueFrom(const CProperty& other) override;
    bool EqualsValue(const CProperty& other) const override;
    std::unique_ptr<CProperty> Clone() const override;

private:
    // Stores, makes the value valid and notifies.
    void Store(bool value);

    bool m_value;
};
