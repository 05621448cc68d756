#pragma once
// The small tab strip at the bottom left of a document view: one tab per
// visualisation window, the current one drawn in front, and two arrow buttons
// at the right end that scroll the strip when the tabs do not fit. Every
// selection, also of the current tab again, is told to the parent.

#include "core/WinTypes.h"
#include "platform/Wnd.h"

#include <string>
#include <vector>

namespace plat {
class DC;
}

// WM_NOTIFY payload of the tab tool.
struct NMTABTOOL {
    NMHDR hdr;
    int newIndex = -1;
    int oldIndex = -1;
};

class CTabTool : public plat::Wnd {
public:
    static constexpr UINT kSelectionChanged = 0xF000;
    static constexpr UINT kBackTimer = 61441;
    static constexpr UINT kForwardTimer = 61442;
    static constexpr UINT kRepeatMs = 80;
    static constexpr int kScrollStep = 10;
    // Ticks that only count before a held arrow starts repeating.
    static constexpr int kRepeatDelayTicks = 4;

    CTabTool();

    // Text height of the shared default font + 3; also the side of each arrow.
    int GetHeight() const { return m_height; }
    void AddTab(const std::wstring& name);
    void SetCurSel(int index);
    int GetCurSel() const { return m_current; }
    int GetScrollOffset() const { return m_scrollOffset; }
    bool CanScrollForward() const { return m_canScrollForward; }
    // The arrows' squares at the right end of the client area.
    RECT GetForwardArrowRect() const;
    RECT GetBackArrowRect() const;

protected:
    void OnPaint(plat::DC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnTimer(UINT id) override;
    void OnDestroy() override;

private:
    // Draws (or only measures) one tab at x; answers where the next starts.
    int DrawTab(plat::DC& dc, int x, int index, bool draw, COLORREF fill) const;
    // Walks the tabs from the scroll offset as painting does; with draw the
    // other tabs are drawn. Sets m_canScrollForward; answers where the walk
    // ended and, in currentX, where the current tab lies (INT_MIN unreached).
    int WalkTabs(plat::DC& dc, bool draw, int* currentX);
    void PaintStrip(plat::DC& dc);
    void Press(POINT point);
    bool ArrowsShown() const { return m_canScrollForward || m_scrollOffset > 0; }

    bool m_forwardPressed = false;
    bool m_insideForward = false;
    int m_forwardTicks = 0;
    bool m_backPressed = false;
    bool m_insideBack = false;
    int m_backTicks = 0;
    int m_height = 0;
    bool m_canScrollForward = false;
    int m_scrollOffset = 0;
    std::vector<std::wstring> m_names;
    int m_current = -1;
};
