/*
 * Paints the image strips of the signal-selection tree and its filter buttons into bitmaps in
 * memory. Each strip is first filled with magenta, which remains wherever nothing is drawn, and
 * every picture is then put together from small helpers that fill and frame boxes and draw lines
 * or a wave. Slot i of a strip begins at x = i times the slot width. The helpers select a pen and
 * restore the old one before theirs goes out of scope.
 */
#include "kelvora-app/importui/NamespaceImages.h"

#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/Pen.h"

namespace {

// Any pixel left at this value counts as transparent.
constexpr COLORREF kMagenta = 0xFF00FF;
constexpr COLORREF kOutline = 0x404040;

// Fills the rectangle, then frames it with the outline colour, so the border covers the fill's
// edge pixels.
void Box(plat::DC& dc, const RECT& rect, COLORREF fill)
{
    dc.FillSolidRect(rect, fill);
    dc.FrameRect(rect, plat::Brush(kOutline));
}

// A folder is a small tab box overlapping the top of a wider body box, inside the 18-pixel slot
// that starts at x.
void Folder(plat::DC& dc, int x, COLORREF fill)
{
    Box(dc, RECT{x + 2, 3, x + 8, 6}, fill);
    Box(dc, RECT{x + 2, 5, x + 16, 14}, fill);
}

void Line(plat::DC& dc, int x0, int y0, int x1, int y1, COLORREF colour, int width = 1)
{
    plat::Pen pen(PS_SOLID, width, colour);
    const plat::Pen old = dc.SelectObject(pen);
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
    dc.SelectObject(old);
}

// A small sine stroke: a channel.
void Wave(plat::DC& dc, int x, COLORREF colour)
{
    const POINT points[] = {{x + 2, 9}, {x + 5, 4}, {x + 8, 9}, {x + 11, 13}, {x + 14, 9}, {x + 16, 6}};
    plat::Pen pen(PS_SOLID, 2, colour);
    const plat::Pen old = dc.SelectObject(pen);
    dc.Polyline(points, 6);
    dc.SelectObject(old);
}

} // namespace

plat::Bitmap MakeNamespaceTreeImages()
{
    constexpr int width = 18;
    // 198 x 16 for the eleven 18-pixel slots; image i covers columns i * 18 to i * 18 + 17.
    plat::Bitmap strip(width * NamespaceImageCount, 16);
    plat::DC dc(strip);
    dc.FillSolidRect(RECT{0, 0, strip.Width(), 16}, kMagenta);
    // 0: the hidden-entries line, three dots.
    for (int i = 0; i < 3; ++i)
        dc.FillSolidRect(RECT{3 + 5 * i, 7, 5 + 5 * i, 9}, kOutline);
    // 1: a file.
    Box(dc, RECT{width + 3, 1, width + 15, 15}, 0xFFFFFF);
    // Three grey lines at y = 4, 7 and 10 stand for text on the file.
    for (int y = 4; y < 13; y += 3)
        Line(dc, width + 5, y, width + 13, y, 0x808080);
    // 2 and 3: folders, the upper level darker.
    Folder(dc, 2 * width, 0x30B0E0);
    Folder(dc, 3 * width, 0x80D8F0);
    // 4: a structure, three linked boxes.
    Box(dc, RECT{4 * width + 2, 2, 4 * width + 8, 7}, 0xE0C080);
    Box(dc, RECT{4 * width + 9, 9, 4 * width + 15, 14}, 0xE0C080);
    // An elbow runs from the bottom of the upper box down to y = 11 and then right to the left
    // edge of the lower box, linking the two.
    Line(dc, 4 * width + 5, 7, 4 * width + 5, 11, kOutline);
    Line(dc, 4 * width + 5, 11, 4 * width + 9, 11, kOutline);
    // 5: an array, a row of cells.
    for (int i = 0; i < 3; ++i)
        Box(dc, RECT{5 * width + 1 + 5 * i, 5, 5 * width + 7 + 5 * i, 11}, 0xC0E0C0);
    // 6: a channel.
    Wave(dc, 6 * width, 0xC04000);
    // 7 to 10: bus tree, control unit, frame, PDU.
    Box(dc, RECT{7 * width + 2, 3, 7 * width + 16, 13}, 0xD0D0D0);
    // A line across the middle at y = 8 splits the bus tree box in two.
    Line(dc, 7 * width + 2, 8, 7 * width + 16, 8, kOutline);
    Box(dc, RECT{8 * width + 3, 3, 8 * width + 15, 13}, 0x60A060);
    Box(dc, RECT{9 * width + 2, 5, 9 * width + 16, 11}, 0xF0F0F0);
    Box(dc, RECT{10 * width + 4, 4, 10 * width + 14, 12}, 0xA0A0F0);
    return strip;
}

plat::Bitmap MakeNamespaceButtonImages()
{
    // Three 16-pixel slots: reset at x = 0, previous at 16, next at 32.
    plat::Bitmap strip(48, 16);
    plat::DC dc(strip);
    dc.FillSolidRect(RECT{0, 0, 48, 16}, kMagenta);
    // Reset: a cross.
    Line(dc, 4, 4, 12, 12, 0x000000, 2);
    Line(dc, 4, 12, 12, 4, 0x000000, 2);
    // Previous and next: triangles pointing left and right.
    plat::Brush black(0x000000);
    plat::Pen outline(PS_SOLID, 1, 0x000000);
    const plat::Brush oldBrush = dc.SelectObject(black);
    const plat::Pen oldPen = dc.SelectObject(outline);
    // Both triangles have a vertical edge 10 pixels high and point 6 pixels sideways, previous
    // with its tip at x = 21, next at x = 43.
    const POINT previous[] = {{16 + 11, 3}, {16 + 11, 13}, {16 + 5, 8}};
    const POINT next[] = {{32 + 5, 3}, {32 + 5, 13}, {32 + 11, 8}};
    dc.Polygon(previous, 3);
    dc.Polygon(next, 3);
    // The old brush and pen go back before black and outline are destroyed.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    return strip;
}
