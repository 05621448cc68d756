/*
 * Chooses the renderer for one drawing call on a device context: GDI when gdi is set, GDI+
 * otherwise.
 */
#include "signals/plugins/PluginRenderer.h"

#include "signals/renderer/GdiPlusRenderer.h"
#include "signals/renderer/GdiRenderer.h"

namespace plugins {

std::unique_ptr<plotting::renderer::Renderer> MakePluginRenderer(plat::DC& dc, bool gdi)
{
    if (gdi)
        return std::make_unique<plotting::renderer::GdiRenderer>(&dc);
    return std::make_unique<plotting::renderer::GdiPlusRenderer>(&dc);
}

} // namespace plugins
