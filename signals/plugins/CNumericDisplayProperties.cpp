/*
 * Builds the Display property group of a numeric plug-in and keeps its items consistent. The
 * constructor creates every item with a default, puts them into a new group and appends that group
 * to the tree. UpdateStates clamps ranges and sets read-only states from the auto-format setting
 * and the chosen styles. It also applies a marker-colour follow that OnLineColorChanged requests.
 * Save and Load move the items to and from XML elements, and Load also reads older element names.
 * ApplyStyle overwrites colours and styles from a style index, and Fill copies the values into
 * NumericDrawSettings; Interpolate and Reference Lines stay null for Boolean signals, and each use
 * checks them.
 */
#include "signals/plugins/CNumericDisplayProperties.h"

#include "core/CXmlArchive.h"
#include "ui/gfx/GraphExColors.h"
#include "ui/CBooleanProperty.h"
#include "ui/CColorProperty.h"
#include "ui/CFloatListProperty.h"
#include "ui/CFloatProperty.h"
#include "ui/CImageChoiceProperty.h"
#include "ui/CIntProperty.h"
#include "ui/CPropertyGroup.h"
#include "ui/CPropertyTree.h"
#include "platform/GdiConstants.h"
#include "platform/Resources.h"
#include "platform/SystemColors.h"
#include "signals/AutoFormat.h"
#include "signals/PluginCreationContext.h"
#include "signals/plugins/NumericDrawSettings.h"
#include "signals/plugins/PluginSettings.h"
#include "signals/plugins/PropertyItem.h"
#include "signals/plugins/StyleImages.h"

