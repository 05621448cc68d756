#pragma once
// The caption of a dockable pane drawn by its owner: painting, hit-testing
// and the caption buttons belong to the owner; a press anywhere else drags
// the pane, and a double click the owner leaves alone docks or floats it.

#include "core/WinTypes.h"

namespace plat {

class DC;
enum class DockSide;

// Hit codes of a caption.
constexpr UINT HTCLIENT = 1;
constexpr UINT HTMINBUTTON = 8;
constexpr UINT HTLEFT = 10;
constexpr UINT HTRIGHT = 11;
constexpr UINT HTTOP = 12;
constexpr UINT HTTOPLEFT = 13;
constexpr UINT HTTOPRIGHT = 14;
constexpr UINT HTBOTTOM = 15;
constexpr UINT HTBOTTOMLEFT = 16;
constexpr UINT HTBOTTOMRIGHT = 17;
constexpr UINT HTCLOSE = 20;

class PaneCaption {
public:
    virtual int GetCaptionHeight() const = 0;
    // rect: the caption in its own coordinates, origin (0, 0).
    virtual void PaintCaption(DC& dc, const RECT& rect) = 0;
    virtual UINT HitTestCaption(POINT point, const RECT& rect) const = 0;
    // A click released over a caption button; flags hold MK_CONTROL and MK_SHIFT.
    virtual void OnCaptionButton(UINT hitCode, UINT flags) = 0;
    // True when the owner handled the double click itself.
    virtual bool OnCaptionDoubleClick() = 0;
    // The mouse over the caption (inside false once it left); the owner
    // answers true when the caption must be drawn again.
    virtual bool OnCaptionMouse(POINT point, const RECT& rect, bool inside, bool buttonDown) = 0;
    // True when the caption runs down the pane's side as a tall strip; the
    // rectangles handed over are then tall and narrow.
    virtual bool IsCaptionVertical() const { return false; }
    // The length along the caption it needs to show its text and buttons.
    virtual int GetCaptionLength() const { return 40; }
    // The pane was docked at another side or began or stopped floating; also
    // told once when the owner takes the caption over.
    virtual void OnPaneSideChanged(DockSide) {}

protected:
    ~PaneCaption() = default;
};

} // namespace plat
