#pragma once
// The translucent rectangle that shows where something being dragged will
// go: a darkened frame with a lighter inner area, optionally with a caption
// band and the hint that Ctrl avoids docking. One window serves the whole
// process; ShowDragRect is the entry through which every drag shows it.

#include "core/WinTypes.h"
#include "platform/Wnd.h"

class CLayeredDragRectWnd : public plat::Wnd {
public:
    // A hidden top-level window at (0, 0, 1, 1) with constant alpha 128.
    bool Create();
    // Places the window at the screen rectangle above all others, shows it
    // without activating it and repaints it at once.
    void ShowAt(const RECT& rect, bool captionBand, bool hintText);
    void Hide();

protected:
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnPaint(plat::DC& dc) override;

private:
    bool m_captionBand = false;
    bool m_hintText = false;
};

// The process-wide drag rectangle window; created as a window on first use.
CLayeredDragRectWnd& GetDragRectWnd();

// Shows the drag rectangle at the screen rectangle, or hides it. Answers
// false when the display cannot show it (8 bits per pixel or fewer); the
// caller then draws the rectangle by inverting the screen.
bool ShowDragRect(const RECT& rect, bool captionBand, bool hint, bool hide);
