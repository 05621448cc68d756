/*
 * Declares a colour property for the grid, shown as a swatch and "#RRGGBB" text. It is edited
 * either in place as text or in the colour dialog, and it also filters which characters the
 * in-place editor accepts.
 */
#pragma once

#include "ui/CProperty.h"
#include "ui/IInPlaceEditInputFilter.h"

// A colour, edited as "#RRGGBB" text or in the colour dialog.
class CColorProperty : public CProperty, public IInPlaceEditInputFilter {
public:
    CColorProperty(std::wstring name, std::wstring description, COLORREF color, bool readOnly);

    COLORREF GetColor() const { return m_color; }
    // Does not notify.
    void SetColor(COLORREF color);
    // "#RRGGBB" or bare hexadecimal digits; notifies.
    void SetFromText(const std::wstring& text);

    std::wstring GetCopyText() const override;
    void DrawValue(plat::DC& dc, const RECT& cell) const override;
    bool AcceptsChar(UINT ch) const override;
    void OnChar(plat::Wnd& grid, plat::Font* font, RECT cell, UINT ch) override;
    void OnClick(plat::Wnd& grid, plat::Font* font, RECT cell, POINT point) override;
    void CopyValueFrom(const CProperty& other) override;
    bool EqualsValue(const CProperty& other) const override;
    std::unique_ptr<CProperty> Clone() const override;

    // Takes the in-place editor's text; blank text keeps the colour.
    void CommitText(std::wstring text) override;

private:
    std::wstring TextForm() const;
    // Sets the colour, then notifies listeners with the previous one.
    void Store(COLORREF color);

    COLORREF m_color;
};
