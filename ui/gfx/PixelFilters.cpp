/*
 * Pixel filters over 0x00RRGGBB values and a driver that runs one over a rectangle. The driver
 * copies the rectangle plus the filter's radius into a 32-bit section and clears alpha. It then
 * calls Apply per inner pixel for each pass and copies the inner part back. Shade filters mix with
 * a colour through truncated channel fractions, and the blur reads neighbours from the driver's
 * copy of the previous pass.
 */
#include "ui/gfx/PixelFilters.h"

#include "core/ColorOrder.h"
#include "ui/gfx/GraphExColors.h"

#include "platform/Bitmap.h"
#include "platform/DC.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

DWORD Half(DWORD v) { return (v >> 1) & 0x7F7F7F; }
DWORD Quarter(DWORD v) { return (v >> 2) & 0x3F3F3F; }
DWORD Eighth(DWORD v) { return (v >> 3) & 0x1F1F1F; }

} // namespace

CShade100Filter::CShade100Filter(COLORREF colour) : m_colour(ColorRefToRgb(colour)) {}
DWORD CShade100Filter::Apply(const DWORD*, int, int) const { return m_colour; }

CShade50Filter::CShade50Filter(COLORREF colour) : m_colour(Half(ColorRefToRgb(colour))) {}
DWORD CShade50Filter::Apply(const DWORD* p, int, int) const { return Half(*p) + m_colour; }

CShade25Filter::CShade25Filter(COLORREF colour) : m_colour(Quarter(ColorRefToRgb(colour))) {}
// Channel 255 with colour 255 gives 63 + 127 + 63 = 253, so the parts never pass 255 or carry into
// the next channel.
DWORD CShade25Filter::Apply(const DWORD* p, int, int) const { return Quarter(*p) + Half(*p) + m_colour; }

CShade12Filter::CShade12Filter(COLORREF colour) : m_colour(Eighth(ColorRefToRgb(colour))) {}
DWORD CShade12Filter::Apply(const DWORD* p, int, int) const
{
    return Quarter(*p) + Eighth(*p) + Half(*p) + m_colour;
}

CDisabledBtnFilter::CDisabledBtnFilter(COLORREF transparent, COLORREF base)
    : m_transparent(ColorRefToRgb(transparent)), m_base(ColorRefToRgb(AdjustColorHLS(base, 0.7, 0.5)))
{
}

DWORD CDisabledBtnFilter::Apply(const DWORD* p, int, int) const
{
    const DWORD v = *p;
    if (v == m_transparent)
        return v;
    const DWORD red = (v >> 16) & 0xFF, green = (v >> 8) & 0xFF, blue = v & 0xFF;
    // The weights sum to 0.27, so grey is at most 68. Each channel is the base channel plus grey,
    // capped at 255.
    const DWORD grey = static_cast<DWORD>(0.08f * red + 0.16f * green + 0.03f * blue);
    auto channel = [&](int shift) { return std::min<DWORD>(255, ((m_base >> shift) & 0xFF) + grey) << shift; };
    return channel(16) | channel(8) | channel(0);
}

CGaussianBlurFilter::CGaussianBlurFilter(int kernelSize)
    : m_radius(std::max(0, (kernelSize - 1) / 2)), m_weights(std::size_t(2 * m_radius + 1), 1.0)
{
    const int n = 2 * m_radius;
    // Builds row 2r of Pascal's triangle in place, summing right to left so each entry still reads
    // the previous row. Kernel 5 (r = 2) gives 1 4 6 4 1, which is then divided by 16. Kernel
    // sizes of 2 or less give r = 0 and the single weight 1.
    for (int j = 1; j <= n; ++j)
        for (int i = j - 1; i >= 1; --i)
            m_weights[std::size_t(i)] = m_weights[std::size_t(i - 1)] + m_weights[std::size_t(i)];
    // 2^(2r), without the integer shift that large kernels would overflow.
    const double total = std::ldexp(1.0, n);
    for (double& w : m_weights)
        w /= total;
}

DWORD CGaussianBlurFilter::Apply(const DWORD* p, int pass, int rowWidth) const
{
    // Pass 0 reads along the row and pass 1 down the column. The caller keeps p at least m_radius
    // pixels from every edge.
    const std::ptrdiff_t step = pass == 0 ? 1 : rowWidth;
    double red = 0, green = 0, blue = 0;
    for (int k = -m_radius; k <= m_radius; ++k) {
        const DWORD v = p[k * step];
        const double w = m_weights[std::size_t(k + m_radius)];
        blue += w * (v & 0xFF);
        green += w * ((v >> 8) & 0xFF);
        red += w * ((v >> 16) & 0xFF);
    }
    auto channel = [](double sum) { return std::min<DWORD>(255, static_cast<DWORD>(sum + 0.5)); };
    return (channel(red) << 16) | (channel(green) << 8) | channel(blue);
}

void FillRectWithPixelFilter(plat::DC& dc, const RECT& rect, const IPixelFilter& filter, COLORREF background)
{
    if (rect.IsEmpty() || !dc.RectVisible(rect))
        return;
    // A blur of 5 on a 10 × 10 rectangle gives r = 2 and a 14 × 14 section, with the filter run
    // over pixels 2..11 each way.
    const int r = std::max(0, filter.GetRadius());
    const RECT area{rect.left - r, rect.top - r, rect.right + r, rect.bottom + r};
    const int width = area.Width(), height = area.Height();
    plat::Bitmap section;
    if (!section.Create(width, height))
        return;
    if (r > 0)
        section.Fill(background);
    {
        plat::DC memory(section);
        memory.BitBlt(0, 0, width, height, &dc, area.left, area.top, SRCCOPY);
    }
    // 32-bit rows are packed, so the section is one array of width × height
    // pixels. The fourth byte is alpha here; the filters see it as 0.
    DWORD* target = section.Bits();
    const std::size_t count = std::size_t(width) * std::size_t(height);
    for (std::size_t i = 0; i < count; ++i)
        target[i] &= 0xFFFFFF;
    // Without a radius each pixel reads only itself and is replaced in place.
    std::vector<DWORD> copy;
    const DWORD* source = target;
    // With a radius, neighbours must hold the values from before the pass. The filter therefore
    // reads a copy, refreshed after each pass for the next one.
    if (r > 0) {
        copy.assign(target, target + count);
        source = copy.data();
    }
    for (int pass = 0; pass < filter.GetPassCount(); ++pass) {
        for (int y = r; y < height - r; ++y)
            for (int x = r; x < width - r; ++x) {
                const std::size_t at = std::size_t(y) * width + x;
                target[at] = filter.Apply(source + at, pass, width);
            }
        if (r > 0)
            std::copy(target, target + count, copy.begin());
    }
    for (std::size_t i = 0; i < count; ++i)
        target[i] |= 0xFF000000u;
    plat::DC memory(section);
    // Only the inner rectangle, taken from offset (r, r), goes back to the context.
    dc.BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memory, r, r, SRCCOPY);
}