namespace plugins {

namespace {

// Width handed to GetLineStyleImages for the line-style previews; the marker previews take no
// width.
constexpr int kLineStyleImageWidth = 190;

} // namespace

CNumericDisplayProperties::CNumericDisplayProperties(CPropertyTree& tree, const PluginCreationContext* context_,
                                                     bool boolean, IPropertyChangeListener* listener)
    : context(context_)
{
    // The text and window colours draw the preview images, and the text colour is also the default
    // line colour.
    const bool compact = IsCompact();
    const int textHeight = GetStyleImageTextHeight();
    const COLORREF text = plat::GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF window = plat::GetSysColor(COLOR_WINDOW);

    // The item starts on only if the context's setting enables auto-format; without a context the
    // setting is 0.
    autoFormat = MakeItem<CBooleanProperty>(20022, AutoFormat::IsEnabled(GetAutoFormatSetting()), false);
    // Boolean and compact gives 15, which is MinHeight; a numeric, non-compact row gives 128.
    const std::int64_t defaultHeight = boolean ? (compact ? 15 : 32) : (compact ? 64 : 128);
    height = MakeItem<CIntProperty>(20003, defaultHeight, false);
    // Index 0 means no line (see UpdateStates and Fill), so the default 1 draws one.
    lineStyle = MakeItem<CImageChoiceProperty>(20010, 1, false);
    lineStyle->SetImages(GetLineStyleImages(kLineStyleImageWidth, textHeight, text, window));
    lineColor = MakeItem<CColorProperty>(20012, text, false);
    // Only Line Color reports changes; the listener's rule lives in OnLineColorChanged.
    lineColor->AddListener(listener);
    lineWidth = MakeItem<CFloatProperty>(20014, 1.0, false);
    // For Boolean signals both pointers keep their nullptr default.
    if (!boolean) {
        interpolate = MakeItem<CBooleanProperty>(20020, false, false);
        referenceLines = MakeItem<CFloatListProperty>(20040, false);
    }
    // Index 0 means no marker, so markers start switched off.
    markerStyle = MakeItem<CImageChoiceProperty>(20030, 0, false);
    markerStyle->SetImages(GetMarkerStyleImages(textHeight, text, window));
    markerColor = MakeItem<CColorProperty>(20032, COLORREF{0}, false);
    markerSize = MakeItem<CFloatProperty>(20034, 5.0, false);

    // The group is handed to the tree below; the class only keeps pointers to it and its items.
    group = new CPropertyGroup(plat::LoadString(20002));
    // The list order is the display order; the null Boolean-only items are skipped at the check
    // below.
    for (CProperty* item : {static_cast<CProperty*>(autoFormat), static_cast<CProperty*>(height),
                            static_cast<CProperty*>(lineStyle), static_cast<CProperty*>(lineColor),
                            static_cast<CProperty*>(lineWidth), static_cast<CProperty*>(markerStyle),
                            static_cast<CProperty*>(markerColor), static_cast<CProperty*>(markerSize),
                            static_cast<CProperty*>(interpolate), static_cast<CProperty*>(referenceLines)}) {
        if (item)
            group->AddProperty(item);
    }
    tree.AddGroup(group);
}

BYTE CNumericDisplayProperties::GetAutoFormatSetting() const
{
    // Both the context and its flags object may be missing, and either case answers 0.
    return context && context->AutoFormatFlags ? context->AutoFormatFlags->GetFlags() : BYTE{0};
}

bool CNumericDisplayProperties::IsCompact() const
{
    return context && context->CompactGraphView && *context->CompactGraphView != 0;
}

void CNumericDisplayProperties::UpdateStates(bool enumerationSelected, CBooleanProperty* fill,
                                             CColorProperty* fillColor)
{
    // Clamping comes first, so the values checked and saved below are always within range, e.g. a
    // height of 600 becomes 500.
    height->Clamp(MinHeight, MaxHeight);
    lineWidth->Clamp(1.0, 5.0);
    markerSize->Clamp(1.0, 9.0);

    const BYTE setting = GetAutoFormatSetting();
    const bool on = autoFormat->GetValue();
    // The parts of auto-format count only while the item is switched on.
    const bool byColour = on && AutoFormat::UsesColor(setting);
    const bool byLine = on && AutoFormat::UsesLineStyle(setting);
    const bool byMarker = on && AutoFormat::UsesMarkerStyle(setting);

    const bool enabled = AutoFormat::IsEnabled(setting);
    // When the setting disables auto-format, the item is locked and forced off, so its aspects
    // above count only after the next update.
    autoFormat->SetReadOnly(!enabled);
    if (!enabled && autoFormat->GetValue())
        autoFormat->SetValue(false);

    const bool noLine = lineStyle->GetSelectedIndex() == 0;
    const bool noMarker = markerStyle->GetSelectedIndex() == 0;
    lineStyle->SetReadOnly(byLine);
    markerStyle->SetReadOnly(byMarker);
    // The marker colour is locked when auto-format picks it or when no marker is drawn.
    markerColor->SetReadOnly(byMarker || noMarker);
    markerSize->SetReadOnly(noMarker);
    lineColor->SetReadOnly(byColour || noLine);
    lineWidth->SetReadOnly(noLine);
    if (interpolate)
        interpolate->SetReadOnly(noLine || enumerationSelected);
    if (fill)
        fill->SetReadOnly(noLine);
    if (fillColor)
        fillColor->SetReadOnly(noLine || byColour || (fill && !fill->GetValue()));

    // OnLineColorChanged only raises the flag; the copy happens here once and the flag is cleared,
    // so it must run after that call.
    if (markerColorFollows) {
        markerColor->SetColor(lineColor->GetColor());
        markerColorFollows = false;
    }
}

void CNumericDisplayProperties::Save(CXmlArchive& writer) const
{
    writer.AddElementInt64("Height", height->GetValue());
    writer.AddElementInt64("AutoFormat", autoFormat->GetValue() ? 1 : 0);
    writer.AddElementInt64("LineStyle", lineStyle->GetSelectedIndex());
    SaveColor(writer, "LineColor", lineColor->GetColor());
    writer.AddElementDouble("Width", lineWidth->GetValue());
    if (interpolate)
        writer.AddElementInt64("Interpolate", interpolate->GetValue() ? 1 : 0);
    writer.AddElementInt64("MarkerStyle", markerStyle->GetSelectedIndex());
    // Marker colour and size are written only when a marker is drawn; Load then keeps the current
    // values for them.
    if (markerStyle->GetSelectedIndex() != 0) {
        SaveColor(writer, "MarkerColor", markerColor->GetColor());
        writer.AddElementDouble("MarkerSize", markerSize->GetValue());
    }
    if (referenceLines)
        referenceLines->Save(writer);
}

// An element that is missing leaves its item unchanged, except AutoFormat, which becomes off.
void CNumericDisplayProperties::Load(CXmlArchive& reader, bool boolean)
{
    std::int64_t number = 0;
    double real = 0.0;
    COLORREF colour = 0;
    if (ReadInt(reader, "Height", true, number))
        height->SetValue(number);
    // Records written before automatic formatting existed keep their look.
    autoFormat->SetValue(ReadInt(reader, "AutoFormat", true, number) && number != 0);
    if (ReadInt(reader, "LineStyle", true, number))
        lineStyle->SetSelectedIndex(static_cast<std::int32_t>(number));
    // Numeric records fall back to the older Color element when LineColor is missing.
    if (ReadColor(reader, "LineColor", true, colour) || (!boolean && ReadColor(reader, "Color", false, colour)))
        lineColor->SetColor(colour);
    if (ReadDouble(reader, "Width", true, real))
        lineWidth->SetValue(real);
    if (interpolate && ReadInt(reader, "Interpolate", true, number))
        interpolate->SetValue(number != 0);
    if (ReadInt(reader, "MarkerStyle", true, number)) {
        markerStyle->SetSelectedIndex(static_cast<std::int32_t>(number));
    } else if (ReadInt(reader, "ShowSamples", false, number)) {
        // Older records only switched markers on or off.
        markerStyle->SetSelectedIndex(number != 0 ? 4 : 0);
        // This copies the line colour loaded above, so LineColor must be read before this point.
        markerColor->SetColor(lineColor->GetColor());
    }
    // An explicit MarkerColor overrides the copy made for ShowSamples records.
    if (ReadColor(reader, "MarkerColor", true, colour))
        markerColor->SetColor(colour);
    if (ReadDouble(reader, "MarkerSize", true, real))
        markerSize->SetValue(real);
    if (referenceLines)
        referenceLines->Load(reader);
}

void CNumericDisplayProperties::ApplyStyle(std::uint32_t styleIndex, CColorProperty* fillColor)
{
    const BYTE setting = GetAutoFormatSetting();
    if (AutoFormat::UsesColor(setting)) {
        // Set silently: the marker must not follow this change of colour.
        const COLORREF c = GetDefaultCurveColor(setting, styleIndex);
        lineColor->SetColor(c);
        if (AutoFormat::UsesMarkerStyle(setting))
            markerColor->SetColor(c);
        if (fillColor)
            fillColor->SetColor(BlendColor(c, 0xFFFFFF, 2));
    }
    if (AutoFormat::UsesLineStyle(setting))
        lineStyle->SetSelectedIndex(GetDefaultLineStyle(setting, styleIndex));
    if (AutoFormat::UsesMarkerStyle(setting))
        markerStyle->SetSelectedIndex(GetDefaultMarkerStyle(setting, styleIndex));
}

void CNumericDisplayProperties::OnLineColorChanged(COLORREF oldColor)
{
    // Example: line and marker are both red and the line turns blue, so the flag is set and the
    // next UpdateStates makes the marker blue. A marker with its own colour stays as it is.
    if (lineColor->GetColor() != oldColor && markerColor->GetColor() == oldColor)
        markerColorFollows = true;
}

void CNumericDisplayProperties::Fill(NumericDrawSettings& settings) const
{
    settings.lineStyle = lineStyle->GetSelectedIndex();
    // Only the low 24 bits of the colour are kept.
    settings.lineColor = lineColor->GetColor() & 0xFFFFFF;
    settings.lineWidth = static_cast<float>(lineWidth->GetValue());
    settings.interpolate = interpolate && interpolate->GetValue();
    settings.markerStyle = markerStyle->GetSelectedIndex();
    settings.markerColor = markerColor->GetColor() & 0xFFFFFF;
    settings.markerSize = static_cast<float>(markerSize->GetValue());
    // Without the list item the snapshot's reference lines are left as they were.
    if (referenceLines)
        settings.referenceLines = referenceLines->GetValues();
}

} // namespace plugins
