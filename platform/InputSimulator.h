#pragma once
// Synthesised user input for tests and demo tools: the events travel through
// the window system's own input path, so a window sees them exactly as it
// would see the user's.

#include "core/WinTypes.h"

#include <string>

namespace plat {

class MainFrameWnd;
class Wnd;

enum class MouseButton { Left, Right, Middle };

// Points are in the window's client coordinates; modifiers are MK_SHIFT,
// MK_CONTROL and MK_ALT bits, held (as GetKeyModifiers sees them) while the
// event is delivered.
void SimulateMouseDown(Wnd& wnd, MouseButton button, POINT point, UINT modifiers = 0);
void SimulateMouseUp(Wnd& wnd, MouseButton button, POINT point, UINT modifiers = 0);
void SimulateClick(Wnd& wnd, MouseButton button, POINT point, UINT modifiers = 0);
// Press, release, double click, release: a double click's full sequence.
void SimulateDoubleClick(Wnd& wnd, MouseButton button, POINT point, UINT modifiers = 0);
// The same with the left button, delivered as SimulateDrag delivers its
// press: to the innermost widget under the point (a pane's caption, say).
void SimulateDoubleClickInside(Wnd& wnd, POINT point, UINT modifiers = 0);
void SimulateMouseMove(Wnd& wnd, POINT point, UINT buttons = 0);
// A drag with the left button: the press goes to the innermost widget under
// the start point, inside the window's children as the window system would
// choose it, and that widget gets the moves (in a few steps) and the release.
// A key given (a virtual key) is pressed at the end of the moves, before the release.
void SimulateDrag(Wnd& wnd, POINT from, POINT to, UINT modifiers = 0, UINT keyBeforeRelease = 0);
void SimulateWheel(Wnd& wnd, POINT point, int delta, UINT modifiers = 0);
// A wheel turn at the point of the screen, delivered as the window system
// delivers it: to the widget under the point in the top window there (or in
// the open pop-up), going up its parents while unhandled. False when no
// window of the program is there.
bool SimulateWheelAtScreen(POINT screen, int delta, UINT modifiers = 0);
void SimulateMouseLeave(Wnd& wnd);
// Key press and release of the virtual key, typing the text with the press.
void SimulateKey(Wnd& wnd, UINT virtualKey, const std::wstring& text = {}, UINT modifiers = 0);
// The same, pressed while the frame's MDI background has the focus.
void SimulateMdiClientKey(MainFrameWnd& frame, UINT virtualKey, const std::wstring& text = {}, UINT modifiers = 0);

} // namespace plat
