#pragma once
// The program's own scroll bar: range, page, line step and position are
// signed 64-bit values, so that the graph scrolls over nanosecond times
// directly. Arrow and page presses repeat while held, the thumb can be
// dragged (snapping back when the pointer leaves the drag band), the wheel
// gives line steps, and every change is reported to the parent with WM_NOTIFY.

#include "core/WinTypes.h"
#include "platform/Wnd.h"

#include <cstdint>

class IMutableScroller;

// WM_NOTIFY payload of the scroll tool.
struct NMSCROLLTOOL {
    NMHDR hdr;
    std::int64_t delta = 0;
    // During a thumb drag: how far the pointer is beyond the tool's ends.
    std::int32_t overshoot = 0;
};

class CScrollTool : public plat::Wnd {
public:
    static constexpr UINT kPositionChanged = 0xF000;
    static constexpr UINT kThumbPressed = 0xF001;
    static constexpr UINT kThumbReleased = 0xF002;

    enum Part { LineBackPart = 0, PageBackPart = 1, PageForwardPart = 2, LineForwardPart = 3, PartCount = 4 };

    static constexpr UINT kRepeatMs = 80;
    // Ticks that only count before a held part starts repeating.
    static constexpr int kRepeatDelayTicks = 6;
    static constexpr int kMinThumb = 10;
    static constexpr int kDragBand = 100;

    CScrollTool();
    ~CScrollTool() override;

    bool Create(DWORD style, const RECT& rect, plat::Wnd* parent, UINT id, bool horizontal);

    // False for a negative page or line or minimum + page >= maximum: the tool
    // then hides its thumb, disables itself and parks at the minimum silently.
    bool SetRange(std::int64_t minimum, std::int64_t maximum, std::int64_t line, std::int64_t page, bool redraw);
    // Clamped to [minimum, maximum - page]; always notifies the parent.
    void SetPos(std::int64_t position, bool redraw);
    std::int64_t GetPos() const { return m_position; }
    std::int64_t GetRangeMin() const { return m_minimum; }
    std::int64_t GetRangeMax() const { return m_maximum; }
    std::int64_t GetPage() const { return m_page; }
    std::int64_t GetLine() const { return m_line; }
    void SetListener(IMutableScroller* listener) { m_listener = listener; }
    // -1: automatic.
    void SetButtonSize(int size);
    // Disabling ends a press or a thumb drag as a release would; both repaint.
    void EnableWindow(bool enable);

    virtual void Scroll(int part);
    void LineForward();
    void LineBack();
    void PageBack();
    void PageForward();

    // Geometry along the axis, from the last layout.
    bool IsThumbShown() const { return m_thumbShown; }
    int GetThumbSize() const;
    int GetThumbOffset() const;
    int GetButtonSize() const { return m_buttonSize; }
    int GetTrackLength() const { return m_trackLength; }
    RECT GetPartRect(int part) const;
    RECT GetThumbRect() const;

protected:
    void OnPaint(plat::DC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnTimer(UINT id) override;
    bool OnMouseWheel(UINT flags, short delta, POINT point) override;
    void OnDestroy() override;

private:
    void Layout();
    void Notify(UINT code, std::int64_t delta);
    void Press(POINT point);
    void Release();
    void UpdateInside(POINT point);
    int Along(POINT point) const { return m_horizontal ? point.x : point.y; }
    int Across(POINT point) const { return m_horizontal ? point.y : point.x; }
    RECT AxisRect(int from, int to) const;
    void DrawArrow(plat::DC& dc, int part);

    bool m_horizontal = true;
    int m_buttonSize = 0;
    int m_fixedButtonSize = -1;
    int m_along = 0;
    int m_across = 0;
    bool m_pressed[PartCount] = {};
    bool m_inside[PartCount] = {};
    int m_repeatTicks[PartCount] = {};
    bool m_thumbDragging = false;
    int m_grabOffset = 0;
    POINT m_lastPoint{0, 0};
    bool m_pagePressed = false;
    int m_overshoot = 0;
    int m_trackLength = 0;
    std::int64_t m_minimum = 0;
    std::int64_t m_maximum = 100;
    std::int64_t m_page = 10;
    std::int64_t m_line = 1;
    std::int64_t m_position = 0;
    std::int64_t m_positionAtDragStart = 0;
    IMutableScroller* m_listener = nullptr;
    bool m_thumbShown = false;
};
