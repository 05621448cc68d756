/*
 * Holds a yes/no property value and edits it in place in the grid. Keys and clicks on the check
 * box go through Store, which records the old value, marks the value valid and tells listeners.
 * Afterwards the grid hears either NotifyValueCommitted or NotifyEditEnded. When the value is
 * invalid, a key counts as a change even if it names the value m_value already holds.
 */
#include "ui/CBooleanProperty.h"

#include "ui/PropertyEditing.h"
#include "ui/PropertyText.h"

CBooleanProperty::CBooleanProperty(std::wstring name, std::wstring description, bool value, bool readOnly)
    : CProperty(std::move(name), std::move(description), readOnly), m_value(value)
{
}

void CBooleanProperty::Store(bool value)
{
    // Listeners get the previous value as a pointer to one byte, 1 for true and 0 for false;
    // CopyValueFrom passes it the same way.
    const BYTE old = m_value ? 1 : 0;
    m_value = value;
    SetValueValid(true);
    NotifyListeners(&old);
}

void CBooleanProperty::SetValue(bool value)
{
    Store(value);
}

std::wstring CBooleanProperty::GetCopyText() const
{
    return NoCopyText;
}

void CBooleanProperty::DrawValue(plat::DC& dc, const RECT& cell) const
{
    DrawCheckBoxValue(dc, cell, m_value, IsValueValid(), IsReadOnly());
}

bool CBooleanProperty::AcceptsChar(UINT ch) const
{
    if (IsPropertyControlChar(ch))
        return true;
    switch (ch) {
    // J, Y and N set the value directly; Space and Enter toggle it.
    case L'J': case L'N': case L'Y': case L'j': case L'n': case L'y': case L' ': case L'\r':
        return true;
    default:
        return false;
    }
}

void CBooleanProperty::OnChar(plat::Wnd& grid, plat::Font*, RECT, UINT ch)
{
    bool value = false;
    bool changed = false;
    switch (ch) {
    case L'J': case L'Y': case L'j': case L'y':
        value = true;
        // A key that repeats a valid value only ends the edit. On an invalid value it commits, so
        // Y on an invalid false still stores true.
        changed = !(m_value && IsValueValid());
        break;
    case L'N': case L'n':
        value = false;
        changed = m_value || !IsValueValid();
        break;
    case L' ': case L'\r':
        // Toggling an invalid value flips whatever m_value holds.
        value = !m_value;
        changed = true;
        break;
    default:
        NotifyGridOfEdit(grid, NotifyEditEnded);
        return;
    }
    if (changed) {
        Store(value);
        NotifyGridOfEdit(grid, NotifyValueCommitted);
    } else {
        NotifyGridOfEdit(grid, NotifyEditEnded);
    }
}

void CBooleanProperty::OnClick(plat::Wnd& grid, plat::Font*, RECT cell, POINT point)
{
    // Only a click in the check box square toggles: with a cell 16 high, point.x must be below 18.
    // Anything further right ends the edit.
    if (point.x >= cell.Height() + 2) {
        NotifyGridOfEdit(grid, NotifyEditEnded);
        return;
    }
    // An invalid value becomes true on a click rather than flipping.
    Store(IsValueValid() ? !m_value : true);
    NotifyGridOfEdit(grid, NotifyValueCommitted);
}

void CBooleanProperty::CopyValueFrom(const CProperty& other)
{
    const auto* source = dynamic_cast<const CBooleanProperty*>(&other);
    // Properties of another type are ignored and nobody is notified.
    if (source == nullptr)
        return;
    const BYTE old = m_value ? 1 : 0;
    m_value = source->m_value;
    NotifyListeners(&old);
}

bool CBooleanProperty::EqualsValue(const CProperty& other) const
{
    const auto* source = dynamic_cast<const CBooleanProperty*>(&other);
    return source != nullptr && m_value == source->m_value;
}

std::unique_ptr<CProperty> CBooleanProperty::Clone() const
{
    // The clone carries only the value, with empty name and description, and is not read-only.
    return std::make_unique<CBooleanProperty>(L"", L"", m_value, false);
}
