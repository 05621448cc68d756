#pragma once
// The table window of a document view: one row per distinct sample time of
// the shown signals, a time column, one column per shown signal and a flag
// column, with flag rows and shaded ranges. Its vertical position is a time
// and it steps by rows, which it reads around that time from the signals'
// sample blocks whenever it paints; it never holds the document. A scroll
// range (the whole document, or a day, an hour, a minute or a second of it)
// bounds the scroll tool, moved by four step buttons. Everything is drawn on
// the UI thread; the window queues no background jobs.

#include "core/WinTypes.h"
#include "ui/CGlyphButton.h"
#include "ui/CScrollBarCtrl.h"
#include "kelvora-app/views/CKelvoraVisWnd.h"
#include "kelvora-app/views/CScrollTool.h"
#include "kelvora-app/views/IMutableScroller.h"
#include "kelvora-app/views/ScrollRange.h"
#include "kelvora-app/views/SignalHeaderCell.h"
#include "kelvora-app/views/table/CTable.h"
#include "kelvora-app/views/table/TableLayout.h"
#include "platform/Font.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plat {
class Menu;
}

class CVisTable : public CKelvoraVisWnd, public IMutableScroller {
public:
    using CTable = ::CTable;

    static constexpr UINT RangeForwardPageButtonId = 3800;
    static constexpr UINT RangeForwardButtonId = 3801;
    static constexpr UINT RangeBackPageButtonId = 3802;
    static constexpr UINT RangeBackButtonId = 3803;
    // The scroll tool and the horizontal bar share the id; the first talks
    // by WM_NOTIFY, the second by WM_HSCROLL.
    static constexpr UINT ScrollToolId = 3805;
    static constexpr UINT ColumnScrollBarId = 3805;
    static constexpr UINT FlagNameEditorId = 3806;
    // Thumb drag of the scroll tool: the range follows the overshoot.
    static constexpr UINT ThumbDragTimer = 1;
    static constexpr UINT ThumbDragMs = 50;
    static constexpr int OvershootPixelsPerRow = 10;
    static constexpr int MinColumnWidth = 50;
    static constexpr int HorizontalLineStep = 20;
    static constexpr int TooltipMaxWidth = 800;

    explicit CVisTable(CKelvoraDoc* document);
    ~CVisTable() override;
    CVisTable(const CVisTable&) = delete;
    CVisTable& operator=(const CVisTable&) = delete;

    // CVisWnd
    void OnActivate(bool active) override;
    void OnUpdate(CView* sender, LPARAM hint, void* hintObject) override;
    void OnInvalidate() override;
    void SaveSettings(CXmlArchive& archive) override;
    void LoadSettings(CXmlArchive& archive) override;

    // CKelvoraVisWnd
    std::wstring GetViewName() override;
    std::int64_t GetTimePosition() override { return ScrollTool.GetPos(); }
    void SetTimePosition(std::int64_t time) override;
    void OnDocumentGrown(bool follow, std::int64_t from) override;
    int HitTestRow(POINT point) override;
    void RedrawSignalArea(bool selectionChanged, bool dragEnded) override;
    void ScrollToBegin() override;
    void ScrollToEnd() override;
    bool OnCmdMsg(UINT id, plat::CommandState* state) override;
    void OnFlagsChanged() override;

    // Printing: signal columns that do not fit across are spread over
    // horizontal pages, rows are cut into vertical pages whose first times
    // the count finds in advance.
    std::unique_ptr<plat::PrintDialog> CreatePrintDialog() override;
    // more: in/out; false starts a new count, true on return while pages
    // remain to be found (each call works at most PrintCountSliceMs).
    int CountPrintPages(plat::DC& printerDC, bool portrait, bool* more) override;
    void BeginPrinting(plat::DC& dc, plat::PrintInfo* info) override;
    void PrintPage(plat::DC& dc, plat::PrintInfo* info) override;
    void EndPrinting(plat::DC& dc, plat::PrintInfo* info) override;
    // Range, fonts, scales, print rectangle and rows per page on this printer.
    void PreparePrint(plat::DC& dc, bool portrait);

