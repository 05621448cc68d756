#include "signals/plugins/CAlarmPlugin.h"

#include "core/CXmlArchive.h"
#include "ui/CColorProperty.h"
#include "ui/CFloatProperty.h"
#include "ui/CImageChoiceProperty.h"
#include "ui/CPropertyGroup.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/Resources.h"
#include "platform/SystemColors.h"
#include "signals/plugins/CSamplePlotContext.h"
#include "signals/plugins/PluginRenderer.h"
#include "signals/plugins/PluginSettings.h"
#include "signals/plugins/PropertyItem.h"
#include "signals/plugins/StyleImages.h"
#include "signals/renderer/Renderer.h"
#include "signals/renderer/SampleMarker.h"

#include <limits>

namespace plugins {

namespace {

using Context = CSamplePlotContext<std::uint8_t>;

// Occurrences sit at value 1 of the row's range 0 to 2; other samples have
// no row and so get no marker.
struct Occurrences {
    double ToPhysical(std::int64_t raw) const
    {
        return raw != 0 ? 1.0 : std::numeric_limits<double>::quiet_NaN();
    }
};

constexpr unsigned kOccurred = 20077;

} // namespace

CAlarmPlugin::CAlarmPlugin()
{
    const int textHeight = GetStyleImageTextHeight();
    m_markerStyle = MakeItem<CImageChoiceProperty>(20030, 1, false);
    m_markerStyle->SetImages(
        GetMarkerStyleImages(textHeight, plat::GetSysColor(COLOR_WINDOWTEXT), plat::GetSysColor(COLOR_WINDOW)));
    // No "no marker", and none of the kinds that show a fill colour.
    m_markerStyle->SetExcludedIndices({0, 6, 9});
    m_markerColor = MakeItem<CColorProperty>(20032, COLORREF{0x0000FF}, false);
    m_markerSize = MakeItem<CFloatProperty>(20034, 9.0, false);
    m_displayGroup = new CPropertyGroup(plat::LoadString(20002));
    m_displayGroup->AddProperty(m_markerStyle);
    m_displayGroup->AddProperty(m_markerColor);
    m_displayGroup->AddProperty(m_markerSize);
    m_propertyTree.AddGroup(m_displayGroup);
    PublishDrawSettings();
}

std::int32_t CAlarmPlugin::GetMinHeight()
{
    return RowHeight;
}

std::int32_t CAlarmPlugin::GetMaxHeight()
{
    return RowHeight;
}

void* CAlarmPlugin::CreateDrawContext(plat::DC& dc, const RECT& row, double xOrigin, std::int64_t originTime,
                                      double scale, bool, int, const std::wstring&, CXmlArchive*)
{
    const std::shared_ptr<const NumericDrawSettings> settings = m_drawSettings.Get();
    const auto renderer = MakePluginRenderer(dc, dc.IsPrinting());
    auto marker = std::make_unique<plotting::renderer::SampleMarker>(
        renderer.get(), settings->markerColor, 0, settings->markerStyle, settings->markerSize);
    return new Context(row.left, row.top, row.right, row.bottom, 0, 0.0, 2.0, xOrigin, originTime, scale,
                       std::move(marker), nullptr, nullptr);
}

int CAlarmPlugin::DrawChunk(plat::DC& dc, void* drawContext, int, const void* data, const std::int64_t* times,
                            int count)
{
    auto* context = static_cast<Context*>(drawContext);
    if (context == nullptr)
        return DrawFinished;
    const bool printing = dc.IsPrinting();
    const auto renderer = MakePluginRenderer(dc, printing);
    if (count > 0 && context->DrawMappedMarkers(*renderer, static_cast<const std::uint8_t*>(data), times, count,
                                                printing, Occurrences{}))
        return DrawNextChunk;
    context->FlushMarkerColumn(*renderer);
    return DrawFinished;
}

void CAlarmPlugin::FreeDrawContext(void* drawContext)
{
    delete static_cast<Context*>(drawContext);
}

void CAlarmPlugin::FormatValue(std::wstring& out, const void* data, int index, bool, const std::uint32_t*,
                               const std::uint32_t*)
{
    if (static_cast<const std::uint8_t*>(data)[index] != 0)
        out = plat::LoadString(kOccurred);
    else
        out.clear();
}

double CAlarmPlugin::GetValue(const void* data, int index)
{
    return static_cast<const std::uint8_t*>(data)[index] != 0 ? 1.0 : 0.0;
}

void CAlarmPlugin::UpdateStates()
{
    m_markerSize->Clamp(1.0, 9.0);
    PublishDrawSettings();
}

void CAlarmPlugin::SaveSettings(CXmlArchive& writer)
{
    writer.AddElementInt64("MarkerStyle", m_markerStyle->GetSelectedIndex());
    SaveColor(writer, "MarkerColor", m_markerColor->GetColor());
    writer.AddElementDouble("MarkerSize", m_markerSize->GetValue());
}

void CAlarmPlugin::LoadSettings(CXmlArchive& reader)
{
    std::int64_t style = 0;
    COLORREF colour = 0;
    double size = 0.0;
    if (ReadInt(reader, "MarkerStyle", true, style))
        m_markerStyle->SetSelectedIndex(static_cast<std::int32_t>(style));
    // Older settings named the colour "Color".
    if (ReadColor(reader, "MarkerColor", true, colour) || ReadColor(reader, "Color", false, colour))
        m_markerColor->SetColor(colour);
    if (ReadDouble(reader, "MarkerSize", true, size))
        m_markerSize->SetValue(size);
    PublishDrawSettings();
}

bool CAlarmPlugin::FindValueChange(double, std::int64_t, double value1, std::int64_t time1, double, std::int64_t,
                                   std::int64_t* featureTime)
{
    if (value1 != 1.0)
        return false;
    *featureTime = time1;
    return true;
}

void CAlarmPlugin::PublishDrawSettings()
{
    auto settings = std::make_shared<NumericDrawSettings>();
    settings->markerStyle = m_markerStyle->GetSelectedIndex();
    settings->markerColor = m_markerColor->GetColor() & 0xFFFFFF;
    settings->markerSize = static_cast<float>(m_markerSize->GetValue());
    m_drawSettings.Publish(std::move(settings));
}

CSignalTypePlugin* CreateAlarmPlugin(const PluginCreationContext*)
{
    return new CAlarmPlugin();
}

} // namespace plugins
