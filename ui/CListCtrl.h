#pragma once
// A report list drawn by the program: a header of columns (click, drag a
// divider, double-click a divider), rows of texts with an optional image,
// item data, selected and focused states with Shift/Ctrl selection around a
// selection mark, check boxes (a state image per row), owner-drawn rows,
// texts asked of the parent on demand and label editing. Only the rows in view are drawn or asked for, so long
// lists stay cheap. Columns wider than the list scroll sideways, header and
// rows together. The parent hears of changes through WM_NOTIFY.

#include "ui/CScrollBarCtrl.h"
#include "ui/ListTreeNotify.h"
#include "platform/Wnd.h"
#include "ui/IControlClass.h"

#include <memory>
#include <string>
#include <vector>

class CImageList;
class CInPlaceEditor;
namespace plat {
class DC;
class Font;
} // namespace plat

class CListCtrl : public plat::Wnd, public IControlClass {
public:
    // An item text the parent gives when asked (LVN_GETDISPINFO).
    static const std::wstring& TextCallback();

    CListCtrl();
    ~CListCtrl() override;
    std::wstring GetClassName() const override { return L"SysListView32"; }

    // LVS_... bits.
    DWORD GetListStyle() const { return m_style; }
    void ModifyListStyle(DWORD remove, DWORD add);
    // LVS_EX_... bits. Switching check boxes on gives every row without a
    // state image state image 1 (unchecked); rows inserted later get it too.
    DWORD GetExtendedStyle() const { return m_exStyle; }
    void SetExtendedStyle(DWORD style);
    void SetFont(const plat::Font* font);
    const plat::Font& GetListFont() const;
    void SetImageList(const CImageList* images) { SetImageList(images, LVSIL_SMALL); }
    // LVSIL_SMALL or LVSIL_STATE; state image i is drawn as image i - 1 of
    // the state list. Without a state list check boxes are drawn as the
    // toolkit's. The lists stay the caller's.
    void SetImageList(const CImageList* images, int which);
    // Owner-drawn lists choose their row height.
    void SetRowHeight(int height);
    int GetRowHeight() const { return m_rowHeight; }
    int GetHeaderHeight() const;

    int InsertColumn(int index, const std::wstring& text, int width);
    int GetColumnCount() const { return int(m_columns.size()); }
    int GetColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);

    int InsertItem(int index, const std::wstring& text, int image = -1);
    bool DeleteItem(int index);
    void DeleteAllItems();
    int GetItemCount() const { return int(m_items.size()); }
    bool SetItemText(int index, int column, const std::wstring& text);
    // The text as shown: a callback text is asked of the parent.
    std::wstring GetItemText(int index, int column) const;
    bool SetItemData(int index, LPARAM data);
    LPARAM GetItemData(int index) const;
    bool SetItemImage(int index, int image);
    int GetItemImage(int index) const;
    // Index -1 changes every item. A change the parent refuses in
    // LVN_ITEMCHANGING is not made.
    bool SetItemState(int index, UINT state, UINT mask);
    UINT GetItemState(int index, UINT mask) const;
    // State image 2 (checked) or 1; notified as any state change.
    bool SetCheck(int index, bool checked = true);
    bool GetCheck(int index) const;
    // The next item after start (-1: from the first) with all the flags.
    int GetNextItem(int start, UINT flags) const;
    int GetSelectedCount() const;
    int GetSelectionMark() const { return m_mark; }
    int SetSelectionMark(int index);

    // Points and rectangles are in client coordinates: a sideways scrolled
    // list has its columns moved left by the scroll position.
    int HitTest(POINT point) const;
    // The column whose header divider is at the point (within a few pixels),
    // and the column at x; -1 for none.
    int DividerAt(POINT point) const;
    int ColumnAt(int x) const;
    // The whole row, as wide as the columns or the view, whichever is wider.
    RECT GetItemRect(int index) const;
    // Where a cell's text goes: the column's span of the row; in column 0
    // right of the check box and the image.
    RECT GetSubItemRect(int index, int column) const;
    // Where rows show: the client area without the header and scroll bars.
    RECT GetRowArea() const;
    int GetTopIndex() const { return m_top; }
    int GetCountPerPage() const;
    bool EnsureVisible(int index);
    // How far the columns are scrolled sideways, in pixels.
    int GetScrollX() const { return m_scrollX; }
    // Scrolls by cx pixels sideways and cy pixels (whole rows) down; the
    // scroll positions stay within what there is to show.
    void Scroll(SIZE size);
    // Off: changes are not drawn until it is switched on again.
    void SetRedraw(bool redraw);

    // Starts editing the item's label when the parent agrees; null otherwise.
    CInPlaceEditor* EditLabel(int index);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int OnCreate() override;
    void OnSize(UINT type, int cx, int cy) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnPaint(plat::DC& dc) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    void OnRButtonDown(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    bool OnMouseWheel(UINT flags, short delta, POINT point) override;
    void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags) override;
    void OnSetFocus(plat::Wnd* oldWnd) override;
    void OnKillFocus(plat::Wnd* newWnd) override;
    bool OnNotify(WPARAM id, NMHDR* header, LRESULT* result) override;

    // An owner-drawn row (LVS_OWNERDRAWFIXED); the state holds LVIS_...
    // bits and the list's own focus.
    virtual void DrawItem(plat::DC& dc, int index, const RECT& rect, UINT state);
    // The plain row: selection, check box, image and the columns' texts.
    void DrawDefaultItem(plat::DC& dc, int index, const RECT& rect, UINT state);
    // Before an item goes (DeleteItem, DeleteAllItems with -1).
    virtual void OnDeleteItem(int index);

