/*
 * Draws the two image strips of the bus-logging page in memory. Each strip starts all magenta, and
 * every image is painted into its own 16-pixel cell from the left, so image n lies at x = 16 n.
 */
#include "kelvora-app/importui/BusLoggingImages.h"

#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/Pen.h"

namespace {

constexpr COLORREF kMagenta = 0xFF00FF;
constexpr COLORREF kOutline = 0x404040;
constexpr int kSize = 16;

plat::Bitmap MagentaStrip(int images)
{
    plat::Bitmap strip(kSize * images, kSize);
    plat::DC dc(strip);
    dc.FillSolidRect(RECT{0, 0, strip.Width(), kSize}, kMagenta);
    return strip;
}

// A filled circle inset one pixel in the cell at x, with a 2 x 2 highlight; the old pen and brush
// go back into the DC before the highlight is filled, which needs neither.
void Light(plat::DC& dc, int x, COLORREF fill, COLORREF shine)
{
    plat::Pen pen(PS_SOLID, 1, kOutline);
    plat::Brush brush(fill);
    const plat::Pen oldPen = dc.SelectObject(pen);
    const plat::Brush oldBrush = dc.SelectObject(brush);
    dc.Ellipse(x + 1, 1, x + 15, 15);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    dc.FillSolidRect(RECT{x + 5, 4, x + 7, 6}, shine);
}

} // namespace

plat::Bitmap MakeBusStatusIcons()
{
    plat::Bitmap strip = MagentaStrip(2);
    plat::DC dc(strip);
    // The cell is the image index times 16: 0 for good, 16 for bad.
    Light(dc, BusStatusGood * kSize, 0x30B030, 0xC0F0C0);
    Light(dc, BusStatusBad * kSize, 0x2020D0, 0xC0C0F0);
    return strip;
}

plat::Bitmap MakeBusCheckImages()
{
    plat::Bitmap strip = MagentaStrip(2);
    plat::DC dc(strip);
    for (int i = 0; i < 2; ++i) {
        // Both boxes cover pixels 2 to 14 of their cell; only the second gets the tick, so index 0
        // is unchecked and 1 checked.
        const RECT box{i * kSize + 2, 2, i * kSize + 15, 15};
        dc.FillSolidRect(box, 0xFFFFFF);
        dc.FrameRect(box, plat::Brush(kOutline));
    }
    // The tick of the checked box.
    const POINT tick[] = {{kSize + 5, 8}, {kSize + 7, 11}, {kSize + 12, 5}};
    plat::Pen pen(PS_SOLID, 2, 0x000000);
    const plat::Pen old = dc.SelectObject(pen);
    dc.Polyline(tick, 3);
    dc.SelectObject(old);
    return strip;
}
