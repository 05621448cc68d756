#pragma once
// The plug-in of BLOB signals: samples of varying length whose bytes mean
// nothing to the program. Every pixel column holding a sample with a value
// gets a mark in a fixed 20-pixel row; a sample's text is its bytes in
// hexadecimal ("00 ab 7f").

#include "signals/plugins/CMarkerRowPlugin.h"

struct PluginCreationContext;

namespace plugins {

class CBlobPlugin : public CMarkerRowPlugin {
public:
    CBlobPlugin() = default;

    void FormatValue(std::wstring& out, const void* data, int index, bool showControlCharacters,
                     const std::uint32_t* lengths, const std::uint32_t* offsets) override;
    // 1 for every sample: each one is marked, so searches stop at each.
    double GetValue(const void* data, int index) override;

protected:
    bool MarkChunk(CMarkerRowContext& context, plotting::renderer::Renderer& renderer, const void* data,
                   const std::int64_t* times, int count, bool printing) override;
};

// The factory of the built-in container; the context is not used.
CSignalTypePlugin* CreateBlobPlugin(const PluginCreationContext* context);

} // namespace plugins
