#pragma once
// A tree drawn by the program: items with a text (or one asked of the
// parent), item data, an image, a state image (bits 12-15 of the state),
// expanded and selected states, hit testing by part of the row and sorting
// by item data. Only the rows in view are drawn, so large trees stay cheap.
// The parent hears of changes through WM_NOTIFY.

#include "ui/CScrollBarCtrl.h"
#include "ui/ListTreeNotify.h"
#include "platform/Wnd.h"
#include "ui/IControlClass.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CImageList;
namespace plat {
class DC;
class Font;
} // namespace plat

struct TreeItem {
    std::wstring text;
    bool textCallback = false;
    int image = -1;
    LPARAM data = 0;
    UINT state = 0;
    // Shows an expand button before its children exist: the parent inserts
    // them when it hears TVN_ITEMEXPANDING.
    bool childrenOnDemand = false;
    TreeItem* parent = nullptr;
    std::vector<std::unique_ptr<TreeItem>> children;
};

// What an item starts with, all set as it is inserted (no change
// notifications), as the tree view's insert structure does.
struct TreeItemInit {
    std::wstring text;
    int image = -1;
    LPARAM data = 0;
    UINT state = 0;
    bool childrenOnDemand = false;
};

class CTreeCtrl : public plat::Wnd, public IControlClass {
public:
    // A text the parent gives when asked (TVN_GETDISPINFO).
    static const std::wstring& TextCallback();
    // Insertion places besides an item to insert after.
    static HTREEITEM First();
    static HTREEITEM Last();

    CTreeCtrl();
    ~CTreeCtrl() override;
    std::wstring GetClassName() const override { return L"SysTreeView32"; }

    void SetFont(const plat::Font* font);
    // TVSIL_NORMAL or TVSIL_STATE; the list stays the caller's.
    void SetImageList(const CImageList* images, int which);
    const CImageList* GetImageList(int which) const;
    int GetRowHeight() const { return m_rowHeight; }

    // Parent null: a top-level item. After: First(), Last() or a sibling.
    HTREEITEM InsertItem(const std::wstring& text, HTREEITEM parent = nullptr, HTREEITEM after = Last(),
                         int image = -1);
    HTREEITEM InsertItem(const TreeItemInit& init, HTREEITEM parent, HTREEITEM after = Last());
    bool DeleteItem(HTREEITEM item);
    void DeleteAllItems();
    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const { return item != nullptr ? item->parent : nullptr; }
    bool ItemHasChildren(HTREEITEM item) const { return item != nullptr && !item->children.empty(); }
    void SetChildrenOnDemand(HTREEITEM item, bool onDemand);
    // Children, or children to come: the item shows an expand button.
    static bool HasExpandButton(HTREEITEM item)
    {
        return item != nullptr && (!item->children.empty() || item->childrenOnDemand);
    }
    int GetCount() const;

    std::wstring GetItemText(HTREEITEM item) const;
    void SetItemText(HTREEITEM item, const std::wstring& text);
    void SetItemData(HTREEITEM item, LPARAM data);
    LPARAM GetItemData(HTREEITEM item) const { return item != nullptr ? item->data : 0; }
    // A change the parent refuses in TVN_ITEMCHANGING is not made.
    bool SetItemState(HTREEITEM item, UINT state, UINT mask);
    UINT GetItemState(HTREEITEM item, UINT mask) const { return item != nullptr ? item->state & mask : 0; }

    // TVE_EXPAND, TVE_COLLAPSE or TVE_TOGGLE; the parent may refuse in
    // TVN_ITEMEXPANDING.
    bool Expand(HTREEITEM item, UINT code);
    bool SelectItem(HTREEITEM item);
    HTREEITEM GetSelectedItem() const { return m_selected; }
    // Expands the item's ancestors and scrolls it into view.
    void EnsureVisible(HTREEITEM item);
    // Orders the children by their data: compare answers < 0, 0 or > 0.
    void SortChildrenByData(HTREEITEM parent, const std::function<int(LPARAM, LPARAM)>& compare);

    // The item at the point and which part of its row (TVHT_...).
    HTREEITEM HitTest(POINT point, UINT* flags) const;
    // The rows in view, top to bottom.
    std::vector<HTREEITEM> GetVisibleRows() const;
    RECT GetItemRect(HTREEITEM item) const;

    // Off: changes are neither drawn nor counted into the scroll bar, so a
    // large fill stays cheap; on again, both catch up at once.
    void SetRedraw(bool redraw);
    bool GetRedraw() const { return m_redraw; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int OnCreate() override;
    void OnSize(UINT type, int cx, int cy) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnPaint(plat::DC& dc) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    bool OnMouseWheel(UINT flags, short delta, POINT point) override;
    void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags) override;
    void OnSetFocus(plat::Wnd* oldWnd) override;
    void OnKillFocus(plat::Wnd* newWnd) override;

private:
    struct Row {
        TreeItem* item;
        int depth;
    };
    // Every row an expanded path reaches, in order.
    std::vector<Row> AllRows() const;
    int RowIndex(const TreeItem* item) const;
    // Left edges of the parts of a row at the depth.
    int ButtonLeft(int depth) const;
    int StateIconLeft(int depth) const;
    int IconLeft(int depth) const;
    int LabelLeft(int depth) const;
    int PageRows() const;
    void SetTop(int top);
    void UpdateScrollBar();
    // Invalidates the window unless redrawing is off.
    void Redraw();
    const plat::Font& GetTreeFont() const;

    TreeItem m_root;
    const plat::Font* m_font = nullptr;
    const CImageList* m_images = nullptr;
    const CImageList* m_stateImages = nullptr;
    TreeItem* m_selected = nullptr;
    int m_rowHeight = 18;
    int m_top = 0;
    bool m_focused = false;
    bool m_redraw = true;
    CScrollBarCtrl m_scrollBar;
};
