#pragma once

#include "ui/CProperty.h"
#include "ui/IInPlaceEditInputFilter.h"

// A double, edited as text in the user's number format.
class CFloatProperty : public CProperty, public IInPlaceEditInputFilter {
public:
    CFloatProperty(std::wstring name, std::wstring description, double value, bool readOnly);

    double GetValue() const { return m_value; }
    void SetValue(double value);
    // Pulls the value into [min, max], notifying; a NaN stays as it is.
    bool Clamp(double min, double max);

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
    std::wstring TextForm() const;
    void Store(double value);

    double m_value;
};
