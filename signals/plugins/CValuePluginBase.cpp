/*
 * Holds what the numeric plug-ins share: it builds the property groups a subclass asks for, keeps
 * the value range consistent and publishes a drawing snapshot. A subclass calls
 * CreateDisplayProperties and then any of CreateValueRange, CreateHexadecimal, CreateAccuracy and
 * CreateFill. Later methods dereference m_display always, and m_min, m_max and m_autoScale for
 * non-Bool kinds, so these must have been created. UpdateStates applies the automatic range and
 * the enum locks, repairs the range and calls PublishDrawSettings, which hands an immutable
 * NumericDrawSettings to drawing through m_drawSettings. Listening on Min tells RepairRange which
 * end the user last edited.
 */
#include "signals/plugins/CValuePluginBase.h"

#include "core/CXmlArchive.h"
#include "ui/CBooleanProperty.h"
#include "ui/CColorProperty.h"
#include "ui/CEnumTypeProperty.h"
#include "ui/CFloatProperty.h"
#include "ui/CImageChoiceProperty.h"
#include "ui/CIntProperty.h"
#include "ui/CPropertyGroup.h"
#include "platform/Resources.h"
#include "signals/AutoFormat.h"
#include "signals/EnumTypeDefinition.h"
#include "signals/EnumTypeDefinitionStore.h"
#include "signals/PluginCreationContext.h"
#include "signals/plugins/AutoFormatIndexSource.h"
#include "signals/plugins/PluginSettings.h"
#include "signals/plugins/PropertyItem.h"
#include "signals/plugins/ValueScale.h"

#include <cmath>
#include <vector>

