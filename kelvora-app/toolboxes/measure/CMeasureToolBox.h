#pragma once
// The Measure tool box: what lies between the cursors "R" and "B" of the
// active document, in collapsible sections (times, samples, values). It
// measures afresh on every paint and can pop up floating above the pointer,
// closing itself when the pointer leaves it. Sections taller than the box
// scroll, with a bar and the wheel.

#include "kelvora-app/toolboxes/CAutoCloseToolBox.h"
#include "kelvora-app/toolboxes/measure/CMeasureSection.h"
#include "ui/CScrollBarCtrl.h"

#include <memory>
#include <vector>

class CMeasureToolBox : public CAutoCloseToolBox {
public:
    static constexpr UINT kId = 3001;
    // Between two sections.
    static constexpr int kSectionGap = 3;
    static constexpr UINT kScrollBarId = 3251;

    CMeasureToolBox();
    ~CMeasureToolBox() override;

    // Pops the hidden floating box up above the screen point and arms its
    // auto-close; a docked or visible box, or (-1, -1), is only shown.
    void PopUpAt(int x, int y) { PopUpFloating(x, y); }

    const std::vector<std::unique_ptr<CMeasureSection>>& GetSections() const { return m_sections; }
    // Draws the client area (measuring first) into the device context.
    void Draw(plat::DC& dc);
    // The height of the sections as they are expanded now, gaps included.
    int GetContentHeight();
    CScrollBarCtrl& GetScrollBar() { return m_scrollBar; }
    int GetScrollPos() const { return m_scrollPos; }

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void OnPaint(plat::DC& dc) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    bool OnMouseWheel(UINT flags, short delta, POINT point) override;
    void OnDockStateChanged() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // True when the point was on a section's title line, which then toggled.
    bool ToggleSectionAt(POINT point);
    // Shows the bar while the sections are taller than the client area,
    // keeping the position inside the range.
    void UpdateScrollBar();
    void ScrollTo(int position);
    void Scroll(UINT code, int thumbPosition);

    std::vector<std::unique_ptr<CMeasureSection>> m_sections;
    CScrollBarCtrl m_scrollBar;
    int m_scrollPos = 0;
};
