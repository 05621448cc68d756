/*
 * Gives the ALARM plug-in its per-sample behaviour on the marker row: marking, text and value each
 * depend only on whether the sample's byte is zero.
 */
#include "signals/plugins/CAlarmPlugin.h"

#include "platform/Resources.h"
#include "signals/plugins/CMarkerRowContext.h"

#include <limits>

namespace plugins {

namespace {

// Occurrences sit at value 1 of the row's range 0 to 2; other samples have
// no row and so get no marker.
struct Occurrences {
    double ToPhysical(std::int64_t raw) const
    {
        return raw != 0 ? 1.0 : std::numeric_limits<double>::quiet_NaN();
    }
};

// String resource loaded as the text of a sample whose event occurred.
constexpr unsigned kOccurred = 20077;

} // namespace

bool CAlarmPlugin::MarkChunk(CMarkerRowContext& context, plotting::renderer::Renderer& renderer, const void* data,
                             const std::int64_t* times, int count, bool printing)
{
    // Each byte goes through Occurrences, so only non-zero bytes get a row value and a mark.
    return context.DrawMappedMarkers(renderer, static_cast<const std::uint8_t*>(data), times, count, printing,
                                     Occurrences{});
}

void CAlarmPlugin::FormatValue(std::wstring& out, const void* data, int index, bool, const std::uint32_t*,
                               const std::uint32_t*)
{
    // Any non-zero byte shows the same text: bytes 1 and 3 both give the loaded string, and byte 0
    // gives an empty text.
    if (static_cast<const std::uint8_t*>(data)[index] != 0)
        out = plat::LoadString(kOccurred);
    else
        out.clear();
}

double CAlarmPlugin::GetValue(const void* data, int index)
{
    // 1 for an occurrence matches CMarkerRowPlugin::FindValueChange, which reports a feature where
    // the value is exactly 1.
    return static_cast<const std::uint8_t*>(data)[index] != 0 ? 1.0 : 0.0;
}

CSignalTypePlugin* CreateAlarmPlugin(const PluginCreationContext*)
{
    return new CAlarmPlugin();
}

} // namespace plugins
