#pragma once
// The open list of a CComboBox: a pop-up below (or above) the field that
// holds the mouse while it is open. The entry under the mouse or moved to by
// the keys is highlighted; a click or Enter chooses it, Esc, F4 or a click
// outside closes the list without a choice. The combo box owns the window and
// keeps it between openings.

#include "platform/Wnd.h"

class CComboBox;

class CComboListWnd : public plat::Wnd {
public:
    explicit CComboListWnd(CComboBox& combo) : m_combo(combo) {}

    // Opens over the rectangle (screen coordinates) with the entry
    // highlighted and scrolled into view.
    void Open(const RECT& screenRect, int highlight);
    // Hides the list and tells the combo box what was chosen (-1: nothing).
    void Close(int chosen);
    bool IsOpen() const { return m_open; }
    int GetHighlight() const { return m_highlight; }
    int GetTopIndex() const { return m_top; }
    int GetVisibleRows() const;

protected:
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnPaint(plat::DC& dc) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnRButtonDown(UINT flags, POINT point) override;
    void OnMButtonDown(UINT flags, POINT point) override;
    bool OnMouseWheel(UINT flags, short delta, POINT point) override;
    void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags) override;
    void OnCaptureChanged(plat::Wnd* newCapture) override;

private:
    int RowHeight() const;
    int EntryAt(POINT point) const;
    void Highlight(int index);
    void ScrollTo(int top);

    CComboBox& m_combo;
    bool m_open = false;
    int m_highlight = -1;
    int m_top = 0;
    // The press that opened the list ends in the field, not on an entry.
    POINT m_lastMouse{-1, -1};
};
