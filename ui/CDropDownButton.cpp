/*
 * Draws a drop-down button's caption centred left of a square as tall as the button; the square
 * holds an etched divider and a down arrow.
 */
#include "ui/CDropDownButton.h"

#include "ui/ControlHelpers.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/SystemColors.h"

#include <algorithm>

void CDropDownButton::DrawContents(plat::DC& dc, const RECT& item, RECT& text, bool, bool disabled, bool)
{
    const int square = item.Height();
    // The caption centres left of the arrow square.
    const int width = text.Width();
    const int room = item.right - square - 2;
    // E.g. right 100, height 20, caption 30 wide: room is 78 and the caption runs from 26 to 56.
    text.left = 2 + (room - width) / 2;
    text.right = text.left + width;
    RECT arrow{item.right - square, item.top + 6, item.right - 6, item.bottom - 6};
    RECT etched = arrow;
    dc.DrawEdge(&etched, EDGE_ETCHED, BF_LEFT);
    arrow.left += 6;
    DrawDownArrow(dc, arrow, plat::GetSysColor(disabled ? COLOR_BTNSHADOW : COLOR_BTNTEXT));
}