    // IMutableScroller
    void Scroll(CScrollTool& tool, int part) override;

    void RecalcLayout();
    // The range starts at the document start in Whole Document mode, the
    // scroll tool at its top.
    void Reset();
    void SetRangeMode(ScrollRange mode);
    // Pulls the time into the document; false when the range stays.
    bool SetRangeStart(std::int64_t time);
    void UpdateScrollTool();
    std::int64_t GetRangeSpan() const;
    std::wstring GetRangeLabel() const;
    void EnsureMarkedRowVisible();
    // The signal column right of the press, or every selected signal when
    // that one is selected, sized to its header text; kind 0 the time column.
    void AutoSizeSignalColumn(int signal);
    void AutoSizeTimeColumn();
    // Columns at the default width, which every trace shown before stores
    // for columns nobody sized, widen to show their header texts whole.
    void FitDefaultColumnsToHeaders();
    // The width that shows the header's first text line, and with both the
    // second one too, whole (the time-offset glyph included).
    int MeasureHeaderColumn(const CSignal& signal, bool bothLines) const;
    // The width that shows the header and the document's times whole.
    int MeasureTimeColumn() const;
    // Body row under the point: HitRow, HitRowTime and the kind-1 flag at it.
    bool HitTestBodyRow(POINT point);
    TableZone HitTestZone(POINT point) const { return Layout.HitTestZone(point); }
    // Moves the named cursor to the hit row (or makes it); the limit message
    // when the list refuses it.
    void PlaceCursor(const std::wstring& name, UINT descriptionId, COLORREF colour);
    void PlaceNewFlag();
    void OnRenameFlag();
    // The tooltip text for a client point, empty when no shortened cell is there.
    bool GetToolTip(POINT point, RECT* rect, std::wstring* text) const;

    // The tooltips of the last paint: body cells by (visible row, column;
    // -1 the time column), header cells by signal index.
    struct CellTooltip {
        RECT Rect{};
        std::vector<std::wstring> Texts;
    };

    TableLayout Layout;
    // The preferred widths as stored; the layout clamps them.
    int TimeColumn = TableLayout::kDefaultColumnWidth;
    int FlagColumn = TableLayout::kDefaultColumnWidth;
    // Left edge of every signal's column (hidden ones included) and the end
    // of the last column, from the last paint.
    std::vector<int> ColumnX;
    int HorizontalPosition = 0;

    // The marked row; 0 is a valid time, so it has a flag of its own.
    bool HasMarkedRow = false;
    std::int64_t MarkedRowTime = 0;
    int MarkedVisibleRow = -1;
    int RowsDrawn = 0;
    std::int64_t FirstDrawnRowTime = 0;

    int HitRow = 0;
    std::int64_t HitRowTime = 0;
    CFlag* HitFlag = nullptr;

    ScrollRange RangeMode = ScrollRange::WholeDocument;
    std::int64_t RangeStart = 0;
    bool ThumbTracking = false;
    bool PositionMoved = false;
    int Overshoot = 0;

    bool SetFlagsMode = false;
    bool RowDrag = false;
    bool RelayoutPending = false;
    // Column border drag: 0 time, 1 flag, 2 signal column.
    int DragKind = 0;
    int BorderIndex = -1;
    int BorderX = 0;
    int MinimumX = 0;
    int NewBorderX = 0;
    int PressX = 0;
    int CurrentX = 0;
    bool Moved = false;

    std::map<std::pair<int, int>, CellTooltip> BodyTooltips;
    std::map<int, HeaderCellTooltip> HeaderTooltips;

    CGlyphButton RangeForwardPageButton;
    CGlyphButton RangeForwardButton;
    CGlyphButton RangeBackPageButton;
    CGlyphButton RangeBackButton;
    CScrollTool ScrollTool;
    CScrollBarCtrl ColumnScrollBar;

