#pragma once
// Small pieces the program's own controls share.

#include "core/WinTypes.h"
#include "platform/DC.h"

#include <functional>
#include <string>

namespace plat {
class Font;
class Wnd;
}

// WM_COMMAND to the control's parent with the notification code and the
// control's id, as the platform's controls report.
void NotifyParentCommand(plat::Wnd& control, UINT code);
// Enter, Esc and Tab typed in a dialog's control go to the dialog (default
// button, cancel, next control); true when the character was one of them.
bool ForwardDialogKey(plat::Wnd& control, UINT ch);
// The metrics and the extent of a text in a font, measured on the screen.
plat::TEXTMETRICW GetFontMetrics(const plat::Font& font);
SIZE GetTextExtentIn(const plat::Font& font, const std::wstring& text);
// A window of the size centred over the parent, or at the origin without one.
RECT CentreOver(const plat::Wnd* parent, SIZE size);
// Where a child window lies in the parent's client area.
RECT GetRectInClient(const plat::Wnd& parent, const plat::Wnd& child);
// A pop-up list's rows of texts from the first entry down, on the window
// colour inside a frame; the highlighted row in the selection colours.
// A downward triangle drawn with lines, centred in the area.
void DrawDownArrow(plat::DC& dc, const RECT& area, COLORREF colour);
void DrawListRows(plat::DC& dc, const RECT& client, const plat::Font& font, int rowHeight, int first, int count,
                  int highlighted, const std::function<std::wstring(int)>& textOf);
