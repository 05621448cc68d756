#pragma once
// What the property items share for drawing their value cells and for
// starting and reporting an edit in the property grid.

#include "core/WinTypes.h"

#include <string>

namespace plat {
class DC;
class Font;
class Wnd;
}

class IInPlaceEditInputFilter;

// WM_NOTIFY codes between items, editors, lists and the grid, and from the
// grid to its parent.
constexpr UINT NotifyValueCommitted = 0xF000;
constexpr UINT NotifyEditEnded = 0xF001;
constexpr UINT NotifyCopyMenu = 0xF002;

// Control id of the in-place editor that items open in the grid.
constexpr UINT InPlaceEditorId = static_cast<UINT>(-1);

// An item that acts at once reports to the grid as coming from the grid
// itself, id 0.
void NotifyGridOfEdit(plat::Wnd& grid, UINT code);

// Opens a self-deleting in-place editor over the cell with the text (all of
// it selected); limit 0 keeps the editor's own limit. A typed character other
// than Enter is posted on, so it replaces the text.
void OpenPropertyEditor(plat::Wnd& grid, plat::Font* font, const RECT& cell, const std::wstring& text, bool modified,
                        IInPlaceEditInputFilter* filter, int limit, UINT ch);

// Value text at (x, y), greyed for a read-only item.
void DrawPropertyText(plat::DC& dc, int x, int y, const std::wstring& text, bool readOnly);
// The Boolean item's check box with its "Yes"/"No" text.
void DrawCheckBoxValue(plat::DC& dc, const RECT& cell, bool value, bool valid, bool readOnly);
// The colour item's swatch, window-coloured when the value is not valid.
void DrawColorSwatch(plat::DC& dc, const RECT& cell, bool valid, COLORREF color, bool readOnly);
// The drop-down button at the right end of a choice item's cell.
void DrawChoiceButton(plat::DC& dc, const RECT& cell, bool readOnly);
// A choice item's button and, when valid, the chosen entry's text.
void DrawChoiceValueText(plat::DC& dc, const RECT& cell, bool valid, const std::wstring& text, bool readOnly);
// The work area of the screen that shows the rectangle (screen coordinates).
RECT GetWorkAreaNear(const RECT& rect);
// A grid cell in screen coordinates, where the drop-down lists open.
RECT CellToScreen(const plat::Wnd& grid, const RECT& cell);
