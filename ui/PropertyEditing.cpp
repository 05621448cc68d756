/*
 * Shared drawing and editing helpers for property grid cells. Value cells are painted straight
 * into a device context from the cell rectangle, and read-only items are greyed with the
 * button-shadow colour. Editing opens an in-place editor over a cell and hands it to the grid.
 * Finished edits are reported as WM_NOTIFY messages that carry the grid's own window. The screen
 * helpers place drop-down lists.
 */
#include "ui/PropertyEditing.h"

#include "core/ResourceString.h"
#include "ui/gfx/GraphEx.h"
#include "ui/CInPlaceEditor.h"
#include "ui/CPropertyCtrl.h"
#include "platform/DC.h"
#include "platform/Monitor.h"
#include "platform/SystemColors.h"
#include "platform/Wnd.h"

#include <algorithm>

namespace {

// Resource string ids loaded as the check box's text for a true and a false value.
constexpr UINT IDS_YES = 10032;
constexpr UINT IDS_NO = 10033;

// The button-shadow colour for a read-only item, otherwise the system colour of the given index.
COLORREF ReadOnlyAware(bool readOnly, int normalIndex)
{
    return plat::GetSysColor(readOnly ? COLOR_BTNSHADOW : normalIndex);
}

} // namespace

void NotifyGridOfEdit(plat::Wnd& grid, UINT code)
{
    // The header lives in this stack frame, so it is valid only during the SendMessage call.
    NMHDR header;
    header.hwndFrom = grid.GetSafeHwnd();
    header.idFrom = 0;
    header.code = code;
    grid.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
}

void OpenPropertyEditor(plat::Wnd& grid, plat::Font* font, const RECT& cell, const std::wstring& text, bool modified,
                        IInPlaceEditInputFilter* filter, int limit, UINT ch)
{
    // The editor deletes itself when its window goes.
    auto* editor = new CInPlaceEditor(cell, &grid, InPlaceEditorId, text, true, false, modified, 0);
    editor->SetEditorFont(font, false);
    editor->SetInputFilter(filter);
    if (limit > 0)
        editor->SetLimitText(limit);
    // The character is posted rather than handled now, so it reaches the editor after its font,
    // filter and limit are set. Enter only opens the editor and keeps the text.
    if (ch != 0 && ch != L'\r')
        editor->PostMessage(WM_CHAR, ch, 0);
    // The grid ends the editor when the tree goes or another edit starts.
    if (auto* ctrl = dynamic_cast<CPropertyCtrl*>(&grid))
        ctrl->SetOpenEditor(editor);
}

void DrawPropertyText(plat::DC& dc, int x, int y, const std::wstring& text, bool readOnly)
{
    if (readOnly)
        dc.SetTextColor(plat::GetSysColor(COLOR_BTNSHADOW));
    dc.TextOut(x, y, text);
}

void DrawCheckBoxValue(plat::DC& dc, const RECT& cell, bool value, bool valid, bool readOnly)
{
    const int h = cell.Height();
    const COLORREF textColor = dc.GetTextColor();
    // The box fills the cell's height less a pixel above and below; a value
    // that is not valid shows a grey check.
    const int size = std::max(h - 4, 7);
    // With a 20-pixel cell the size is 16, so the box spans left+4..left+20 and top+2..top+18.
    // Cells under 11 pixels keep the minimum size of 7.
    const RECT box{cell.left + 4, cell.top + 2, cell.left + 4 + size, cell.top + 2 + size};
    const COLORREF frame = readOnly ? plat::GetSysColor(COLOR_BTNSHADOW) : textColor;
    dc.FillSolidRect(box, plat::GetSysColor(COLOR_WINDOW));
    dc.FrameRect(box, plat::Brush(frame));
    if (value || !valid) {
        const COLORREF check = (!valid || readOnly) ? plat::GetSysColor(COLOR_BTNSHADOW) : textColor;
        const plat::Pen pen(PS_SOLID, 1, check);
        dc.SelectObject(pen);
        // For size 16 the tick starts at (box.left+4, box.top+8), dips 3 pixels right and down,
        // then rises to (box.right-4, box.top+4).
        const int x = box.left + size / 4;
        const int y = box.top + size / 2;
        // Three strokes, one pixel apart, make a bold tick.
        for (int i = 0; i < 3; ++i) {
            dc.MoveTo(x, y - 1 + i);
            dc.LineTo(x + size / 5, y + size / 5 - 1 + i);
            dc.LineTo(box.right - size / 4, box.top + size / 4 - 1 + i);
        }
    }
    if (valid) {
        dc.SetTextColor(readOnly ? plat::GetSysColor(COLOR_BTNSHADOW) : textColor);
        // The text starts 5 pixels past a square of the cell's height. An invalid value shows no
        // text.
        dc.TextOut(cell.left + h + 5, cell.top + 1, LoadResourceString(value ? IDS_YES : IDS_NO));
    }
    dc.SetTextColor(textColor);
}

