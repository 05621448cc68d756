#pragma once
// The list of the Signals tool window: one signal tree flattened into
// owner-drawn rows with expanders, connector lines, check boxes (eyes), data
// source and folder icons and the filter match marked in the texts. It
// expands and collapses groups, toggles check boxes, renames groups in
// place, sorts by a header click and tells its parent of check changes
// (0xF001) and of Ctrl+A or the Properties letter (0xF002).

#include "kelvora-app/toolboxes/signallist/CSignalListCtrlContext.h"
#include "ui/CImageList.h"
#include "ui/CInPlaceEditor.h"
#include "platform/Menu.h"
#include "ui/CListCtrl.h"
#include "ui/CToolTipCtrl.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CKelvoraDoc;
class CSignal;
class CSignalItem;
class CSignalRowMeasure;

class CSignalListCtrl : public CListCtrl {
public:
    static constexpr UINT kNotifyChecksChanged = 0xF001;
    static constexpr UINT kNotifyKeys = 0xF002;
    static constexpr UINT kEditorId = 0x7FFD;
    // Pixels per tree level and the glyphs' size.
    static constexpr int kIndent = 34;
    static constexpr int kGlyphWidth = 20;
    static constexpr int kGlyphHeight = 32;
    // Row images of a group: no expander, collapsed, expanded.
    static constexpr int kNoExpander = 0;
    static constexpr int kCollapsed = 1;
    static constexpr int kExpanded = 2;

    // A cell whose text had to be cut: where it is and the whole text.
    struct ToolTipRecord {
        UINT id;
        RECT rect;
        std::wstring text;
    };

    CSignalListCtrl();
    ~CSignalListCtrl() override;

    // Rebuilds every row for the document (null: none), keeping the focus
    // and the groups' expanded states.
    void ShowDocument(CKelvoraDoc* document, CSignal* selectSignal, std::uint32_t flagBit, const wchar_t* pattern);
    // Bit 0 or 1 check boxes, bit 1 eyes, bit 2 context menu, bit 3 keep
    // the tree state in the document.
    void SetDisplayFlags(UINT flags);
    void SetMatchHighlight(bool on);
    bool IsMatchHighlight() const { return m_matchHighlight; }
    std::shared_ptr<CSignalListCtrlContext> GetContext() const { return m_tree; }
    CKelvoraDoc* GetDocument() const { return m_document; }
    void StoreCheckStates(std::uint32_t flagBit);
    // The signals of the selected signal rows, in row order.
    std::vector<CSignal*> GetSelectedSignals() const;
    CSignalListCtrlItem* GetRowItem(int row) const;
    CSignal* GetRowSignal(int row) const;
    CSignalGroupItem* GetRowGroup(int row) const;
    CSignal* GetFocusedSignal() const;
    int SelectGroupByKey(const std::wstring& key);
    // State 9 toggles; a selected row takes every selected signal row along.
    void ToggleCheck(int row, int state);
    void StartRename(int row);
    bool IsRenaming() const { return m_editor.IsOpen(); }
    CInPlaceEditor& GetEditor() { return m_editor; }
    void Expand(int row, CSignal* selectSignal, CSignal* focusSignal);
    void Collapse(int row);
    void RestoreRows(CSignal* selectSignal, CSignal* focusSignal) { RestoreRows(selectSignal, focusSignal, nullptr); }
    // Both columns to halves of the width, but the name column first gets
    // its default width as far as the symbol column keeps its own. Until the
    // user sizes a column, the symbol column then widens for the symbols as
    // far as the names keep the room they need: here, and whenever the list
    // shows a document it did not show until then or whose signals changed.
    // It fits the rows the list shows without a filter, so that typing in
    // the filter never moves a column.
    void ResetColumnWidths();
    // Room for twelve average letters of a name from the text start of a
    // signal two levels below its data source (with check glyphs), and for
    // ten letters of a symbol: what a new list gives its columns.
    static int GetDefaultNameColumnWidth();
    static int GetDefaultSymbolColumnWidth();
    // Header actions: sort the expanded groups by a column, fit a column.
    void SortByColumn(int column);
    void FitColumn(int column);
    // The width that shows every row's text of the column whole.
    int GetFittingWidth(int column) const;
    // The record under a client point; null when none.
    const ToolTipRecord* HitTestToolTip(POINT point) const;
    const std::vector<ToolTipRecord>& GetToolTipRecords() const { return m_toolTips; }
    // The tip control that shows the records under the mouse.
    CToolTipCtrl& GetToolTips() { return m_tips; }
    // The key of the last 0xF002: 'A' (Ctrl+A, Shift may be held) or the
    // Properties letter. The layer cannot ask whether a letter is held down.
    UINT GetNotifiedKey() const { return m_notifiedKey; }
    bool WasNotifiedWithShift() const { return m_notifiedWithShift; }
    // The "&Signal" menu as the list offers it; null without the main menu.
    static std::unique_ptr<plat::Menu> MakeContextMenu(const plat::Menu& documentMenu);
    // Where a context menu opens for a mouse point (client coordinates) or,
    // without one, the keyboard: false when none opens.
    bool GetContextMenuPoint(const POINT* mouse, POINT& at) const;

