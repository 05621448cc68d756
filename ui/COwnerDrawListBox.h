#pragma once
// A list box whose rows the owner draws: fixed row height, one data pointer
// per row, single or extended selection (Shift and Ctrl with the mouse and
// the arrow keys), a vertical scroll bar when the rows do not fit. Selection
// changes made by the user reach the parent as WM_COMMAND with LBN_SELCHANGE.

#include "platform/Wnd.h"
#include "ui/CScrollBarCtrl.h"
#include "ui/IControlClass.h"

#include <vector>

class COwnerDrawListBox : public plat::Wnd, public IControlClass {
public:
    static constexpr UINT LBN_SELCHANGE = 1;

    explicit COwnerDrawListBox(bool extendedSelection);
    std::wstring GetClassName() const override { return L"ListBox"; }

    int AddItem(void* data);
    // Removes the row; its data is the owner's.
    void RemoveItem(int index);
    void ResetContent();
    int GetCount() const { return static_cast<int>(m_items.size()); }
    void* GetItemData(int index) const;

    void SetItemHeight(int height);
    int GetItemHeight() const { return m_itemHeight; }
    // Rows fully visible in the client area (at least one).
    int GetVisibleRows() const;
    int GetTopIndex() const { return m_top; }
    void SetTopIndex(int index);
    // The row's rectangle in client coordinates (scrolled).
    RECT GetItemRect(int index) const;
    // The row under the point, or -1.
    int ItemFromPoint(POINT point) const;

    bool GetSel(int index) const;
    // Extended selection: adds or removes the row. Single selection: selects
    // it alone (or nothing).
    void SetSel(int index, bool select);
    int GetSelCount() const;
    std::vector<int> GetSelItems() const;
    int GetCurSel() const;
    int GetCaretIndex() const { return m_caret; }
    int GetAnchorIndex() const { return m_anchor; }
    void SetCaretIndex(int index);
    // Off: changes are not painted until it is turned on again.
    void SetRedraw(bool redraw);

protected:
    virtual void DrawItem(plat::DC& dc, int index, const RECT& rect, bool selected, bool focused) = 0;
    // The client area below the last row.
    virtual void EraseBelowItems(plat::DC& dc, const RECT& rect);
    // After the user changed the selection; tells the parent.
    virtual void OnSelectionChanged();

    int OnCreate() override;
    void OnPaint(plat::DC& dc) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    bool OnMouseWheel(UINT flags, short delta, POINT point) override;
    void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags) override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;
    void OnSetFocus(plat::Wnd* oldWnd) override;
    void OnKillFocus(plat::Wnd* newWnd) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void Refresh();

private:
    struct Item {
        void* data;
        bool selected;
    };
    // Moves the caret as a click or key with these modifiers does.
    void SelectTo(int index, bool shift, bool control);
    void UpdateScrollBar();
    int RowsRight() const;

    std::vector<Item> m_items;
    bool m_extended;
    int m_itemHeight = 16;
    int m_top = 0;
    int m_caret = -1;
    int m_anchor = -1;
    bool m_redraw = true;
    bool m_dragging = false;
    CScrollBarCtrl m_scrollBar;
};
