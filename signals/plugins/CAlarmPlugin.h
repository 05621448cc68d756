#pragma once
// The plug-in of event signals (ALARM): one byte per sample, not 0 when the
// event occurred. Each occurrence is marked on the middle line of a fixed
// 20-pixel row; there is no line, no value axis and no scaling.

#include "signals/plugins/CMarkerRowPlugin.h"

struct PluginCreationContext;

namespace plugins {

class CAlarmPlugin : public CMarkerRowPlugin {
public:
    CAlarmPlugin() = default;

    void FormatValue(std::wstring& out, const void* data, int index, bool showControlCharacters,
                     const std::uint32_t* lengths, const std::uint32_t* offsets) override;
    double GetValue(const void* data, int index) override;

protected:
    bool MarkChunk(CMarkerRowContext& context, plotting::renderer::Renderer& renderer, const void* data,
                   const std::int64_t* times, int count, bool printing) override;
};

// The factory of the built-in container; the context is not used.
CSignalTypePlugin* CreateAlarmPlugin(const PluginCreationContext* context);

} // namespace plugins
