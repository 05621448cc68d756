#pragma once
// The common part of the choice drop-down lists: a pop-up list under (or,
// near the bottom of the work area, above) a grid cell that follows the mouse
// while it holds the capture, commits the entry clicked, and closes on a
// click elsewhere, Enter or Esc. It reports to the grid with WM_NOTIFY 0xF000
// on a commit and 0xF001 when it closes, and deletes itself when closed.

#include "platform/Wnd.h"

#include <cstdint>
#include <vector>

class CChoiceDropDownList : public plat::Wnd {
public:
    CChoiceDropDownList();
    ~CChoiceDropDownList() override;

    // The list opened for the cell (screen coordinates) with the entry whose
    // data is preselect selected (-1: none). It returns at once; the list
    // keeps the mouse until the choice is made. When it was opened by a
    // press, the release of that press does not count as a choice.
    void Run(plat::Wnd& grid, const RECT& screenRect, std::int32_t preselect, bool openedByPress);
    bool Create(plat::Wnd& grid, const RECT& screenRect, std::int32_t preselect);
    // Writes the selected entry into the item, then reports 0xF000.
    void Commit();

    // Inspection: the entries' data in list order, and the selection.
    std::vector<std::int32_t> GetEntryData() const;
    int GetCurSel() const { return m_selection; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Where the list goes: below the cell, or above it when it would pass the
    // bottom of the work area.
    static RECT PlaceBelowOrAbove(const RECT& cell, int height, const RECT& workArea);

protected:
    struct Entry {
        std::int32_t data = 0;
        int height = 0;
    };

    virtual std::vector<Entry> BuildEntries() const = 0;
    virtual void DrawEntry(plat::DC& dc, const RECT& rect, const Entry& entry, bool selected) const = 0;
    virtual void Choose(std::int32_t data) = 0;

    void OnPaint(plat::DC& dc) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    void OnRButtonDown(UINT flags, POINT point) override;
    void OnRButtonUp(UINT flags, POINT point) override;
    void OnMButtonDown(UINT flags, POINT point) override;
    void OnMButtonUp(UINT flags, POINT point) override;
    bool OnMouseWheel(UINT flags, short delta, POINT point) override;
    void OnCaptureChanged(plat::Wnd* newCapture) override;
    void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags) override;

private:
    int EntryAt(POINT point) const;
    // A click anywhere but a release on the list ends the choice.
    void OnOtherMouse(UINT message, POINT point);
    void EndLoop();
    void NotifyGrid(UINT code);

    // By handle: the grid may be gone by the time the list closes.
    HWND m_grid = nullptr;
    std::vector<Entry> m_entries;
    int m_selection = -1;
    bool m_buttonDown = false;
    bool m_looping = false;
    POINT m_lastMouse{-1, -1};
};
