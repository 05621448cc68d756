#include "ui/CDropDownButton.h"

#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/Pen.h"
#include "platform/SystemColors.h"

#include <algorithm>

void CDropDownButton::DrawContents(plat::DC& dc, const RECT& item, RECT& text, bool, bool disabled, bool)
{
    const int square = item.Height();
    // The caption centres left of the arrow square.
    const int width = text.Width();
    const int room = item.right - square - 2;
    text.left = 2 + (room - width) / 2;
    text.right = text.left + width;
    RECT arrow{item.right - square, item.top + 6, item.right - 6, item.bottom - 6};
    RECT etched = arrow;
    dc.DrawEdge(&etched, EDGE_ETCHED, BF_LEFT);
    arrow.left += 6;
    // A downward triangle drawn with lines, centred in what is left.
    const int half = std::max(2, std::min(arrow.Width(), arrow.Height()) / 2);
    const int centreX = (arrow.left + arrow.right) / 2;
    const int top = (arrow.top + arrow.bottom) / 2 - half / 2;
    dc.SelectObject(plat::Pen(PS_SOLID, 1, plat::GetSysColor(disabled ? COLOR_BTNSHADOW : COLOR_BTNTEXT)));
    for (int row = 0; row < half; ++row) {
        dc.MoveTo(centreX - (half - 1 - row), top + row);
        dc.LineTo(centreX + (half - row), top + row);
    }
}
