#pragma once
// A scroll bar drawn by the program: arrow buttons, a track and a thumb sized
// by the page. It tells its parent with WM_VSCROLL, or WM_HSCROLL when it is
// horizontal (the scroll code in the low word, the thumb position in the
// high word).

#include "platform/Wnd.h"

class CScrollBarCtrl : public plat::Wnd {
public:
    static constexpr UINT WM_HSCROLL = 0x0114;
    static constexpr UINT WM_VSCROLL = 0x0115;
    static constexpr UINT SB_LINEUP = 0;
    static constexpr UINT SB_LINEDOWN = 1;
    static constexpr UINT SB_PAGEUP = 2;
    static constexpr UINT SB_PAGEDOWN = 3;
    static constexpr UINT SB_THUMBPOSITION = 4;
    static constexpr UINT SB_THUMBTRACK = 5;

    // Range max .. 0 with the page; the position is kept inside
    // 0 .. max - page + 1 and answered.
    int SetScrollInfo(int maximum, int page, int position);
    int GetScrollPos() const { return m_position; }
    int GetMaxPosition() const;
    // Before the first paint; vertical by default.
    void SetHorizontal(bool horizontal) { m_horizontal = horizontal; }
    bool IsHorizontal() const { return m_horizontal; }

protected:
    void OnPaint(plat::DC& dc) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;

private:
    // Geometry is worked out along the bar: x and y swap when it is horizontal.
    RECT AxisClient() const;
    RECT FromAxis(const RECT& rect) const;
    int Along(POINT point) const { return m_horizontal ? point.x : point.y; }
    int ArrowHeight() const;
    // The thumb's top and bottom in client coordinates.
    RECT ThumbRect() const;
    int PositionForThumbTop(int top) const;
    void Tell(UINT code, int position);

    int m_maximum = 0;
    int m_page = 0;
    int m_position = 0;
    bool m_dragging = false;
    int m_dragOffset = 0;
    bool m_horizontal = false;
};
