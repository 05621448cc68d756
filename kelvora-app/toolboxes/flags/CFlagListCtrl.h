#pragma once
// The list of the Flags tool window: one owner-drawn row per plain flag and
// per group of the shown document, and below an expanded group one per
// member. It sorts by seven keys, edits names, colours, positions and
// descriptions in place and carries the flag menu. It changes the document's
// flag list directly and tells its parent with WM_NOTIFY: 0xF001 scroll the
// views to the focused entry, 0xF002 measure with the cursors, 0xF003 flags
// changed, 0xF004 flags and the number of chain levels changed. The
// selection lives in the entries, so a rebuild of the rows keeps it.

#include "kelvora-app/toolboxes/flags/IFlagDescriptionEditor.h"
#include "platform/Bitmap.h"
#include "platform/Menu.h"
#include "ui/CImageList.h"
#include "ui/CInPlaceEditor.h"
#include "ui/CListCtrl.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFlag;
class CFlagGroup;
class CFlagList;
class CFlagListCtrlEntry;
class CKelvoraDoc;
class CVisGraph;

class CFlagListCtrl : public CListCtrl {
public:
    static constexpr UINT kId = 3100;
    static constexpr UINT kNameEditorId = 3150;
    static constexpr UINT kPositionEditorId = 3151;
    static constexpr UINT kNotifyScrollToEntry = 0xF001;
    static constexpr UINT kNotifyMeasureWithCursors = 0xF002;
    static constexpr UINT kNotifyFlagsChanged = 0xF003;
    static constexpr UINT kNotifyChainLevelsChanged = 0xF004;
    static constexpr UINT kEditTimer = 1;
    static constexpr UINT kMenuId = 167;
    static constexpr UINT kReservedNameText = 233;
    static constexpr UINT kColumnTitles = 460;
    static constexpr UINT kGroupNameText = 472;
    static constexpr int kColumnCount = 8;
    static constexpr int kIconColumnWidth = 20;
    static constexpr int kIconHeight = 32;

    enum Column {
        kExpandColumn,
        kVisibilityColumn,
        kKindColumn,
        kNameColumn,
        kColorColumn,
        kPositionColumn,
        kLengthColumn,
        kDescriptionColumn,
    };
    // Images of the icon strip.
    enum Icon {
        kCollapsedIcon = 0,
        kExpandedIcon = 1,
        kMemberIcon = 2,
        kLastMemberIcon = 3,
        kVisibleIcon = 4,
        kHiddenIcon = 5,
        kFirstKindIcon = 7,
    };
    // The commands of the menu.
    static constexpr UINT kCmdScrollTo = 32791;
    static constexpr UINT kCmdMeasure = 32795;
    static constexpr UINT kCmdContinueChain = 32885;
    static constexpr UINT kCmdShow = 32792;
    static constexpr UINT kCmdHide = 32794;
    static constexpr UINT kCmdRename = 32788;
    static constexpr UINT kCmdColor = 32790;
    static constexpr UINT kCmdPosition = 32793;
    static constexpr UINT kCmdDescription = 32797;
    static constexpr UINT kCmdGroup = 32884;
    static constexpr UINT kCmdUngroup = 32883;
    static constexpr UINT kCmdDelete = 32789;

    CFlagListCtrl();
    ~CFlagListCtrl() override;

    // Shows the document's flags (null: none). The focus goes to the entry,
    // else stays on the focused row's entry. A refill of the same document
    // keeps the first visible row; another document starts at the top.
    void Fill(CKelvoraDoc* document, CFlagListCtrlEntry* focus);
    CKelvoraDoc* GetDocument() const { return m_document; }
    // ±1 to ±7 (the column, negative descending); other values change nothing.
    bool SetSortMode(int mode);
    int GetSortMode() const { return m_sortMode; }
    // The previous editor is first given no entry.
    void SetDescriptionEditor(IFlagDescriptionEditor* editor);
    IFlagDescriptionEditor* GetDescriptionEditor() const { return m_descriptionEditor; }
    // The focused row's entry (or none) goes to the editor.
    void UpdateDescriptionEditor();
    // Scrolls the entry's row into view; with select it becomes the only
    // selected row and the focused one.
    void SelectEntry(CFlagListCtrlEntry* entry, bool select);
    bool ExpandRow(int row, bool redraw);
    bool CollapseRow(int row);

