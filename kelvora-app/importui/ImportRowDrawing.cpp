/*
 * Draws the shared look of the import list rows through the platform DC: the row height from a
 * font, the row fill with its focus frame or bottom line, and three state icons built from a disc
 * or triangle with white strokes or black bars. Each drawing helper selects its own pen and brush
 * into the given DC and puts the previous ones back before returning, so callers get the DC back
 * with only its pixels changed.
 */
#include "kelvora-app/importui/ImportRowDrawing.h"

#include "ui/ControlHelpers.h"
#include "ui/gfx/GraphExColors.h"
#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/Font.h"
#include "platform/GdiConstants.h"
#include "platform/Pen.h"
#include "platform/SystemColors.h"

// Each of the two text lines takes tmHeight plus tmExternalLeading; e.g. height 16, leading 2 and
// padding 4 give 2 * 18 + 4 = 40.
int ImportRowHeight(const plat::Font& font, int padding)
{
    const plat::TEXTMETRICW metrics = GetFontMetrics(font);
    return 2 * (metrics.tmHeight + metrics.tmExternalLeading) + padding;
}

COLORREF DrawImportRowBackground(plat::DC& dc, const RECT& row, bool selected, bool focused)
{
    const COLORREF window = plat::GetSysColor(COLOR_WINDOW);
    // Unselected rows get a blend of the window and button-face colours rather than the plain
    // window colour.
    const COLORREF fill = selected ? plat::GetSysColor(COLOR_HIGHLIGHT)
                                   : BlendColor(window, plat::GetSysColor(COLOR_BTNFACE), 1);
    dc.FillSolidRect(row, fill);
    if (focused) {
        dc.DrawFocusRect(row);
    } else {
        // Without focus, a one-pixel line along the row's bottom edge, blended from the window
        // colour and the fill, sets the row off from the next one; a focused row gets the focus
        // frame instead.
        const COLORREF line = BlendColor(window, fill, selected ? 2 : 1);
        dc.FillSolidRect(RECT{row.left, row.bottom - 1, row.right, row.bottom}, line);
    }
    // The text colour matches the fill, so callers draw the row's text in what is returned.
    return plat::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
}

namespace {

void DrawDisc(plat::DC& dc, int x, int y, COLORREF colour)
{
    plat::Pen outline(PS_SOLID, 1, BlendColor(colour, 0x000000, 1));
    plat::Brush body(colour);
    const plat::Pen oldPen = dc.SelectObject(outline);
    const plat::Brush oldBrush = dc.SelectObject(body);
    // The ellipse spans x+4 to x+28, a 24-pixel disc centred at (x+16, y+16) in the 32 x 32 box.
    dc.Ellipse(x + 4, y + 4, x + 28, y + 28);
    // The previous pen and brush go back before outline and body are destroyed at the end of the
    // scope.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

void DrawStroke(plat::DC& dc, const POINT* points, int count, COLORREF colour)
{
    plat::Pen pen(PS_SOLID, 3, colour);
    const plat::Pen old = dc.SelectObject(pen);
    dc.Polyline(points, count);
    dc.SelectObject(old);
}

} // namespace

void DrawImportIcon(plat::DC& dc, UINT iconId, int x, int y)
{
    switch (iconId) {
    case IDI_IMPORT_OK: {
        DrawDisc(dc, x, y, 0x0030A030);
        // The tick is one three-point polyline: down to (x+14, y+21), then up to the right.
        const POINT tick[] = {{x + 10, y + 16}, {x + 14, y + 21}, {x + 22, y + 11}};
        DrawStroke(dc, tick, 3, 0xFFFFFF);
        break;
    }
    case IDI_IMPORT_ERROR: {
        DrawDisc(dc, x, y, 0x002020D0);
        const POINT down[] = {{x + 11, y + 11}, {x + 21, y + 21}};
        const POINT up[] = {{x + 11, y + 21}, {x + 21, y + 11}};
        DrawStroke(dc, down, 2, 0xFFFFFF);
        DrawStroke(dc, up, 2, 0xFFFFFF);
        break;
    }
    case IDI_IMPORT_WARNING: {
        plat::Pen outline(PS_SOLID, 1, 0x000080A0);
        plat::Brush body(0x0000D0FF);
        const plat::Pen oldPen = dc.SelectObject(outline);
        const plat::Brush oldBrush = dc.SelectObject(body);
        // Apex at the top centre (x+16, y+4), base along y+27.
        const POINT triangle[] = {{x + 16, y + 4}, {x + 29, y + 27}, {x + 3, y + 27}};
        dc.Polygon(triangle, 3);
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
        // A bar and a dot, both three pixels wide at x+15 to x+18, under the apex.
        dc.FillSolidRect(RECT{x + 15, y + 11, x + 18, y + 20}, 0x000000);
        dc.FillSolidRect(RECT{x + 15, y + 22, x + 18, y + 25}, 0x000000);
        break;
    }
    default: break;
    }
}
