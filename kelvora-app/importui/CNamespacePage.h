#pragma once
// One selection tree on a property page: a tree of named nodes with
// tri-state check boxes, a wildcard filter counted on a worker thread, and
// find buttons (F3, Shift+F3). Children are inserted only when their parent
// expands, so large trees fill quickly. Subclasses give the title, the root
// and the images.

#include "kelvora-app/importui/INamespaceWalker.h"
#include "ui/CCheckboxTreeCtrl.h"
#include "ui/CImageButton.h"
#include "ui/CImageList.h"
#include "ui/CPropertySheetPage.h"
#include "ui/CResizer.h"
#include "ui/CToolTipCtrl.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class CNamespaceNode;
class INamespacePageOwner;

class CNamespacePage : public CPropertySheetPage, public INamespaceWalker {
public:
    static constexpr UINT IDD = 23044;
    static constexpr UINT IdTree = 23050;
    static constexpr UINT IdFilter = 23053;
    static constexpr UINT IdReset = 23054;
    static constexpr UINT IdPrevious = 23055;
    static constexpr UINT IdNext = 23056;

    explicit CNamespacePage(INamespacePageOwner* owner);
    ~CNamespacePage() override;

    virtual std::wstring GetTitle() const = 0;
    // Null when there is no tree (yet).
    virtual CNamespaceNode* GetRoot() const = 0;
    // The tree image of the node inserted under the parent item (null: the
    // root item).
    virtual int GetImage(HTREEITEM parent, const CNamespaceNode* node) const = 0;
    // 1 unchecked, 2 checked, 3 partly checked, 4 every leaf below present,
    // 5 unchecked with some leaves below present.
    static int GetStateImage(const CNamespaceNode& node);

    void FillTree();
    // Cancels a running filter count and waits for it.
    void StopFilter();
    bool IsFiltering() const { return m_worker.joinable(); }
    // The dialog's OK and Cancel: commit or revert the tree.
    virtual void OnOK();
    virtual void OnCancel();
    // As typed into the filter box.
    void SetFilterText(const std::wstring& text);
    const std::wstring& GetFilterText() const { return m_filter; }
    void FindNext();
    void FindPrevious();
    // F3 (Shift+F3 with shift): only while the button concerned is enabled.
    void OnFindKey(bool shift);
    CCheckboxTreeCtrl& GetTree() { return *m_tree; }
    const CCheckboxTreeCtrl& GetTree() const { return *m_tree; }
    // The item of the node among the children of the parent item, or null.
    HTREEITEM FindItem(HTREEITEM parent, const CNamespaceNode* node) const;

    bool IsSkipped(const CNamespaceNode& node) const override;
    bool HasMatchBelow(const CNamespaceNode& node) const override;

protected:
    bool LoadTemplate(CDialogTemplate& layout) const override;
    void OnInitPage() override;
    void OnPageCommand(UINT id, UINT code) override;
    bool OnNotify(WPARAM id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, POINT point) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    INamespacePageOwner* GetOwner() const { return m_owner; }

private:
    using Path = std::vector<CNamespaceNode*>;
    void InsertChildren(HTREEITEM item);
    void SetItemStateImage(HTREEITEM item, UINT image);
    void OnFilterChanged();
    void OnItemChanged(HTREEITEM item, UINT newImage);
    // The selected node and its ancestors from the root down; false without one.
    bool GetSelection(Path& path, CNamespaceNode*& node, bool& onHiddenLine) const;
    void SelectNode(const Path& path, CNamespaceNode* node);
    // The selection to search from, while the button of that direction is on.
    bool StartFind(const CImageButton& button, Path& path, CNamespaceNode*& current, bool& onHiddenLine) const;
    void EnableFindButtons(bool enable);
    void CreateButtons();

    INamespacePageOwner* m_owner;
    CResizer m_resizer;
    CCheckboxTreeCtrl* m_tree = nullptr;
    HTREEITEM m_rootItem = nullptr;
    std::wstring m_filter;
    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
    // Counts the filter runs; a worker's result names its run.
    unsigned m_filterRun = 0;
    std::vector<HTREEITEM> m_toExpand;
    // Set while the page itself changes state images.
    bool m_settingStates = false;
    CImageList m_treeImages{18, 16};
    CImageList m_buttonImages{16, 16};
    CImageButton m_buttons[3];
    CToolTipCtrl m_toolTips;
};
