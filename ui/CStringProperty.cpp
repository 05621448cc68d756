/*
 * Holds a free text for the property grid: it is drawn and copied only while the value is valid,
 * any typed character or a click opens the in-place editor on it, and the edited text comes back
 * trimmed through CommitText. Copying and comparing work only between string properties.
 */
#include "ui/CStringProperty.h"

#include "ui/PropertyEditing.h"
#include "ui/PropertyText.h"

CStringProperty::CStringProperty(std::wstring name, std::wstring description, std::wstring value, bool readOnly)
    : CProperty(std::move(name), std::move(description), readOnly), m_value(std::move(value))
{
}

// Any stored value, even an empty one, makes the property valid again.
void CStringProperty::SetValue(std::wstring value)
{
    m_value = std::move(value);
    SetValueValid(true);
}

// An invalid value copies as an empty text.
std::wstring CStringProperty::GetCopyText() const
{
    return IsValueValid() ? m_value : std::wstring();
}

void CStringProperty::DrawValue(plat::DC& dc, const RECT& cell) const
{
    if (IsValueValid())
        DrawPropertyText(dc, cell.left + 4, cell.top + 1, m_value, IsReadOnly());
}

// Every character starts editing.
bool CStringProperty::AcceptsChar(UINT) const
{
    return true;
}

// Typing over an invalid value starts from an empty text and marks it valid before the editor
// opens with the typed character.
void CStringProperty::OnChar(plat::Wnd& grid, plat::Font* font, RECT cell, UINT ch)
{
    if (!IsValueValid())
        m_value.clear();
    SetValueValid(true);
    OpenPropertyEditor(grid, font, cell, m_value, true, this, 0, ch);
}

void CStringProperty::OnClick(plat::Wnd& grid, plat::Font* font, RECT cell, POINT)
{
    // A disagreeing selection stays untouched unless the user types.
    if (!IsValueValid())
        m_value.clear();
    OpenPropertyEditor(grid, font, cell, m_value, IsValueValid(), this, 0, 0);
}

// Sources of any other property type are ignored.
void CStringProperty::CopyValueFrom(const CProperty& other)
{
    if (const auto* source = dynamic_cast<const CStringProperty*>(&other))
        SetValue(source->m_value);
}

// Properties of any other type never compare equal.
bool CStringProperty::EqualsValue(const CProperty& other) const
{
    const auto* source = dynamic_cast<const CStringProperty*>(&other);
    return source != nullptr && m_value == source->m_value;
}

std::unique_ptr<CProperty> CStringProperty::Clone() const
{
    // The clone carries only the value: empty name and description, and not read-only.
    return std::make_unique<CStringProperty>(L"", L"", m_value, false);
}

void CStringProperty::CommitText(std::wstring text)
{
    SetValue(TrimPropertyText(text));
}
