/*
 * Paints the background, then the foreground on every pixel whose x + y is even, so adjoining
 * rectangles continue one pattern.
 */
#include "kelvora-app/views/HalftoneFill.h"

#include "platform/DC.h"

void FillHalftone(plat::DC& dc, const RECT& rect, COLORREF foreground, COLORREF background)
{
    dc.FillSolidRect(rect, background);
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left + ((rect.left + y) & 1); x < rect.right; x += 2)
            dc.SetPixel(x, y, foreground);
}
