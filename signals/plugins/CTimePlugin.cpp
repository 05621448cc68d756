/*
 * Shows TIME samples, which are signed 32-bit milliseconds, as duration text and stores one extra
 * switch. Everything except the text comes from the DINT plug-in. The constructor removes its
 * Hexadecimal switch and puts the HH:MM:SS switch into the Format group, which must already exist.
 * FormatValue reads the 4 bytes of sample index and passes them to FormatDuration. Save and load
 * handle the "Format" key after the base's own settings.
 */
#include "signals/plugins/CTimePlugin.h"

#include "core/CXmlArchive.h"
#include "ui/CBooleanProperty.h"
#include "ui/CPropertyGroup.h"
#include "platform/Resources.h"
#include "signals/plugins/PluginSettings.h"
#include "signals/plugins/PropertyItem.h"

#include <cstdio>
#include <cstring>

namespace plugins {

CTimePlugin::CTimePlugin(const PluginCreationContext* context) : CDintPlugin(context)
{
    m_split = MakeItem<CBooleanProperty>(20051, false, false);
    RemoveHexadecimal();
    m_propertyTree.FindGroup(plat::LoadString(20050))->AddProperty(m_split);
}

void CTimePlugin::FormatValue(std::wstring& out, const void* data, int index, bool, const std::uint32_t*,
                              const std::uint32_t*)
{
    std::int32_t v = 0;
    // memcpy reads the 4 bytes at index × 4 without needing an aligned int32.
    std::memcpy(&v, static_cast<const char*>(data) + 4 * static_cast<std::ptrdiff_t>(index), 4);
    out = FormatDuration(v, m_split->GetValue());
}

void CTimePlugin::SaveSettings(CXmlArchive& writer)
{
    CDintPlugin::SaveSettings(writer);
    writer.AddElementInt64("Format", m_split->GetValue() ? 1 : 0);
}

void CTimePlugin::LoadSettings(CXmlArchive& reader)
{
    CDintPlugin::LoadSettings(reader);
    std::int64_t number = 0;
    if (ReadInt(reader, "Format", true, number))
        m_split->SetValue(number != 0);
}

std::wstring FormatDuration(std::int32_t v, bool split)
{
    wchar_t text[64];
    // In 64 bits, so that the magnitude of the most negative value exists.
    const std::int64_t m = v < 0 ? -static_cast<std::int64_t>(v) : v;
    if (!split) {
        // Example: -742 gives "-742 ms" and 1500 gives "1.500 s".
        if (m < 1000)
            std::swprintf(text, 64, L"%i ms", v);
        else
            std::swprintf(text, 64, L"%.3f s", static_cast<double>(v) * 0.001);
        return text;
    }
    // Example: 93784005 ms gives s = 93784 and 1 day, then 02:03:04.005. All digits come from the
    // magnitude, and the sign is written once in front.
    const std::int64_t s = m / 1000;
    const std::int64_t days = s / 86400;
    std::wstring result = v < 0 ? L"-" : L"";
    if (days != 0) {
        std::swprintf(text, 64, L"%lldd ", static_cast<long long>(days));
        result += text;
    }
    std::swprintf(text, 64, L"%02d:%02d:%02d.%03d", static_cast<int>(s / 3600 % 24), static_cast<int>(s / 60 % 60),
                  static_cast<int>(s % 60), static_cast<int>(m % 1000));
    return result + text;
}

CSignalTypePlugin* CreateTimePlugin(const PluginCreationContext* context)
{
    return new CTimePlugin(context);
}

} // namespace plugins
