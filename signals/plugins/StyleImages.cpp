#include "signals/plugins/StyleImages.h"

#include "ui/gfx/CGdiPlusBitmap.h"
#include "ui/gfx/GraphEx.h"
#include "ui/ControlHelpers.h"
#include "platform/Bitmap.h"
#include "platform/MessageLoop.h"
#include "signals/renderer/GdiPlusRenderer.h"
#include "signals/renderer/SampleMarker.h"

#include <mutex>

namespace plugins {

namespace {

using Images = CImageChoiceProperty::Images;

// A picture that owns its pixels; the last item holding the list deletes it.
class COwnedStyleBitmap final : public CGdiPlusBitmap {
public:
    // The base only keeps the address of the pixels, which live as long as it.
    COwnedStyleBitmap(int width, int height) : CGdiPlusBitmap(&m_pixels), m_pixels(width, height, true) {}
    plat::Bitmap& Pixels() { return m_pixels; }

private:
    plat::Bitmap m_pixels;
};

class CStyleImageCache {
public:
    template <class Build>
    std::shared_ptr<Images> Get(Build build)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (auto alive = m_list.lock())
            return alive;
        auto list = std::make_shared<Images>(build());
        m_list = list;
        return list;
    }

private:
    std::mutex m_mutex;
    std::weak_ptr<Images> m_list;
};

CStyleImageCache g_markerImages;
CStyleImageCache g_lineImages;

} // namespace

std::shared_ptr<Images> GetMarkerStyleImages(int size, COLORREF markerColour, COLORREF backgroundColour)
{
    return g_markerImages.Get([&] {
        Images images;
        const int side = size > 0 ? size : 1;
        // Odd, so that the marker has a centre pixel.
        const float markerSize = static_cast<float>(((3 * side) / 5 & ~1) + 1);
        for (int kind = 0; kind <= 10; ++kind) {
            auto* image = new COwnedStyleBitmap(side, side);
            plotting::renderer::GdiPlusRenderer renderer(&image->Pixels());
            renderer.Clear(backgroundColour);
            const plotting::renderer::SampleMarker marker(&renderer, markerColour, 0xC0C0C0, kind, markerSize);
            marker.Draw(&renderer, static_cast<float>(side / 2), static_cast<float>(side / 2));
            images.push_back(image);
        }
        return images;
    });
}

std::shared_ptr<Images> GetLineStyleImages(int width, int height, COLORREF lineColour, COLORREF backgroundColour)
{
    return g_lineImages.Get([&] {
        Images images;
        const int w = width > 0 ? width : 1;
        const int h = height > 0 ? height : 1;
        const float y = static_cast<float>(h / 2) + 0.5f;
        for (int style = 0; style <= 4; ++style) {
            auto* image = new COwnedStyleBitmap(w, h);
            plotting::renderer::GdiPlusRenderer renderer(&image->Pixels());
            renderer.Clear(backgroundColour);
            const auto pen = renderer.CreatePen(lineColour, style, 2.0f);
            renderer.DrawLine(0.0f, y, static_cast<float>(w), y, pen.get());
            images.push_back(image);
        }
        return images;
    });
}

int GetStyleImageTextHeight()
{
    // Fonts need the window system; plug-ins made without it (tools, tests of
    // the registry) never show their pictures, so any height does.
    if (!plat::IsUiInitialized())
        return 16;
    const plat::TEXTMETRICW metrics = GetFontMetrics(*GetDefaultFont());
    return metrics.tmHeight + metrics.tmExternalLeading;
}

} // namespace plugins
