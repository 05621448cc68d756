#include "signals/CSignalAxis.h"

#include "core/ui/CEnumTypeProperty.h"
#include "core/ui/CFloatProperty.h"
#include "core/ui/CPropertyGroup.h"
#include "signals/CSignal.h"
#include "signals/EnumTypeDefinition.h"

#include <cmath>

namespace {

const EnumTypeDefinition* SelectedEnumeration(CSignal& signal)
{
    CEnumTypeProperty* property = signal.GetEnumerationProperty();
    return property ? property->GetSelectedEntry() : nullptr;
}

} // namespace

CSignalAxis::CSignalAxis(CSignal& signal)
    : m_signal(signal), m_unit(std::wstring(), std::wstring(), std::wstring(), false),
      m_axis(std::wstring(), std::wstring(), true, false)
{
}

void CSignalAxis::AddProperties(CPropertyGroup* group)
{
    if (!group)
        return;
    m_axis.SetName(L"Axis");
    m_axis.SetDescription(L"Defines, whether the signal axis is visible");
    m_axis.SetOwnedByGroup(false);
    m_unit.SetName(L"Unit");
    m_unit.SetDescription(L"Specifies the physical unit of the signal");
    m_unit.SetOwnedByGroup(false);
    m_unit.SetReadOnly(true);
    group->AddProperty(&m_axis);
    group->AddProperty(&m_unit);
}

std::vector<double> CSignalAxis::GetRange() const
{
    if (const EnumTypeDefinition* table = SelectedEnumeration(m_signal))
        return {table->rangeMin, table->rangeMax};
    const CFloatProperty* min = m_signal.GetMinProperty();
    const CFloatProperty* max = m_signal.GetMaxProperty();
    if (min && max)
        return {min->GetValue(), max->GetValue()};
    return {};
}

void CSignalAxis::SetRange(const std::vector<double>& range, int mode)
{
    CFloatProperty* min = m_signal.GetMinProperty();
    CFloatProperty* max = m_signal.GetMaxProperty();
    if (SelectedEnumeration(m_signal) || !min || !max || range.size() != 2)
        return;
    double a = range[0];
    double b = range[1];
    if (mode == 1) {
        a = std::floor(a);
        b = std::ceil(b);
    } else if (mode == 2) {
        a = std::ceil(a);
        b = std::floor(b);
    }
    if (a < b) {
        min->SetValue(a);
        max->SetValue(b);
    }
}

bool CSignalAxis::HasRange() const
{
    return GetRange().size() == 2;
}

bool CSignalAxis::IsVisible() const
{
    return HasRange() && m_axis.GetValue();
}

void CSignalAxis::SetVisible(bool visible)
{
    m_axis.SetValue(visible);
}

bool CSignalAxis::IsSameAxis(const CSignalAxis& other) const
{
    if (SelectedEnumeration(m_signal) != SelectedEnumeration(other.m_signal))
        return false;
    // A NaN never equals, so a range holding one shares with nothing.
    return GetRange() == other.GetRange();
}
