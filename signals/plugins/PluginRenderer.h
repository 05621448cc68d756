#pragma once

#include <memory>

namespace plat {
class DC;
}

namespace plotting::renderer {
class Renderer;
}

namespace plugins {

// A renderer on the context for one drawing call: plain GDI or anti-aliased.
std::unique_ptr<plotting::renderer::Renderer> MakePluginRenderer(plat::DC& dc, bool gdi);

} // namespace plugins