    // Drawing positions of a row at its level.
    int GetTextStart(const CSignalListCtrlItem& item) const;

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void OnPaint(plat::DC& dc) override;
    void DrawItem(plat::DC& dc, int index, const RECT& rect, UINT state) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    void OnRButtonDown(UINT flags, POINT point) override;
    void OnRButtonUp(UINT flags, POINT point) override;
    void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags) override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;
    bool OnNotify(WPARAM id, NMHDR* header, LRESULT* result) override;

private:
    void CreateColumns();
    void InsertChildRows(int row, CSignalGroupItem& group, CSignal* selectSignal, CSignal* focusSignal);
    // A whole tree's rows at once: appending keeps large trees fast.
    void AppendShownRows(CSignalGroupItem& group);
    void MarkRows(CSignal* selectSignal, CSignal* focusSignal, const std::wstring* key);
    // Opens a collapsed group row; the caller restores nested groups.
    bool ExpandRow(int row, CSignal* selectSignal, CSignal* focusSignal);
    void RestoreRows(CSignal* selectSignal, CSignal* focusSignal, const std::wstring* key);
    void SaveTreeIntoDocument();
    void FitSymbolColumnToRows();
    // What the item's text asks of the column: the name column's width that
    // shows its name whole, or the symbol column's width that shows its
    // symbol whole beside the name column as it is; 0 when it has none there.
    int GetTextDemand(CSignalListCtrlItem& item, int column, CSignalRowMeasure& measure) const;
    bool HasLaterSibling(int row, int depth) const;
    // The check-box zone of a row under x, the expander zone of a group row.
    bool InCheckZone(int row, int x) const;
    bool InExpanderZone(int row, int x) const;
    void ToggleExpanded(int row);
    void ShowContextMenu(const POINT* mouse);
    int HeaderColumnAt(POINT point) const;
    int HeaderDividerAt(POINT point) const;
    // Answers whether the text had to be cut; records a tool tip then.
    bool DrawCellText(plat::DC& dc, std::wstring_view text, const RECT& cell, std::pair<std::size_t, std::size_t> match,
                      bool ellipsisAtStart, UINT toolTipId);

    CImageList m_glyphs{kGlyphWidth, kGlyphHeight};
    std::shared_ptr<CSignalListCtrlContext> m_tree;
    CKelvoraDoc* m_document = nullptr;
    CInPlaceEditor m_editor;
    CSignalGroupItem* m_editedGroup = nullptr;
    bool m_showCheckBoxes = false;
    bool m_eyeGlyphs = false;
    bool m_contextMenu = false;
    bool m_keepTreeState = false;
    bool m_matchHighlight = false;
    bool m_columnsCreated = false;
    // The widths the list last gave its columns itself, and the symbol
    // column's width from the last reset.
    int m_ownWidths[2] = {-1, -1};
    int m_resetSymbolWidth = 0;
    // The shown document's signals when the columns were last fitted.
    std::vector<CSignal*> m_fittedSignals;
    int m_pressedHeaderColumn = -1;
    UINT m_notifiedKey = 0;
    bool m_notifiedWithShift = false;
    std::vector<ToolTipRecord> m_toolTips;
    CToolTipCtrl m_tips;
};
