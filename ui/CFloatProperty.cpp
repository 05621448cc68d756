/*
 * Keeps a double that is edited as text in an in-place editor opened from the grid. Every change
 * goes through Store, which notifies listeners with a pointer to the previous value; SetValue also
 * marks the value valid first. CommitText turns the edited text back into the value.
 */
#include "ui/CFloatProperty.h"

#include "ui/PropertyEditing.h"
#include "ui/PropertyText.h"

CFloatProperty::CFloatProperty(std::wstring name, std::wstring description, double value, bool readOnly)
    : CProperty(std::move(name), std::move(description), readOnly), m_value(value)
{
}

void CFloatProperty::Store(double value)
{
    // Listeners get the old value through a pointer to this local, which lives until
    // NotifyListeners returns.
    const double old = m_value;
    m_value = value;
    NotifyListeners(&old);
}

void CFloatProperty::SetValue(double value)
{
    // Marked valid before storing, so listeners already see a valid value.
    SetValueValid(true);
    Store(value);
}

bool CFloatProperty::Clamp(double min, double max)
{
    // Comparisons with NaN are false, so a NaN reaches the else branch, stays unchanged and
    // returns false.
    if (m_value < min)
        Store(min);
    else if (m_value > max)
        Store(max);
    else
        return false;
    return true;
}

std::wstring CFloatProperty::TextForm() const
{
    // Up to 16 significant digits: 0.1 shows as 0.1, and 1.0/3 as 0.3333333333333333.
    return FormatPropertyDouble(L"%.16g", m_value);
}

std::wstring CFloatProperty::GetCopyText() const
{
    return IsValueValid() ? TextForm() : std::wstring();
}

void CFloatProperty::DrawValue(plat::DC& dc, const RECT& cell) const
{
    if (IsValueValid())
        DrawPropertyText(dc, cell.left + 4, cell.top + 1, TextForm(), IsReadOnly());
}

bool CFloatProperty::AcceptsChar(UINT ch) const
{
    // Both ',' and '.' pass, and 'E' or 'e' allow an exponent.
    return IsPropertyControlChar(ch) || ch == L',' || ch == L'-' || ch == L'.' || (ch >= L'0' && ch <= L'9')
           || ch == L'E' || ch == L'e';
}

void CFloatProperty::OnChar(plat::Wnd& grid, plat::Font* font, RECT cell, UINT ch)
{
    // The typed key goes to the editor; a click passes 0 instead.
    OpenPropertyEditor(grid, font, cell, TextForm(), true, this, 0, ch);
}

void CFloatProperty::OnClick(plat::Wnd& grid, plat::Font* font, RECT cell, POINT)
{
    OpenPropertyEditor(grid, font, cell, TextForm(), true, this, 0, 0);
}

void CFloatProperty::CopyValueFrom(const CProperty& other)
{
    if (const auto* source = dynamic_cast<const CFloatProperty*>(&other))
        Store(source->m_value);
}

bool CFloatProperty::EqualsValue(const CProperty& other) const
{
    const auto* source = dynamic_cast<const CFloatProperty*>(&other);
    return source != nullptr && m_value == source->m_value;
}

std::unique_ptr<CProperty> CFloatProperty::Clone() const
{
    return std::make_unique<CFloatProperty>(L"", L"", m_value, false);
}

void CFloatProperty::CommitText(std::wstring text)
{
    const std::wstring trimmed = TrimPropertyText(text);
    // Blank or whitespace-only text keeps the current value.
    if (!trimmed.empty())
        SetValue(ParsePropertyDouble(trimmed));
}
