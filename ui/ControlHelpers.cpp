/*
 * Shared helpers for the program's own controls: they notify the parent, pass dialog keys on,
 * measure text in a font, place rectangles, and draw pop-up list rows and a drop-down arrow. Text
 * is measured on a device context made over a one-pixel bitmap. No function keeps state between
 * calls.
 */
#include "ui/ControlHelpers.h"

#include "platform/Bitmap.h"
#include "platform/Brush.h"
#include "platform/Font.h"
#include "platform/GdiConstants.h"
#include "platform/Pen.h"
#include "platform/SystemColors.h"
#include "platform/Wnd.h"

#include <algorithm>

void NotifyParentCommand(plat::Wnd& control, UINT code)
{
    // The notification code goes in the high word and the control id in the low word, so code 5
    // with id 1001 gives 0x503E9. Without a parent nothing is sent.
    if (plat::Wnd* parent = control.GetParent())
        parent->SendMessage(WM_COMMAND, (static_cast<WPARAM>(code) << 16) | control.GetDlgCtrlID(),
                            reinterpret_cast<LPARAM>(control.GetSafeHwnd()));
}

bool ForwardDialogKey(plat::Wnd& control, UINT ch)
{
    // Any other character is left for the control itself; these three count as handled even when
    // there is no parent to receive them.
    if (ch != L'\r' && ch != 27 && ch != L'\t')
        return false;
    if (plat::Wnd* parent = control.GetParent())
        parent->SendMessage(WM_CHAR, ch, 0);
    return true;
}

plat::TEXTMETRICW GetFontMetrics(const plat::Font& font)
{
    // A one-pixel bitmap supplies a device context to select the font into, so no window is
    // needed.
    plat::Bitmap probe(1, 1);
    plat::DC dc(probe);
    dc.SelectObject(font);
    plat::TEXTMETRICW metrics;
    dc.GetTextMetrics(&metrics);
    return metrics;
}

SIZE GetTextExtentIn(const plat::Font& font, const std::wstring& text)
{
    plat::Bitmap probe(1, 1);
    plat::DC dc(probe);
    dc.SelectObject(font);
    return dc.GetTextExtent(text);
}

RECT CentreOver(const plat::Wnd* parent, SIZE size)
{
    if (parent == nullptr)
        return {0, 0, size.cx, size.cy};
    RECT parentRect;
    parent->GetWindowRect(&parentRect);
    // A size larger than the parent gives a negative offset and overhangs it equally on both
    // sides. With parent left 100, width 400 and size 200, x is 200.
    const int x = parentRect.left + (parentRect.Width() - size.cx) / 2;
    const int y = parentRect.top + (parentRect.Height() - size.cy) / 2;
    return {x, y, x + size.cx, y + size.cy};
}

RECT GetRectInClient(const plat::Wnd& parent, const plat::Wnd& child)
{
    RECT screen;
    child.GetWindowRect(&screen);
    POINT topLeft{screen.left, screen.top};
    POINT bottomRight{screen.right, screen.bottom};
    parent.ScreenToClient(&topLeft);
    parent.ScreenToClient(&bottomRight);
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void DrawListRows(plat::DC& dc, const RECT& client, const plat::Font& font, int rowHeight, int first, int count,
                  int highlighted, const std::function<std::wstring(int)>& textOf)
{
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_WINDOW));
    dc.FrameRect(client, plat::Brush(plat::GetSysColor(COLOR_WINDOWFRAME)));
    dc.SelectObject(font);
    dc.SetBkMode(TRANSPARENT);
    int y = 1;
    // Row y starts at 1 inside the one-pixel frame, whatever first is. With row height 16 and
    // bottom 50, rows begin at 1, 17 and 33, and the loop stops at y 49.
    for (int i = first; i < count && y < client.bottom - 1; ++i, y += rowHeight) {
        RECT row{1, y, client.right - 1, std::min(y + rowHeight, client.bottom - 1)};
        const bool isHighlighted = i == highlighted;
        if (isHighlighted)
            dc.FillSolidRect(row, plat::GetSysColor(COLOR_HIGHLIGHT));
        dc.SetTextColor(plat::GetSysColor(isHighlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        row.left += 2;
        dc.DrawText(textOf(i), &row, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
}

void DrawDownArrow(plat::DC& dc, const RECT& area, COLORREF colour)
{
    // half is never below 2. An area 10 wide and 8 high gives half 4, so the rows start two pixels
    // above the centre.
    const int half = std::max(2, std::min(area.Width(), area.Height()) / 2);
    const int centreX = (area.left + area.right) / 2;
    const int top = (area.top + area.bottom) / 2 - half / 2;
    dc.SelectObject(plat::Pen(PS_SOLID, 1, colour));
    // Each row loses a pixel on each side. With half 4, row 0 runs from centreX-3 toward
    // centreX+4, and row 3 from centreX toward centreX+1.
    for (int row = 0; row < half; ++row) {
        dc.MoveTo(centreX - (half - 1 - row), top + row);
        dc.LineTo(centreX + (half - row), top + row);
    }
}