private:
    struct Column {
        std::wstring text;
        int width = 0;
    };
    struct Item {
        std::vector<std::wstring> texts;
        std::vector<bool> callback;
        int image = -1;
        LPARAM data = 0;
        UINT state = 0;
    };

    LRESULT Notify(UINT code, int item, int column, UINT newState, UINT oldState, UINT changed);
    bool ChangeState(int index, UINT state, UINT mask);
    // Plain, Ctrl and Shift clicks on an item.
    void ClickItem(int index, UINT flags);
    void MoveFocus(int index, UINT modifiers);
    void SelectRange(int from, int to, bool keepOthers);
    int RowsTop() const;
    bool ShowsStateImages() const;
    // The check box (state image) and the image of column 0, left to right;
    // empty when the list shows none.
    RECT StateIconRect(const RECT& row) const;
    RECT ImageRect(const RECT& row) const;
    void ToggleCheck(int index);
    void DrawStateImage(plat::DC& dc, const RECT& box, UINT state) const;
    void SetTop(int top);
    void SetScrollX(int x);
    int GetColumnsWidth() const;
    // The width rows show in: the client area without the vertical bar.
    int GetViewWidth() const;
    // Which bars the list needs, placed and shown; the scroll positions kept
    // within range.
    void UpdateScrollBar();
    void OnScroll(bool horizontal, UINT code, int position);
    void Refresh();

    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    const plat::Font* m_font = nullptr;
    const CImageList* m_images = nullptr;
    const CImageList* m_stateImages = nullptr;
    std::vector<Column> m_columns;
    std::vector<Item> m_items;
    int m_rowHeight = 16;
    bool m_fixedRowHeight = false;
    int m_top = 0;
    int m_mark = -1;
    bool m_redraw = true;
    bool m_focused = false;
    // A header press: the column clicked, or the divider being dragged.
    int m_pressedColumn = -1;
    int m_dragDivider = -1;
    int m_dragStartX = 0;
    int m_dragStartWidth = 0;
    CScrollBarCtrl m_scrollBar;
    CScrollBarCtrl m_hScrollBar;
    // Shown by the list (the bars' own visibility also depends on the
    // list's parents).
    bool m_vScrollShown = false;
    bool m_hScrollShown = false;
    int m_scrollX = 0;
    CInPlaceEditor* m_labelEditor = nullptr;
    int m_editedItem = -1;
};