namespace plugins {

CValuePluginBase::CValuePluginBase(NumericKind kind, const PluginCreationContext* context)
    : m_context(context), m_kind(kind)
{
    // A compact graph view changes the row margin used by the value-to-pixel mapping.
    SetRowMargin(context && context->CompactGraphView && *context->CompactGraphView != 0);
}

CValuePluginBase::~CValuePluginBase() = default;

void CValuePluginBase::CreateDisplayProperties()
{
    // The Bool kind gets the Boolean form of the display properties. Line colour changes arrive in
    // OnPropertyChanged.
    m_display = std::make_unique<CNumericDisplayProperties>(m_propertyTree, m_context, m_kind == NumericKind::Bool,
                                                            this);
}

void CValuePluginBase::CreateValueRange(double typeMin, double typeMax, bool withEnumeration)
{
    m_typeMin = typeMin;
    m_typeMax = typeMax;
    if (withEnumeration) {
        // Every enum store of the context becomes a table source; with no context the list is
        // empty.
        m_enumeration = MakeItem<CEnumTypeProperty>(20036, false);
        std::vector<const IEnumTypeTableSource*> stores;
        if (m_context) {
            for (const EnumTypeDefinitionStore* store : m_context->EnumTypes)
                stores.push_back(store);
        }
        m_enumeration->SetEnumTypeLists(stores);
    }
    m_autoScale = MakeItem<CBooleanProperty>(20071, true, false);
    m_max = MakeItem<CFloatProperty>(20073, typeMax, true);
    m_min = MakeItem<CFloatProperty>(20075, typeMin, true);
    // The listener lets OnPropertyChanged mark a hand edit of Min, and RepairRange then decides
    // which end to move.
    m_min->AddListener(this);
    m_minEditedByHand = false;
    m_valueRange = new CPropertyGroup(plat::LoadString(20070));
    if (m_enumeration)
        m_valueRange->AddProperty(m_enumeration);
    m_valueRange->AddProperty(m_autoScale);
    m_valueRange->AddProperty(m_max);
    m_valueRange->AddProperty(m_min);
    m_propertyTree.AddGroup(m_valueRange);
}

void CValuePluginBase::CreateHexadecimal()
{
    m_hexadecimal = MakeItem<CBooleanProperty>(20055, false, false);
    auto* format = new CPropertyGroup(plat::LoadString(20050));
    format->AddProperty(m_hexadecimal);
    m_propertyTree.AddGroup(format);
}

void CValuePluginBase::RemoveHexadecimal()
{
    if (!m_hexadecimal)
        return;
    // The switch is taken out of its group before it is deleted, so the group keeps no pointer to
    // it. A second call does nothing.
    if (CPropertyGroup* format = m_propertyTree.FindGroup(plat::LoadString(20050)))
        format->RemoveProperty(m_hexadecimal);
    delete m_hexadecimal;
    m_hexadecimal = nullptr;
}

void CValuePluginBase::CreateAccuracy(std::int32_t maxDigits)
{
    m_accuracyMax = maxDigits;
    m_accuracy = MakeItem<CIntProperty>(20057, std::int64_t{6}, false);
    auto* format = new CPropertyGroup(plat::LoadString(20050));
    format->AddProperty(m_accuracy);
    m_propertyTree.AddGroup(format);
}

void CValuePluginBase::CreateFill()
{
    m_fill = MakeItem<CBooleanProperty>(20016, true, false);
    m_fillColor = MakeItem<CColorProperty>(20018, COLORREF{0xC0FFC0}, false);
    // Looks up the Display group by its loaded name, so that group must already exist.
    CPropertyGroup* display = m_propertyTree.FindGroup(plat::LoadString(20002));
    display->AddProperty(m_fill);
    display->AddProperty(m_fillColor);
}

CIntProperty* CValuePluginBase::GetHeightProperty()
{
    return m_display->height;
}

std::int32_t CValuePluginBase::GetMinHeight()
{
    return CNumericDisplayProperties::MinHeight;
}

std::int32_t CValuePluginBase::GetMaxHeight()
{
    return CNumericDisplayProperties::MaxHeight;
}

COLORREF CValuePluginBase::GetCurveColor()
{
    // The fill colour counts only while fill is on and editable; otherwise the line colour is
    // returned.
    if (m_fill && m_fill->GetValue() && !m_fill->IsReadOnly())
        return m_fillColor->GetColor();
    return m_display->lineColor->GetColor();
}

CPropertyGroup* CValuePluginBase::GetValueRangeGroup()
{
    return m_valueRange;
}

CFloatProperty* CValuePluginBase::GetMinProperty()
{
    return m_min;
}

CFloatProperty* CValuePluginBase::GetMaxProperty()
{
    return m_max;
}

CBooleanProperty* CValuePluginBase::GetAutoScaleProperty()
{
    return m_autoScale;
}

CBooleanProperty* CValuePluginBase::GetFillProperty()
{
    return m_fill;
}

CBooleanProperty* CValuePluginBase::GetAutoFormatProperty()
{
    return m_display->autoFormat;
}

CEnumTypeProperty* CValuePluginBase::GetEnumerationProperty()
{
    return m_enumeration;
}

CBooleanProperty* CValuePluginBase::GetHexadecimalProperty()
{
    return m_hexadecimal;
}

const EnumTypeDefinition* CValuePluginBase::GetSelectedEnumeration() const
{
    return m_enumeration ? m_enumeration->GetSelectedEntry() : nullptr;
}

void CValuePluginBase::GetEffectiveRange(double& lo, double& hi) const
{
    // A selected enum table's range comes before Min/Max. Types without a range use 0..1.
    if (const EnumTypeDefinition* table = GetSelectedEnumeration()) {
        lo = table->rangeMin;
        hi = table->rangeMax;
    } else if (m_min && m_max) {
        lo = m_min->GetValue();
        hi = m_max->GetValue();
    } else {
        lo = 0.0;
        hi = 1.0;
    }
}

std::int32_t CValuePluginBase::GetAccuracy() const
{
    // With no Accuracy property the answer is 6 digits.
    return m_accuracy ? static_cast<std::int32_t>(m_accuracy->GetValue()) : 6;
}

bool CValuePluginBase::ShowsHexadecimal() const
{
    return m_hexadecimal && m_hexadecimal->GetValue();
}

bool CValuePluginBase::ValueToPixel(const RECT& row, double value, int* y)
{
    // Bool rows have no value axis, so both conversions return false and leave the output
    // untouched.
    if (m_kind == NumericKind::Bool)
        return false;
    double lo = 0.0, hi = 0.0;
    GetEffectiveRange(lo, hi);
    *y = ValueScale{lo, hi, GetRowMargin()}.ValueToPixel(row, value);
    return true;
}

bool CValuePluginBase::PixelToValue(const RECT& row, int y, double* value)
{
    if (m_kind == NumericKind::Bool)
        return false;
    double lo = 0.0, hi = 0.0;
    GetEffectiveRange(lo, hi);
    *value = ValueScale{lo, hi, GetRowMargin()}.PixelToValue(row, y);
    return true;
}

bool CValuePluginBase::HasValueRange()
{
    return true;
}

void CValuePluginBase::UpdateStates()
{
    const bool enumerationSelected = GetSelectedEnumeration() != nullptr;
    m_display->UpdateStates(enumerationSelected, m_fill, m_fillColor);
    if (m_kind != NumericKind::Bool) {
        // Float kinds keep Auto Scale editable even when an enum is selected.
        if (m_kind != NumericKind::Float)
            m_autoScale->SetReadOnly(enumerationSelected);
        if (m_accuracy)
            m_accuracy->Clamp(1, m_accuracyMax);
        const bool automatic = m_autoScale->GetValue();
        if (automatic) {
            m_min->SetValue(m_dataMin);
            m_max->SetValue(m_dataMax);
        }
        // The repair runs after the automatic copy, so an empty data range is fixed too. Example:
        // data 5..5 makes Max 6 unless Min was last edited by hand.
        RepairRange();
        const bool locked = automatic || enumerationSelected;
        m_min->SetReadOnly(locked);
        m_max->SetReadOnly(locked);
    }
    PublishDrawSettings();
}

void CValuePluginBase::RepairRange()
{
    const double min = m_min->GetValue();
    const double max = m_max->GetValue();
    const bool minFinite = std::isfinite(min);
    const bool maxFinite = std::isfinite(max);
    // A NaN or infinite end is rebuilt one unit away from the other end. Example: with min 10 and
    // max 3, Min becomes 2 if it was last edited by hand, otherwise Max becomes 11.
    if (!minFinite && !maxFinite) {
        // Nothing to keep: back to the type's own range.
        m_min->SetValue(m_typeMin);
        m_max->SetValue(m_typeMax);
        m_minEditedByHand = false;
    } else if (!minFinite) {
        m_min->SetValue(max - 1.0);
        m_minEditedByHand = false;
    } else if (!maxFinite) {
        m_max->SetValue(min + 1.0);
    } else if (min >= max) {
        if (m_minEditedByHand) {
            m_min->SetValue(max - 1.0);
            m_minEditedByHand = false;
        } else {
            m_max->SetValue(min + 1.0);
        }
    }
}

void CValuePluginBase::SaveSettings(CXmlArchive& writer)
{
    m_display->Save(writer);
    SaveValueSettings(writer);
}

void CValuePluginBase::SaveValueSettings(CXmlArchive& writer)
{
    // Bool kinds store only the fill, because their range is always 0..1.
    if (m_kind == NumericKind::Bool) {
        writer.AddElementInt64("Fill", m_fill->GetValue() ? 1 : 0);
        SaveColor(writer, "FillColor", m_fillColor->GetColor());
        return;
    }
    if (m_hexadecimal)
        writer.AddElementInt64("Hex", m_hexadecimal->GetValue() ? 1 : 0);
    if (m_enumeration) {
        const EnumTypeDefinition* table = GetSelectedEnumeration();
        // An empty name is written when no table is selected.
        writer.AddElementWide("Enum", table ? table->Name.c_str() : L"");
    }
    if (m_accuracy)
        writer.AddElementInt64("Accuracy", m_accuracy->GetValue());
    writer.AddElementDouble("Min", m_min->GetValue());
    writer.AddElementDouble("Max", m_max->GetValue());
    writer.AddElementInt64("AutoRange", m_autoScale->GetValue() ? 1 : 0);
}

void CValuePluginBase::LoadSettings(CXmlArchive& reader)
{
    m_display->Load(reader, m_kind == NumericKind::Bool);
    LoadValueSettings(reader);
    // Running UpdateStates after loading repairs the loaded range and publishes the new settings.
    UpdateStates();
}

void CValuePluginBase::LoadValueSettings(CXmlArchive& reader)
{
    std::int64_t number = 0;
    double real = 0.0;
    if (m_kind == NumericKind::Bool) {
        COLORREF colour = 0;
        if (ReadInt(reader, "Fill", true, number))
            m_fill->SetValue(number != 0);
        // A "Color" entry takes precedence over "FillColor".
        if (ReadColor(reader, "Color", false, colour) || ReadColor(reader, "FillColor", true, colour))
            m_fillColor->SetColor(colour);
        return;
    }
    if (m_hexadecimal && ReadInt(reader, "Hex", false, number))
        m_hexadecimal->SetValue(number != 0);
    if (m_enumeration && reader.FindElement("Enum", false, false)) {
        std::wstring name;
        if (reader.GetWString(name))
            m_enumeration->SelectByText(name);
    }
    if (m_accuracy && ReadInt(reader, "Accuracy", true, number))
        m_accuracy->SetValue(number);
    if (ReadDouble(reader, "Min", true, real))
        m_min->SetValue(real);
    if (ReadDouble(reader, "Max", true, real))
        m_max->SetValue(real);
    if (ReadInt(reader, "AutoRange", true, number))
        m_autoScale->SetValue(number != 0);
}

bool CValuePluginBase::FindValueChange(double p, std::int64_t tp, double v, std::int64_t t, double n, std::int64_t,
                                       std::int64_t* featureTime)
{
    // A sign change between the previous and the current sample is a feature. With interpolation
    // the zero crossing is placed linearly: tp 100, p -2, t 200 and v 6 give 200 - 100 × 6 / 8 =
    // 125.
    if ((p < 0 && v >= 0) || (p >= 0 && v < 0)) {
        const bool interpolated = m_display->interpolate && m_display->interpolate->GetValue();
        *featureTime = interpolated
                           ? t - static_cast<std::int64_t>(static_cast<double>(t - tp) * v / (v - p))
                           : t;
        return true;
    }
    // Otherwise only a strict local maximum or minimum at the current sample counts; a flat step
    // does not.
    if ((v > p && v > n) || (v < p && v < n)) {
        *featureTime = t;
        return true;
    }
    return false;
}

void CValuePluginBase::SetDataRange(double min, double max)
{
    if (m_kind == NumericKind::Bool)
        return;
    m_dataMin = min;
    m_dataMax = max;
    // Only an auto-scaled range updates at once; otherwise the data range waits for the next
    // UpdateStates.
    if (m_autoScale->GetValue())
        UpdateStates();
}

void CValuePluginBase::ResetDataRange()
{
    if (m_kind == NumericKind::Bool)
        return;
    // Float kinds reset the stored data range without calling UpdateStates.
    if (m_kind == NumericKind::Float) {
        m_dataMin = m_typeMin;
        m_dataMax = m_typeMax;
        return;
    }
    SetDataRange(m_typeMin, m_typeMax);
}

void CValuePluginBase::ApplyAutoFormat(int* styleIndex, IKelvoraDocument* document)
{
    if (!m_display->autoFormat->GetValue())
        return;
    // -1 asks the document for the next style index. A result that is still negative applies no
    // style.
    if (*styleIndex == -1)
        *styleIndex = NextAutoFormatIndex(document);
    if (*styleIndex < 0)
        return;
    m_display->ApplyStyle(static_cast<std::uint32_t>(*styleIndex), m_fillColor);
    PublishDrawSettings();
}

void CValuePluginBase::OnPropertyChanged(CProperty* property, const void* oldValue)
{
    // oldValue points at the previous value in the property's own type: a COLORREF for the line
    // colour, a double for Min. Setting Min to the value it already has is not a hand edit.
    if (property == m_display->lineColor)
        m_display->OnLineColorChanged(*static_cast<const COLORREF*>(oldValue));
    else if (property == m_min && m_min->GetValue() != *static_cast<const double*>(oldValue))
        m_minEditedByHand = true;
}

void CValuePluginBase::PublishDrawSettings()
{
    // A new object is built on every call, so readers holding an earlier snapshot see it
    // unchanged.
    auto settings = std::make_shared<NumericDrawSettings>();
    m_display->Fill(*settings);
    if (m_fill) {
        settings->fill = m_fill->GetValue();
        settings->fillColor = m_fillColor->GetColor() & 0xFFFFFF;
    }
    if (const EnumTypeDefinition* table = GetSelectedEnumeration())
        settings->enumeration = *table;
    if (m_kind == NumericKind::Bool) {
        settings->valueMin = 0.0;
        settings->valueMax = 1.0;
    } else {
        GetEffectiveRange(settings->valueMin, settings->valueMax);
        MakeDrawable(settings->valueMin, settings->valueMax);
    }
    m_drawSettings.Publish(std::move(settings));
}

std::shared_ptr<const NumericDrawSettings> CValuePluginBase::GetDrawSettings() const
{
    return m_drawSettings.Get();
}

} // namespace plugins
