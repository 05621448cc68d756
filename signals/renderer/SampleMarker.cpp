/*
 * The constructor makes a solid one-pixel pen and a brush whose colour depends on the kind. It
 * turns outlined kinds into solid ones when the inside matches the outline, then picks the key
 * colour from the final pair. Draw chooses the shape by kind and issues it through the renderer
 * given, which must be of the same back end as the one that made the pen and brush.
 */
#include "signals/renderer/SampleMarker.h"

#include "signals/renderer/Renderer.h"

#include <algorithm>
#include <cstdlib>

namespace plotting::renderer {
namespace {

// COLORREF keeps red in the low byte, so 0x0000FF is red and 0xFF0000 is blue.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kBlue = 0xFF0000;

int ChannelDistance(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

} // namespace

SampleMarker::SampleMarker(Renderer* renderer, COLORREF markerColour, COLORREF fillColour, int kind, float size)
    : m_kind(kind), m_size(size)
{
    m_pen = renderer->CreatePen(markerColour, LineStyleSolid, 1.0f);
    COLORREF brushColour = fillColour;
    // Kinds 5 and 8 always have a white inside, and 7 and 10 the marker colour; 6 and 9 keep the
    // fill colour.
    if (kind == 5 || kind == 8)
        brushColour = kWhite;
    else if (kind == 7 || kind == 10)
        brushColour = markerColour;
    m_brush = renderer->CreateBrush(brushColour);
    // A filled shape whose inside has the outline's colour is a solid shape.
    if (brushColour == markerColour) {
        // This also catches 6 or 9 with a fill equal to the marker colour, after which
        // UsesFillColour is false.
        if (m_kind == 5 || m_kind == 6)
            m_kind = 7;
        else if (m_kind == 8 || m_kind == 9)
            m_kind = 10;
    }
    m_keyColour = ChooseKeyColour(brushColour, markerColour);
}

SampleMarker::~SampleMarker() = default;

COLORREF SampleMarker::ChooseKeyColour(COLORREF brushColour, COLORREF markerColour)
{
    auto score = [&](COLORREF c) {
        return std::min(ChannelDistance(brushColour, c), ChannelDistance(markerColour, c));
    };
    // Example: white brush and red marker give red 0 and green and blue 510 each; red is not above
    // green, and green <= blue, so blue is chosen.
    const int red = score(kRed);
    const int green = score(kGreen);
    const int blue = score(kBlue);
    if (red > green)
        return red <= blue ? kBlue : kRed;
    return green <= blue ? kBlue : kGreen;
}

void SampleMarker::Draw(Renderer* renderer, float x, float y) const
{
    if (!(m_size >= 1.0f))
        return;
    // Example: size 7 gives r 3 and q 2; the floor of 0.001 keeps a size-1 marker from collapsing
    // to zero.
    const float r = std::max((m_size - 1.0f) / 2.0f, 0.001f);
    const float q = std::max((m_size - 1.0f) / 3.0f, 0.001f);
    Pen* pen = m_pen.get();
    Brush* brush = m_brush.get();
    switch (m_kind) {
    // Falling through, kind 2 draws short diagonals and a plus, kind 3 a plus, and kind 4 only the
    // vertical stroke.
    case 2:
        renderer->DrawLine(x - q, y - q, x + q, y + q, pen);
        renderer->DrawLine(x + q, y - q, x - q, y + q, pen);
        [[fallthrough]];
    case 3:
        renderer->DrawLine(x + r, y, x - r, y, pen);
        [[fallthrough]];
    case 4:
        renderer->DrawLine(x, y - r, x, y + r, pen);
        break;
    case 1:
        renderer->DrawLine(x - r, y - r, x + r, y + r, pen);
        renderer->DrawLine(x + r, y - r, x - r, y + r, pen);
        break;
    case 5:
    case 6:
        // The fill is inset half a pixel and one pixel smaller, so the outline drawn over the full
        // size frames it.
        renderer->FillEllipse(x - r + 0.5f, y - r + 0.5f, m_size - 1.0f, m_size - 1.0f, brush);
        renderer->DrawEllipse(x - r, y - r, m_size, m_size, pen);
        break;
    case 7:
        renderer->FillEllipse(x - r, y - r, m_size, m_size, brush);
        break;
    case 8:
    case 9:
        renderer->DrawRect(x - r, y - r, m_size, m_size, pen);
        // Inset by one pixel on each side so the fill stays inside the outline.
        renderer->FillRect(x - r + 1.0f, y - r + 1.0f, m_size - 2.0f, m_size - 2.0f, brush);
        break;
    case 10:
        renderer->FillRect(x - r, y - r, m_size, m_size, brush);
        break;
    default:
        break;
    }
}

} // namespace plotting::renderer