    // The print state, set by PreparePrint and CountPrintPages.
    plat::Font PrintFont;
    plat::Font PrintBoldFont;
    double PrintScaleX = 1.0;
    double PrintScaleY = 1.0;
    RECT PrintRect{0, 0, 0, 0};
    std::int64_t PrintFrom = 0;
    std::int64_t PrintTo = 0;
    std::int64_t NextPageStart = 0;
    int HorizontalPageCount = 1;
    int RowsOnFirstPage = 0;
    int RowsOnOtherPages = 0;
    std::vector<std::int64_t> PageStarts;
    int VerticalPageCount = 0;
    unsigned PrintCountSliceMs = 200;

    const CTable* GetCachedTable() const { return m_cache.get(); }
    // The column resize steps: start at the pointer, track to x, end.
    void BeginColumnResize(int kind, int x);
    RECT TrackColumnResize(int x);
    void EndColumnResize();

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnNotify(WPARAM id, NMHDR* header, LRESULT* result) override;
    void OnTimer(UINT id) override;
    void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags) override;
    bool OnMouseWheel(UINT flags, short delta, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    void OnRButtonDown(UINT flags, POINT point) override;
    void OnSetFocus(plat::Wnd* oldWnd) override;
    void OnKillFocus(plat::Wnd* newWnd) override;

    void DrawBackground(plat::DC& dc, const RECT& client) override;
    void DrawOverlay(plat::DC& dc, const RECT& client) override;

    // Runs the modal column border drag; the platform's capture loop by default.
    virtual void TrackColumnBorder(int kind, int x);

private:
    void DrawCell(plat::DC& dc, int row, int column, const std::wstring& text);
    // Column edges of horizontal page h on paper: signal index to (left, width).
    struct PrintColumn {
        int Signal = -1;
        int Left = 0;
        int Width = 0;
    };
    std::vector<PrintColumn> LayOutPrintColumns(int page) const;
    bool IsTimeColumnPrinted(int page) const;
    bool IsFlagColumnPrinted(int page) const;
    void DrawHeader(plat::DC& dc, bool scrollFocusIntoView);
    void DrawOverviewStrip(plat::DC& dc, const RECT& client);
    void UpdateHorizontalScrollRange();
    void SetHorizontalPosition(int position);
    void PlaceScrollTool();
    void OnHorizontalScroll(UINT code, int position);
    void OnRangeButton(UINT id);
    // The marked row moves by rows (Up, Down, Page Up, Page Down).
    void MoveMarkedRow(int delta, bool page);
    void MarkRow(int visibleRow, std::int64_t time);
    void ShowRangeMenu();
    bool AddFlag(CFlag* flag);
    bool HasKeyboardFocus() const;
    // The last row of the document (a one-row table at its end), built again
    // only when what it depends on changed: every paint's overview strip
    // asks, and building it locks the last block of every shown signal.
    std::int64_t GetLastRowTime() const;
    // What the last row depends on: the document's end, each shown signal
    // (its index, which signal, its sample count and end), and each flag's
    // time, kind and visibility.
    std::vector<std::int64_t> GetLastRowKey() const;
    int CountShownColumnsWidth() const;
    void ScrollRangeBy(int rows);
    // The rows of the current screen, built when no paint has left them.
    void EnsureCachedTable();
    void UpdateCursorShape(TableZone zone);

    std::unique_ptr<CTable> m_cache;
    mutable std::vector<std::int64_t> m_lastRowKey;
    mutable std::int64_t m_lastRowTime = 0;
    mutable std::wstring m_rangeLabel;
    mutable ScrollRange m_rangeLabelMode = ScrollRange::WholeDocument;
    mutable bool m_rangeLabelLoaded = false;
    // The range button mode whose glyphs are loaded.
    ScrollRange m_buttonMode = ScrollRange::WholeDocument;
};
