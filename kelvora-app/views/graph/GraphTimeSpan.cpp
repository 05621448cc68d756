/*
 * Draws a dimension arrow labelled with a span's length. FormatTimeSpanLabel rounds the length
 * into ms or s text. DrawTimeSpan places the label in a box inset from the span, shrinks the font
 * until the label fits, and paints it. On paper it gets an opaque background; on screen, a halo in
 * the span colour. After restoring the context, it draws the anti-aliased line and arrow heads
 * with a graphics object clipped to the span and clip.
 */
#include "kelvora-app/views/graph/GraphTimeSpan.h"

#include "ui/gfx/GraphEx.h"
#include "platform/DC.h"
#include "platform/Graphics.h"
#include "platform/GraphicsBrush.h"
#include "platform/GraphicsPen.h"
#include "signals/PresentationSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::int64_t kSecond = 1000000000;

std::wstring FormatG(double value, const wchar_t* unit)
{
    wchar_t text[64];
    // %g keeps at most six significant digits and drops trailing zeros.
    std::swprintf(text, 64, L"%g %ls", value, unit);
    return text;
}

void FillArrowHead(plat::Graphics& graphics, const plat::GraphicsBrush& brush, float tipX, float y, float direction,
                   float height, float width)
{
    const plat::PointF head[] = {{tipX, y}, {tipX - direction * height, y - width}, {tipX - direction * height, y + width}};
    graphics.FillPolygon(brush, head, 3);
}

} // namespace

std::wstring FormatTimeSpanLabel(std::int64_t length)
{
    if (length <= kSecond) {
        // Rounded to 10 µs. For example, 1234567 ns becomes (1239567 / 10000) × 10000 = 1230000,
        // shown as "1.23 ms".
        const std::int64_t rounded = (length + 5000) / 10000 * 10000;
        return FormatG(double(rounded) / 1e6, L"ms");
    }
    // Rounded to 10 ms. For example, 2345678901 ns becomes 2350000000, shown as "2.35 s".
    const std::int64_t rounded = (length + 5000000) / 10000000 * 10000000;
    return FormatG(double(rounded) / 1e9, L"s");
}

