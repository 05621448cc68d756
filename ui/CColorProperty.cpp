/*
 * Holds one colour for the property grid and shows it as a swatch followed by "#RRGGBB" text. Text
 * edits reach SetFromText through CommitText, and dialog edits arrive through OnClick. Both store
 * through Store, which notifies listeners with the old colour. SetColor and Clone set the colour
 * without notifying.
 */
#include "ui/CColorProperty.h"

#include "core/ColorOrder.h"
#include "ui/CColorChooser.h"
#include "ui/CGuiFontDialog.h"
#include "ui/PropertyEditing.h"
#include "ui/PropertyText.h"

#include <cwchar>
#include <cwctype>

CColorProperty::CColorProperty(std::wstring name, std::wstring description, COLORREF color, bool readOnly)
    : CProperty(std::move(name), std::move(description), readOnly), m_color(color)
{
}

void CColorProperty::SetColor(COLORREF color)
{
    m_color = color;
    // Setting any colour makes the value valid again, so drawing and copying show it.
    SetValueValid(true);
}

void CColorProperty::Store(COLORREF color)
{
    const COLORREF old = m_color;
    SetColor(color);
    // Listeners receive a pointer to the previous colour.
    NotifyListeners(&old);
}

void CColorProperty::SetFromText(const std::wstring& text)
{
    const wchar_t* digits = text.c_str();
    if (*digits == L'#')
        ++digits;
    // Only the three colour bytes: a top byte would mark the COLORREF as a
    // palette or system colour for the drawing code.
    const long value = std::wcstol(digits, nullptr, 16);
    // The hex value is read in 0xRRGGBB order, so "#FF8000" gives 0xFF8000 before RgbToColorRef
    // converts it.
    Store(RgbToColorRef(static_cast<DWORD>(value)));
}

std::wstring CColorProperty::TextForm() const
{
    wchar_t buffer[16];
    // ColorRefToRgb gives back the 0xRRGGBB order, which is printed as six upper-case digits.
    std::swprintf(buffer, std::size(buffer), L"#%06X", static_cast<unsigned>(ColorRefToRgb(m_color)));
    return buffer;
}

std::wstring CColorProperty::GetCopyText() const
{
    // An invalid value copies as empty text.
    return IsValueValid() ? TextForm() : std::wstring();
}

void CColorProperty::DrawValue(plat::DC& dc, const RECT& cell) const
{
    DrawColorSwatch(dc, cell, IsValueValid(), m_color, IsReadOnly());
    if (IsValueValid())
        DrawPropertyText(dc, cell.left + cell.Height() + 5, cell.top + 1, TextForm(), IsReadOnly());
}

bool CColorProperty::AcceptsChar(UINT ch) const
{
    // Only '#', ASCII hex digits and the editor's control characters pass; the ch < 0x80 test
    // keeps non-ASCII characters out.
    return IsPropertyControlChar(ch) || ch == L'#' || (ch < 0x80 && std::iswxdigit(static_cast<wint_t>(ch)));
}

void CColorProperty::OnChar(plat::Wnd& grid, plat::Font* font, RECT cell, UINT ch)
{
    // The typed character is passed on, so the editor opens with it.
    OpenPropertyEditor(grid, font, cell, TextForm(), true, this, 0, ch);
}

void CColorProperty::OnClick(plat::Wnd& grid, plat::Font* font, RECT cell, POINT point)
{
    // A click at x of at least the cell height plus 2, right of the swatch area DrawValue uses,
    // edits the text. A click nearer the left edge runs the colour dialog.
    if (point.x >= cell.Height() + 2) {
        OpenPropertyEditor(grid, font, cell, TextForm(), true, this, 0, 0);
        return;
    }
    CColorChooser chooser(&grid);
    if (chooser.Choose(m_color) == plat::IDOK)
        Store(chooser.GetColor());
    // The grid hears the commit after the dialog whether or not a colour was chosen.
    NotifyGridOfEdit(grid, NotifyValueCommitted);
}

void CColorProperty::CopyValueFrom(const CProperty& other)
{
    // A property of another type is ignored. A copy notifies listeners but leaves the valid flag
    // as it was.
    if (const auto* source = dynamic_cast<const CColorProperty*>(&other)) {
        const COLORREF old = m_color;
        m_color = source->m_color;
        NotifyListeners(&old);
    }
}

bool CColorProperty::EqualsValue(const CProperty& other) const
{
    const auto* source = dynamic_cast<const CColorProperty*>(&other);
    return source != nullptr && m_color == source->m_color;
}

std::unique_ptr<CProperty> CColorProperty::Clone() const
{
    return std::make_unique<CColorProperty>(L"", L"", m_color, false);
}

void CColorProperty::CommitText(std::wstring text)
{
    const std::wstring trimmed = TrimPropertyText(text);
    // Blank text leaves the colour unchanged.
    if (!trimmed.empty())
        SetFromText(trimmed);
}
