#pragma once
// The property grid: a two-column window showing a property tree, one row per
// group (with a box to collapse it) and one per property of an expanded
// group. Items draw and edit their own values; the grid owns selection, layout,
// scrolling, the ending of the editors and lists its items open, and the
// notifications to its parent. It does not own the tree.

#include "ui/CScrollBarCtrl.h"
#include "platform/Wnd.h"

#include <cstdint>
#include <string>
#include <vector>

class CInPlaceEditor;
class CProperty;
class CPropertyGroup;
class CPropertyTree;

class CPropertyCtrl : public plat::Wnd {
public:
    // Group names the user collapsed are remembered across trees, up to this.
    static constexpr std::size_t MaxCollapsedNames = 20;

    CPropertyCtrl();
    ~CPropertyCtrl() override;

    void SetTree(CPropertyTree* tree);
    CPropertyTree* GetTree() const { return m_tree; }
    // Sends 0xF001 to the parent whether or not the selection changed.
    void SelectRow(int row, bool resolve);
    int FindRow(const std::wstring& groupName, const std::wstring& propertyName) const;
    void RecalcLayout(int pageHeight);

    CProperty* GetSelectedProperty() const { return m_selectedProperty; }
    CPropertyGroup* GetSelectedGroup() const { return m_selectedGroup; }
    int GetSelectedRow() const { return m_selectedRow; }
    std::wstring GetCopyText() const { return m_copyText; }
    // From the start of an item's edit until it reports its end: while its
    // modal dialog runs, or its in-place editor or drop-down list is open.
    bool IsEditing() const { return m_editing; }
    // Ends an open edit without taking its value: an in-place editor or
    // drop-down list closes and reports the end as usual.
    void CancelEdit();
    // Where the last click on a row was, in client coordinates.
    POINT GetLastClickPoint() const { return m_lastClick; }
    // The in-place editor or drop-down list an item opens registers itself
    // here; the grid ends it, and hears only its reports, until its end.
    void SetOpenEditor(CInPlaceEditor* editor) { m_editor = editor; }
    void SetOpenList(plat::Wnd* list) { m_openList = list; }

    int GetRowHeight() const { return m_rowHeight; }
    // Left edge of the value column.
    int GetValueX() const { return m_nameWidth + 17; }
    int GetScrollPos() const { return m_scrollPos; }
    const std::vector<std::wstring>& GetCollapsedNames() const { return m_collapsedNames; }
    // Row height for a font of these metrics.
    static int RowHeightFor(int tmHeight, int tmInternalLeading);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint(plat::DC& dc) override;
    // With visual styles the sunken edge becomes a flat frame in the border
    // shadow colour with a window-coloured line inside it.
    void OnNcPaint(plat::DC& dc) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnSetFocus(plat::Wnd* oldWnd) override;
    void OnKillFocus(plat::Wnd* newWnd) override;
    void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags) override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    void OnRButtonUp(UINT flags, POINT point) override;
    bool OnMouseWheel(UINT flags, short delta, POINT point) override;
    bool OnNotify(WPARAM id, NMHDR* header, LRESULT* result) override;

private:
    // One visible row: its number in the numbering, its group, its property
    // (null on a group row) and its top edge in client coordinates.
    struct Row {
        int number = 0;
        CPropertyGroup* group = nullptr;
        CProperty* property = nullptr;
        int y = 0;
    };
    enum class Button { Left, Right };

    std::vector<Row> VisibleRows() const;
    const Row* FindVisibleRow(int number, const std::vector<Row>& rows) const;
    const Row* VisibleRowAt(int y, const std::vector<Row>& rows) const;
    int ClientHeight() const;
    // Right edge of the rows: the client's, less the scroll bar when shown.
    int RowsRight() const;
    RECT EditCell(const Row& row) const;

    void HandleClick(POINT point, Button button);
    void HandleKey(UINT virtualKey);
    void Scroll(UINT code, int thumbPosition);
    void SetScrollPos(int position);
    // Scrolls so that the row is fully visible; answers its new top.
    int BringIntoView(int y);
    void ToggleGroup(CPropertyGroup* group);
    // Before another edit starts, the one still open ends as losing the focus
    // would end it: an editor that never had the focus cannot hear that.
    void FinishOpenEdit();
    // Lets the item act; the edit goes on while what it opened is open.
    template <typename Action> void EditWith(Action action);
    bool IsFromOpenEdit(const NMHDR& header) const;
    void NotifyParentOf(UINT code);
    void DrawRows(plat::DC& dc, const RECT& client);

    int m_rowHeight = 16;
    int m_contentHeight = 0;
    int m_nameWidth = 0;
    int m_selectedRow = -1;
    int m_rowCount = 0;
    CPropertyGroup* m_selectedGroup = nullptr;
    CProperty* m_selectedProperty = nullptr;
    bool m_editing = false;
    CPropertyTree* m_tree = nullptr;
    std::vector<std::wstring> m_collapsedNames;
    std::wstring m_copyText;
    CInPlaceEditor* m_editor = nullptr;
    plat::Wnd* m_openList = nullptr;
    POINT m_lastClick{0, 0};
    // The vertical scroll bar: range 0 .. content height, one page.
    CScrollBarCtrl m_scrollBar;
    int m_scrollPos = 0;
    int m_scrollPage = 0;
};
