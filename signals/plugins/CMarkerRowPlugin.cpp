/*
 * Implements the marker row shared by event and BLOB plug-ins. The style, colour and size
 * properties are built once and saved and loaded as XML elements. After every change they are
 * copied into a NumericDrawSettings published through the slot. CreateDrawContext takes the
 * current copy, so a drawing job keeps the values it started with. DrawChunk lets the subclass's
 * MarkChunk enter each chunk's marks and flushes the marker column when the row ends.
 */
#include "signals/plugins/CMarkerRowPlugin.h"

#include "core/CXmlArchive.h"
#include "ui/CColorProperty.h"
#include "ui/CFloatProperty.h"
#include "ui/CImageChoiceProperty.h"
#include "ui/CPropertyGroup.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/Resources.h"
#include "platform/SystemColors.h"
#include "signals/plugins/CMarkerRowContext.h"
#include "signals/plugins/PluginRenderer.h"
#include "signals/plugins/PluginSettings.h"
#include "signals/plugins/PropertyItem.h"
#include "signals/plugins/StyleImages.h"
#include "signals/renderer/Renderer.h"
#include "signals/renderer/SampleMarker.h"

namespace plugins {

CMarkerRowPlugin::CMarkerRowPlugin()
{
    const int textHeight = GetStyleImageTextHeight();
    m_markerStyle = MakeItem<CImageChoiceProperty>(20030, 1, false);
    m_markerStyle->SetImages(
        GetMarkerStyleImages(textHeight, plat::GetSysColor(COLOR_WINDOWTEXT), plat::GetSysColor(COLOR_WINDOW)));
    // No "no marker", and none of the kinds that show a fill colour.
    m_markerStyle->SetExcludedIndices({0, 6, 9});
    m_markerColor = MakeItem<CColorProperty>(20032, COLORREF{0x0000FF}, false);
    // Default size 9, also the top of the clamp in UpdateStates.
    m_markerSize = MakeItem<CFloatProperty>(20034, 9.0, false);
    m_displayGroup = new CPropertyGroup(plat::LoadString(20002));
    m_displayGroup->AddProperty(m_markerStyle);
    m_displayGroup->AddProperty(m_markerColor);
    m_displayGroup->AddProperty(m_markerSize);
    m_propertyTree.AddGroup(m_displayGroup);
    // The slot starts empty, and CreateDrawContext dereferences what it gets, so settings are
    // published before any drawing.
    PublishDrawSettings();
}

std::int32_t CMarkerRowPlugin::GetMinHeight()
{
    // The same value as GetMaxHeight, so the row cannot be resized.
    return RowHeight;
}

std::int32_t CMarkerRowPlugin::GetMaxHeight()
{
    return RowHeight;
}

void* CMarkerRowPlugin::CreateDrawContext(plat::DC& dc, const RECT& row, double xOrigin, std::int64_t originTime,
                                          double scale, bool, int, const std::wstring&, CXmlArchive*)
{
    // Taken once per context; later changes reach only contexts created afterwards.
    const std::shared_ptr<const NumericDrawSettings> settings = m_drawSettings.Get();
    const auto renderer = MakePluginRenderer(dc, dc.IsPrinting());
    auto marker = std::make_unique<plotting::renderer::SampleMarker>(
        renderer.get(), settings->markerColor, 0, settings->markerStyle, settings->markerSize);
    // A value range of 0 to 2 puts value 1 on the row's middle line.
    return new CMarkerRowContext(row.left, row.top, row.right, row.bottom, 0, 0.0, 2.0, xOrigin, originTime, scale,
                                 std::move(marker), nullptr, nullptr);
}

int CMarkerRowPlugin::DrawChunk(plat::DC& dc, void* drawContext, int, const void* data, std::size_t,
                                const std::int64_t* times, int count)
{
    auto* context = static_cast<CMarkerRowContext*>(drawContext);
    if (context == nullptr)
        return DrawFinished;
    const bool printing = dc.IsPrinting();
    const auto renderer = MakePluginRenderer(dc, printing);
    // Asks for the next chunk only while marks were entered without reaching the right edge; an
    // empty chunk or the edge ends the row.
    if (count > 0 && MarkChunk(*context, *renderer, data, times, count, printing))
        return DrawNextChunk;
    // Reached once per row end, whether by an empty chunk or the right edge.
    context->FlushMarkerColumn(*renderer);
    return DrawFinished;
}

void CMarkerRowPlugin::FreeDrawContext(void* drawContext)
{
    delete static_cast<CMarkerRowContext*>(drawContext);
}

void CMarkerRowPlugin::UpdateStates()
{
    // The size is clamped to 1 to 9 before publishing, so changes made through the properties
    // never reach drawing out of range.
    m_markerSize->Clamp(1.0, 9.0);
    PublishDrawSettings();
}

void CMarkerRowPlugin::SaveSettings(CXmlArchive& writer)
{
    writer.AddElementInt64("MarkerStyle", m_markerStyle->GetSelectedIndex());
    SaveColor(writer, "MarkerColor", m_markerColor->GetColor());
    writer.AddElementDouble("MarkerSize", m_markerSize->GetValue());
}

void CMarkerRowPlugin::LoadSettings(CXmlArchive& reader)
{
    std::int64_t style = 0;
    COLORREF colour = 0;
    double size = 0.0;
    // Each value is applied only when read, so a missing element keeps the current one.
    if (ReadInt(reader, "MarkerStyle", true, style))
        m_markerStyle->SetSelectedIndex(static_cast<std::int32_t>(style));
    // Older settings named the colour "Color".
    if (ReadColor(reader, "MarkerColor", true, colour) || ReadColor(reader, "Color", false, colour))
        m_markerColor->SetColor(colour);
    if (ReadDouble(reader, "MarkerSize", true, size))
        m_markerSize->SetValue(size);
    // Loaded values are published right away; the size is not clamped here.
    PublishDrawSettings();
}

bool CMarkerRowPlugin::FindValueChange(double, std::int64_t, double value1, std::int64_t time1, double,
                                       std::int64_t, std::int64_t* featureTime)
{
    // Only the middle sample counts, and only exactly 1.0; both subclasses give 1 for marked
    // samples, so the feature lands at its time.
    if (value1 != 1.0)
        return false;
    *featureTime = time1;
    return true;
}

void CMarkerRowPlugin::PublishDrawSettings()
{
    auto settings = std::make_shared<NumericDrawSettings>();
    settings->markerStyle = m_markerStyle->GetSelectedIndex();
    // Only the low 24 bits are kept; the top byte of the stored colour is dropped.
    settings->markerColor = m_markerColor->GetColor() & 0xFFFFFF;
    settings->markerSize = static_cast<float>(m_markerSize->GetValue());
    m_drawSettings.Publish(std::move(settings));
}

} // namespace plugins