void DrawColorSwatch(plat::DC& dc, const RECT& cell, bool valid, COLORREF color, bool readOnly)
{
    dc.SelectObject(plat::Brush(valid ? color : plat::GetSysColor(COLOR_WINDOW)));
    dc.SelectObject(plat::Pen(PS_SOLID, 0, readOnly ? plat::GetSysColor(COLOR_BTNSHADOW) : RGB(0, 0, 0)));
    // A square of side height-4 at the cell's left, inset 2 pixels at the top and bottom.
    dc.Rectangle(cell.left + 4, cell.top + 2, cell.left + cell.Height(), cell.bottom - 2);
}

void DrawChoiceButton(plat::DC& dc, const RECT& cell, bool readOnly)
{
    const int h = cell.Height();
    // A square of side height-4 at the right end. DrawChoiceValueText clips its text short of it.
    const RECT button{cell.right - h + 2, cell.top + 2, cell.right - 2, cell.bottom - 2};
    dc.FillSolidRect(button, plat::GetSysColor(COLOR_BTNFACE));
    // A down arrow centred in the button.
    const COLORREF arrow = ReadOnlyAware(readOnly, COLOR_BTNTEXT);
    // For a 16-pixel button, half is 4: the triangle is 8 wide and 4 tall, shifted up by 2 so it
    // sits centred.
    const int half = std::max(button.Width() / 4, 2);
    const int cx = (button.left + button.right) / 2;
    const int cy = (button.top + button.bottom) / 2 - half / 2;
    const POINT points[3] = {{cx - half, cy}, {cx + half, cy}, {cx, cy + half}};
    dc.SelectObject(plat::Pen(PS_SOLID, 1, arrow));
    dc.SelectObject(plat::Brush(arrow));
    dc.Polygon(points, 3);
}

void DrawChoiceValueText(plat::DC& dc, const RECT& cell, bool valid, const std::wstring& text, bool readOnly)
{
    DrawChoiceButton(dc, cell, readOnly);
    if (!valid)
        return;
    RECT area{cell.left + 4, cell.top, cell.right - cell.Height(), cell.bottom};
    // Narrowing the clip keeps long text from running under the drop-down button.
    dc.IntersectClipRect(area);
    const plat::Font previous = dc.SelectObject(*GetDefaultFont());
    dc.DrawText(text, &area, DT_VCENTER | DT_NOPREFIX | DT_SINGLELINE);
    dc.SelectObject(previous);
}

RECT CellToScreen(const plat::Wnd& grid, const RECT& cell)
{
    POINT topLeft{cell.left, cell.top};
    POINT bottomRight{cell.right, cell.bottom};
    grid.ClientToScreen(&topLeft);
    grid.ClientToScreen(&bottomRight);
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

RECT GetWorkAreaNear(const RECT& rect)
{
    // The monitor is picked by the rectangle's centre; for example, (0,0)-(100,50) uses (50,25).
    return plat::GetMonitorRect(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}, true);
}