    bool CanGroup() const;
    bool CanUngroup() const;
    bool CanContinueChain() const;
    void OnGroup();
    void OnUngroup();

    CFlagListCtrlEntry* GetRowEntry(int row) const;
    int FindRow(const CFlagListCtrlEntry* entry) const;
    // Whether the menu offers the command for the current selection.
    bool IsCommandEnabled(UINT id) const;
    // The menu with the states of the current selection.
    std::unique_ptr<plat::Menu> MakeContextMenu() const;
    // Runs a command of the menu on the edit row (the row last clicked).
    void RunCommand(UINT id);
    void SetEditRow(int row) { m_editRow = row; }
    // Opens the editor of the column (3 name, 4 colour, 5 position, 7
    // description) on the row.
    void BeginEdit(int row, int column);
    CInPlaceEditor& GetEditor() { return m_editor; }
    bool IsEditPending() const { return m_editTimerPending; }
    // The width a divider double click gives a column (3 to 7).
    int GetFittingWidth(int column) const;
    static int GetDefaultColumnWidth(int column);
    // The texts the rows show in the Position, Length and Description columns.
    std::wstring GetPositionText(const CFlagListCtrlEntry& entry) const;
    std::wstring GetLengthText(const CFlagListCtrlEntry& entry) const;
    static std::wstring GetDescriptionLine(const std::wstring& description);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void DrawItem(plat::DC& dc, int index, const RECT& rect, UINT state) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    void OnRButtonDown(UINT flags, POINT point) override;
    void OnRButtonUp(UINT flags, POINT point) override;
    void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags) override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;
    void OnSetFocus(plat::Wnd* oldWnd) override;
    void OnTimer(UINT id) override;
    bool OnNotify(WPARAM id, NMHDR* header, LRESULT* result) override;

private:
    // The rows in time order, members after their expanded group.
    std::vector<CFlagListCtrlEntry*> CollectRows() const;
    void AppendRow(CFlagListCtrlEntry* entry, bool focused);
    void SortEntries(std::vector<CFlagListCtrlEntry*>& entries) const;
    void SetRowSelected(int row, bool selected);
    void SelectOnly(int row);
    // The entries follow the rows' states after the list's own key handling.
    void TakeSelectionFromRows();
    std::vector<CFlagListCtrlEntry*> GetSelectedEntries() const;
    // 0xF003, or 0xF004 when the number of chain levels differs from before.
    void NotifyChanged(int levelsBefore);
    void CancelPendingEdit();
    void ShowContextMenu(POINT client, bool fromKeyboard);
    void ToggleVisibility(int row);
    void ShowSelection(bool show);
    void DeleteSelection();
    void ContinueChain();
    CVisGraph* GetActiveGraph() const;
    void CommitName(const std::wstring& text);
    void CommitPosition(const std::wstring& text);
    void EditColor();
    // In client coordinates: the columns as scrolled sideways.
    RECT GetCellRect(int row, int column) const;
    // In list coordinates: from the first column's left edge, unscrolled.
    int GetColumnLeft(int column) const;
    // Before an edit: the cell is moved sideways to the view's left edge
    // when it does not lie wholly in view (the description always).
    void ScrollCellIntoView(int row, int column);
    void OnHeaderClick(int column);
    void DrawCellText(plat::DC& dc, std::wstring text, const RECT& cell, bool rightAligned, bool bold);

    CKelvoraDoc* m_document = nullptr;
    CFlagList* m_flags = nullptr;
    int m_sortMode = 5;
    int m_editRow = -1;
    int m_editColumn = -1;
    CFlagListCtrlEntry* m_editTarget = nullptr;
    bool m_singleSelectedClick = false;
    bool m_editTimerPending = false;
    bool m_editCancelled = false;
    bool m_iconClicked = false;
    int m_pressedHeaderColumn = -1;
    IFlagDescriptionEditor* m_descriptionEditor = nullptr;
    CInPlaceEditor m_editor;
    CImageList m_icons{kIconColumnWidth, kIconHeight};
    plat::Bitmap m_mixedStrip;
};
