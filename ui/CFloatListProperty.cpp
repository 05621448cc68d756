/*
 * Stores a list of doubles with its XML form and its text, and edits it through CFloatListDlg. The
 * dialog works on a copy; only OK brings that copy back through ApplyValueFrom and marks the value
 * valid, and either way the grid is told the edit was committed. Setting and copying values
 * replace the whole vector without notifying listeners.
 */
#include "ui/CFloatListProperty.h"

#include "core/CXmlArchive.h"
#include "ui/CFloatListDlg.h"
#include "ui/PropertyEditing.h"
#include "ui/PropertyText.h"

CFloatListProperty::CFloatListProperty(std::wstring name, std::wstring description, bool readOnly)
    : CProperty(std::move(name), std::move(description), readOnly)
{
}

bool CFloatListProperty::GetAt(std::int32_t index, double& value) const
{
    // Out of range returns false and leaves value as it was.
    if (index < 0 || static_cast<std::size_t>(index) >= m_values.size())
        return false;
    value = m_values[static_cast<std::size_t>(index)];
    return true;
}

void CFloatListProperty::SetValues(std::vector<double> values)
{
    m_values = std::move(values);
    // Any list set here, even an empty one, counts as a valid value.
    SetValueValid(true);
}

void CFloatListProperty::Save(CXmlArchive& archive) const
{
    // Each value becomes a "value" child, in list order.
    archive.BeginElement("FloatListProperty", true);
    for (double value : m_values)
        archive.AddElementDouble("value", value);
    archive.EndElement(true);
}

void CFloatListProperty::Load(CXmlArchive& archive)
{
    // Cleared first, so a missing element leaves an empty list rather than the old one.
    m_values.clear();
    if (!archive.FindElement("FloatListProperty", false, true))
        return;
    CXmlArchive list = archive.GetElementArchive(true);
    std::string name;
    for (bool more = list.NextElement(name, false); more; more = list.NextElement(name, true)) {
        double value = 0.0;
        // Children of other names, or ones that do not read as a double, are skipped.
        if (name == "value" && list.GetDouble(value))
            m_values.push_back(value);
    }
}

std::wstring CFloatListProperty::GetCopyText() const
{
    // An invalid value copies as "{}", the same as an empty list.
    if (!IsValueValid())
        return L"{}";
    const std::wstring separator = GetUserListSeparator();
    std::wstring text;
    for (double value : m_values) {
        // E.g. 1.5 and 2 with ";" as the list separator give "{1.5; 2}".
        if (!text.empty())
            text += separator + L" ";
        text += FormatPropertyDouble(L"%g", value);
    }
    return L"{" + text + L"}";
}

void CFloatListProperty::DrawValue(plat::DC& dc, const RECT& cell) const
{
    // Nothing is drawn while the value is invalid.
    if (IsValueValid())
        DrawPropertyText(dc, cell.left + 4, cell.top + 1, GetCopyText(), IsReadOnly());
}

bool CFloatListProperty::AcceptsChar(UINT) const
{
    // Every key opens the dialog, whatever it is.
    return true;
}

void CFloatListProperty::Edit(plat::Wnd& grid)
{
    CFloatListDlg dialog(*this, &grid);
    if (dialog.DoModal() == plat::IDOK) {
        ApplyValueFrom(dialog.GetWorkingProperty());
        SetValueValid(true);
    }
    // Sent after Cancel too.
    NotifyGridOfEdit(grid, NotifyValueCommitted);
}

void CFloatListProperty::OnChar(plat::Wnd& grid, plat::Font*, RECT, UINT)
{
    Edit(grid);
}

void CFloatListProperty::OnClick(plat::Wnd& grid, plat::Font*, RECT, POINT)
{
    Edit(grid);
}

void CFloatListProperty::CopyValueFrom(const CProperty& other)
{
    // Validity is left unchanged.
    if (const auto* source = dynamic_cast<const CFloatListProperty*>(&other))
        m_values = source->m_values;
}

bool CFloatListProperty::EqualsValue(const CProperty& other) const
{
    const auto* source = dynamic_cast<const CFloatListProperty*>(&other);
    // Element-wise ==, so a NaN makes two lists differ.
    return source != nullptr && m_values == source->m_values;
}

std::unique_ptr<CProperty> CFloatListProperty::Clone() const
{
    auto clone = std::make_unique<CFloatListProperty>(L"", L"", false);
    // Only the values are copied; the clone's name and description are empty.
    clone->m_values = m_values;
    return clone;
}