void DrawTimeSpan(plat::DC& dc, const RECT& span, const RECT& clip, std::int64_t length, COLORREF colour, bool above,
                  const plat::Font* font)
{
    if (span.right - span.left < 2)
        return;
    const COLORREF textColour = ContrastColor(colour);
    plat::TEXTMETRICW entry;
    // Metrics of the font selected on entry, used to place the line and the label when above is
    // set.
    dc.GetTextMetrics(&entry);
    int y = (span.top + span.bottom) / 2;
    if (above)
        y = std::min((span.top + span.bottom + entry.tmHeight) / 2, int(span.bottom) - 3);
    const std::wstring label = FormatTimeSpanLabel(length);
    const int inset = GetPresentationSettings().CompactGraphView ? 2 : 4;
    const RECT box{span.left + 2, span.top + inset, span.right - 1, span.bottom - inset};
    const int boxWidth = box.right - box.left;
    const int boxHeight = box.bottom - box.top;

    const int saved = dc.SaveDC();
    const plat::Font* given = font != nullptr ? font : GetDefaultFont();
    plat::Font shrunk;
    if (given != nullptr && !given->IsEmpty())
        dc.SelectObject(*given);
    bool shrank = false;
    plat::TEXTMETRICW metrics;
    int textWidth = 0;
    int cap = 0;
    // Each round measures the label in the current font. On a miss it builds a font at 95 % of the
    // last height (for example, -20 becomes -19, then -18) with the width kept in the original
    // aspect. It stops when the label fits, when there is no usable font, or below 4 pixels of
    // height.
    for (;;) {
        dc.GetTextMetrics(&metrics);
        textWidth = dc.GetTextExtent(label).cx;
        // Ascent without internal leading, the height the label needs above its baseline.
        cap = metrics.tmAscent - metrics.tmInternalLeading;
        if (above)
            cap += entry.tmDescent - (shrank ? 1 : 0);
        const bool fits = textWidth <= boxWidth && (above ? y - cap >= box.top : cap <= boxHeight);
        if (fits || given == nullptr || given->IsEmpty())
            break;
        plat::LOGFONTW log = shrank ? shrunk.GetLogFont() : given->GetLogFont();
        const plat::LOGFONTW& original = given->GetLogFont();
        log.lfHeight = int(log.lfHeight * 0.95);
        log.lfWidth = original.lfHeight != 0 ? log.lfHeight * original.lfWidth / original.lfHeight : 0;
        if (std::abs(log.lfHeight) < 4)
            break;
        shrunk.CreateFontIndirect(log);
        dc.SelectObject(shrunk);
        shrank = true;
    }

    const int textX = box.left + (boxWidth - textWidth) / 2;
    // Above: the label's top sits cap pixels over the line. Otherwise the label is centred
    // vertically in the box.
    const int textTop = above ? y - cap : box.top + (boxHeight - cap + 1) / 2;
    dc.IntersectClipRect(box);
    dc.IntersectClipRect(clip);
    if (dc.IsPrinting()) {
        dc.SetBkMode(OPAQUE);
        dc.SetBkColor(colour);
        dc.SetTextColor(textColour);
        // Drawing moves up by the internal leading, so the visible top of the text lands at
        // textTop.
        dc.TextOut(textX, textTop - metrics.tmInternalLeading, label);
    } else {
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(colour);
        // The halo is 20 copies in the span colour: the 5 × 5 offsets without the centre and the
        // four corners. The contrast-coloured label goes on top.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (!(dx == 0 && dy == 0) && !(std::abs(dx) == 2 && std::abs(dy) == 2))
                    dc.TextOut(textX + dx, textTop - metrics.tmInternalLeading + dy, label);
        dc.SetTextColor(textColour);
        dc.TextOut(textX, textTop - metrics.tmInternalLeading, label);
    }
    // Restored before the line is drawn, so the line is not clipped to the label box.
    dc.RestoreDC(saved);

    // The line: an end outside the clip loses its arrow head.
    const int from = std::max(span.left, clip.left - 10);
    // Ends are clamped 10 pixels beyond the clip, so a head is drawn only where from or to still
    // equals the span's own end.
    const int to = std::min(clip.right + 10, span.right);
    plat::Graphics graphics(dc);
    graphics.SetSmoothingMode(plat::SmoothingMode::AntiAlias);
    graphics.SetPixelOffsetMode(plat::PixelOffsetMode::None);
    // The graphics clip is the overlap of the span and the given clip.
    const RECT area{std::max(span.left, clip.left), std::max(span.top, clip.top), std::min(span.right, clip.right),
                    std::min(span.bottom, clip.bottom)};
    graphics.SetClip(plat::RectF{float(area.left), float(area.top), float(area.right - area.left),
                                 float(area.bottom - area.top)});
    const plat::GraphicsPen pen(plat::Color::FromCOLORREF(textColour), 1.0f);
    const float lineY = float(y);
    if (above) {
        graphics.DrawLine(pen, float(from), lineY, float(to), lineY);
    } else {
        // Around the label, not through it.
        graphics.DrawLine(pen, float(from), lineY, float(std::max(from, textX - 2)), lineY);
        graphics.DrawLine(pen, float(std::min(to, textX + textWidth + 2)), lineY, float(to), lineY);
    }
    const plat::GraphicsBrush brush(plat::Color::FromCOLORREF(textColour));
    // Heads shrink along with the font.
    const float height = shrank ? 3.0f : 4.0f;
    const float width = shrank ? 2.0f : 3.0f;
    if (from == span.left)
        FillArrowHead(graphics, brush, float(from), lineY, -1.0f, height, width / 2 + 0.5f);
    if (to == span.right)
        FillArrowHead(graphics, brush, float(to), lineY, 1.0f, height, width / 2 + 0.5f);
}
