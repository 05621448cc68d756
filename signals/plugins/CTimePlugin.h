#pragma once
// The plug-in of durations (TIME): 32-bit signed milliseconds drawn as the
// signed 32-bit integer plug-in draws them, shown as "742 ms", "1.500 s" or,
// with HH:MM:SS, "1d 02:03:04.005". HH:MM:SS takes the place of Hexadecimal
// in the "Format" group.

#include "signals/plugins/NumericPlugins.h"

#include <cstdint>
#include <string>

class CBooleanProperty;
class CSignalTypePlugin;
struct PluginCreationContext;

namespace plugins {

class CTimePlugin : public CDintPlugin {
public:
    explicit CTimePlugin(const PluginCreationContext* context);

    void FormatValue(std::wstring& out, const void* data, int index, bool showControlCharacters,
                     const std::uint32_t* lengths, const std::uint32_t* offsets) override;
    void SaveSettings(CXmlArchive& writer) override;
    void LoadSettings(CXmlArchive& reader) override;

    CBooleanProperty* GetSplitProperty() const { return m_split; }

private:
    CBooleanProperty* m_split;
};

// The duration text of v milliseconds; split: days, hours, minutes, seconds.
std::wstring FormatDuration(std::int32_t v, bool split);

CSignalTypePlugin* CreateTimePlugin(const PluginCreationContext* context);

} // namespace plugins
