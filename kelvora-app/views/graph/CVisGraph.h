#pragma once
// The graph window of a document view: every shown signal as a plot row over
// a common time axis, with the signal-name column, the value-axis column, the
// time axis, the overview strip and the sample bar around the plot. The rows
// are drawn by background jobs through the signals' plug-ins; flags, cursors
// and dimensions are drawn on top at every paint.
//
// The geometry lives in CVisGraphLayout, the position in time in
// CVisGraphTime; this window measures what they need, carries out what they
// request and draws.

#include "core/WinTypes.h"
#include "ui/CGlyphButton.h"
#include "ui/CScrollBarCtrl.h"
#include "kelvora-app/views/CKelvoraVisWnd.h"
#include "kelvora-app/views/CScrollTool.h"
#include "kelvora-app/views/graph/CVisGraphLayout.h"
#include "kelvora-app/views/graph/CVisGraphRows.h"
#include "kelvora-app/views/graph/CVisGraphTime.h"
#include "kelvora-app/views/graph/GraphTimeAxis.h"
#include "kelvora-app/views/graph/CZoomTool.h"
#include "kelvora-app/flags/CChainDimensioning.h"
#include "platform/DC.h"
#include "platform/Font.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {
class Menu;
}

class CVisGraph : public CKelvoraVisWnd {
public:
    static constexpr UINT TimeScrollerId = 3804;
    static constexpr UINT RowScrollBarId = 3805;
    static constexpr UINT FlagNameEditorId = 3806;
    // Redraws while something is dragged (every 75 ms).
    static constexpr UINT DeferredRedrawTimer = 1;
    static constexpr UINT DeferredRedrawMs = 75;
    // Pixels around a flag in which the pointer takes it.
    static constexpr int FlagHoverTolerance = 5;
    // Pixels a line step of the row scroll bar moves.
    static constexpr int RowLineStep = 20;

    explicit CVisGraph(CKelvoraDoc* document);
    ~CVisGraph() override;
    CVisGraph(const CVisGraph&) = delete;
    CVisGraph& operator=(const CVisGraph&) = delete;

    void OnUpdate(CView* sender, LPARAM hint, void* hintObject) override;
    void SaveSettings(CXmlArchive& archive) override;
    void LoadSettings(CXmlArchive& archive) override;

    std::wstring GetViewName() override;
    std::int64_t GetTimePosition() override { return Time.GetTimePosition(); }
    void SetTimePosition(std::int64_t time) override;
    void OnDocumentGrown(bool follow, std::int64_t from) override;
    int HitTestRow(POINT point) override;
    void RedrawSignalArea(bool ensureFocusVisible, bool notify) override;
    void ScrollToBegin() override;
    void ScrollToEnd() override;

    void ComputeLayout();
    void UpdateRowScrollBar();
    void UpdateScrollTool(bool repaint);
    void ResetView();
    void SetVisibleStart(std::int64_t time, bool exact);
    // Moves the scroll range to start at the time, the visible window with
    // it; false when the range stays.
    bool ScrollToTime(std::int64_t time);
    // Shows [from, to] across the plot in Whole Document mode.
    void ZoomToRange(std::int64_t from, std::int64_t to);
    // Sets the time scale (px/ns) and redraws when it changed.
    void SetScale(double scale);
    double GetLargestScale() const;
    void ZoomIn();
    void ZoomOut();
    // The span between the cursors, and 1/30 of it on either side, fills the plot.
    void CursorZoom();
    void SetScrollRangeMode(ScrollRange mode);
    // Moves the named cursor (or makes it) to the time, snapped; null when
    // the flag list refused it (the limit message was shown).
    CFlag* PlaceCursorOrFlag(const std::wstring& name, UINT descriptionId, COLORREF colour, std::int64_t time);
    CFlag* PlaceNewFlag(std::int64_t time);
    void ArrangeInStack();
    void RemoveFromStack();
    void AlignValueRangeAndStack();
    // The value range of AxisSignals from their data in the visible time
    // (within 200 ms) or from their observed extremes.
    void SetValueRangeFromVisibleData();
    void SetValueRangeFromDocument();
    void SetAxisValueRange(double minimum, double maximum);
    // Switches one of the exclusive input modes on or off.
    void SetMouseZoom(bool on);
    void ToggleSetFlagsMode();
    void ToggleMeasureBinaryMode();
    void ToggleMeasureTimeSpansMode();
    bool IsMeasureTimeSpansMode() const { return Chain.IsActive(); }
    // The Flags tool window hands over a chain for the next clicks to
    // continue (the mode switches on), and asks whether a group is that chain.
    void ContinueChainDimensioning(CFlagGroup* group);
    bool IsContinuingChain(const CFlagGroup* group) const { return Chain.IsContinuing(group); }
    // Ends the Measure Time Spans mode; a chain of fewer than two points is removed.
    void EndChainDimensioning();

    // The flag time for t after the "FlagAlignment" snapping (none while Alt
    // is down); moving is the flag being dragged.
    std::int64_t SnapTime(std::int64_t time, const CFlag* moving);
    // The chain segment under a point of the chain area: its left flag.
    CFlag* HitTestChainSegment(POINT point) const;
    // The flag whose label tab lies under x.
    CFlag* FlagAtLabel(int x);
    // The signals of the axis under the point become the selection and AxisSignals.
    void SelectAxisSignals(POINT point);
    void ZoomValueRange(POINT point, bool zoomIn);
    // Opens the name editor on the context flag's label.
    void OnRenameFlag();
    // The plot columns from the top down to the row area's bottom.
    RECT GetPlotRect() const;
    // The "ValueColumn" and "FlagAlignment" values of the application.
    bool IsValueColumnShown() const;
    int GetFlagAlignment() const;
    int GetRightClickBehaviour() const;

    // Printing: the range is cut into time pages across and, where the rows
    // do not fit, into vertical pages; pages are laid out in screen pixels
    // and scaled onto the paper by the world transform.
    std::unique_ptr<plat::PrintDialog> CreatePrintDialog() override;
    // Always final.
    int CountPrintPages(plat::DC& printerDC, bool portrait, bool* countNotFinal) override;
    void BeginPrinting(plat::DC& dc, plat::PrintInfo* info) override;
    void PrintPage(plat::DC& dc, plat::PrintInfo* info) override;
    void EndPrinting(plat::DC& dc, plat::PrintInfo* info) override;
    // Range, margins, transform, fonts and scale of the pages on this printer.
    void SetupPage(plat::DC& dc, bool portrait, bool preview);
    // Where time page k starts.
    std::int64_t GetPageStartTime(int timePage) const;

    bool OnCmdMsg(UINT id, plat::CommandState* state) override;
    // Also drops the hovered or dragged flag when it is gone.
    void OnFlagsChanged() override;
    int XAtTime(std::int64_t time) const { return Time.XAtTime(time); }
    std::int64_t TimeAtX(int x) const { return Time.TimeAtX(x); }
    void RedrawSampleBar();
    // The graph's rows over the document's signals as they are now.
    CVisGraphRows MakeRows() const;

    // Held by the application's settings: the cursors' span is tinted.
    // (Whether the focused signal's values at the cursors are marked is the
    // Measure tool box's process-wide switch.)
    bool ShadeBetweenCursors = false;

    CVisGraphLayout Layout;
    CVisGraphTime Time{Layout};
    // The scroll-range step buttons, shown in every mode but Whole Document.
    CGlyphButton RangeForwardPageButton;
    CGlyphButton RangeForwardButton;
    CGlyphButton RangeBackPageButton;
    CGlyphButton RangeBackButton;
    CScrollTool TimeScroller;
    CScrollBarCtrl RowScrollBar;

    // The input modes; at most one of them and the mouse zoom is on.
    bool SetFlagsMode = false;
    bool MeasureBinaryMode = false;
    // The Measure Time Spans mode and the chain its clicks continue.
    CChainDimensioning Chain;
    CZoomTool ZoomTool{*this};
    // The signals of the axis clicked last.
    std::vector<CSignal*> AxisSignals;
    // The flag under the pointer while no button is down, the dragged flag
    // during a flag drag.
    CFlag* ActiveFlag = nullptr;
    bool FlagDragging = false;
    bool MiddleDragging = false;
    bool MiddleDragValues = false;
    POINT PressPoint{0, 0};
    int PressAxisIndex = -1;
    int PressRow = -1;
    RECT PressRowRect{0, 0, 0, 0};
    // While a drag runs, redraws are left to the 75-ms timer.
    bool DeferredRedraw = false;
    bool ChangesPending = false;
    int Overshoot = 0;
    // 0 name/axis, 1 axis/plot, 2 plot/sample bar splitter, 3 row height.
    int SplitterKind = 0;
    int SplitterStart = 0;
    int SplitterCurrent = 0;
    CSignal* ResizeSignal = nullptr;
    int ResizeRowTop = 0;
    // The time under the last right click, for the context commands.
    std::int64_t ContextTime = 0;

    // The page in screen pixels, its transform onto the paper, fonts and the
    // time scale factor, set by SetupPage; the time pages by CountPrintPages.
    RECT PageRect{0, 0, 0, 0};
    plat::XFORM PrintTransform;
    plat::Font PrintFont;
    plat::Font PrintBoldFont;
    double PrintScale = 1.0;
    std::int64_t PrintRangeStart = 0;
    std::int64_t PrintRangeEnd = 0;
    std::int64_t PageTimeSpan = 0;
    std::int64_t PageTimeStep = 0;
    int VerticalPageCount = 1;

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnActivate(bool shown) override;
    // The name column's part of the input: selection, drag and drop of rows
    // and the signal context menu; the rows scroll by keys and wheel.
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnRButtonDown(UINT flags, POINT point) override;
    void OnRButtonDblClk(UINT flags, POINT point) override;
    void OnRButtonUp(UINT flags, POINT point) override;
    void OnMButtonDown(UINT flags, POINT point) override;
    void OnMButtonUp(UINT flags, POINT point) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Runs the modal splitter drag; the platform's capture loop by default.
    virtual void TrackSplitter(int kind, POINT point);
    // The splitter drag's steps: the start at the pointer, the bounded
    // position of SplitterCurrent (stored at once for the column splitters)
    // with its drag band, and the end that applies it.
    void BeginSplitterTrack(int kind, POINT point);
    RECT DrawSplitterTracker();
    void EndSplitterTrack();
    void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags) override;
    bool OnMouseWheel(UINT flags, short delta, POINT point) override;
    void OnTimer(UINT id) override;
    void OnSetFocus(plat::Wnd* oldWnd) override;
    void OnKillFocus(plat::Wnd* newWnd) override;
    bool OnNotify(WPARAM id, NMHDR* header, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void DrawBackground(plat::DC& dc, const RECT& client) override;
    void DrawOverlay(plat::DC& dc, const RECT& client) override;
    void QueueJobs() override;
    void RunJob(plat::DC& dc, std::unique_ptr<IJob>& job, bool& atHead) override;

private:
    // Mouse input steps.
    void OnPlotPress(UINT flags, POINT point, GraphHitZone zone);
    void MeasureBinarySignal(POINT point);
    void MeasureTimeSpan(POINT point);
    void StartFlagDrag(CFlag* flag);
    void EndFlagDrag();
    void DragActiveFlag(POINT point);
    void DetectHover(POINT point, GraphHitZone zone);
    void PanTo(POINT point);
    void UpdateCursor(GraphHitZone zone);
    bool StepTime(bool forward, bool page);
    // The committed text of the flag-name editor.
    void OnFlagRenamed(const std::wstring& text);
    // The flag list has changed: pointers into it may be stale.
    void ForgetFlags();
    // Adds a flag made by the mouse; shows the limit message when refused.
    bool AddFlag(CFlag* flag);
    bool IsStackCandidate(const CSignal* signal) const;
    // Fills in the metrics the layout needs and lays out anew.
    void MeasureAndLayout();
    void FitMarginsToNumbers();
    bool CreateRangeButtons();
    std::array<CGlyphButton*, 4> GetRangeButtons();
    void PlaceRangeButtons();
    void PlaceTimeScroller();
    void PlaceRowScrollBar();
    void OnRowScroll(UINT code, int trackPosition);
    // Moves the rows to the position (clamped by the scroll bar) and redraws
    // when they moved.
    void ScrollRowsTo(int position);
    // While rows are dragged: where the dragged signals would land, as the
    // row walk of the name column finds it for the pointer.
    struct DropMark {
        int Top = 0;
        // Document index of the signal after which the mark lies, or -1.
        int Before = -1;
        int UnselectedAbove = 0;
    };
    void DrawDropMark(plat::DC& dc, const DropMark& mark, const CVisGraphRows& rows) const;
    // Carries out what the time model asked for.
    void ApplyRequests();
    // Answers whether the rows were scrolled to bring the focused row into
    // view; the caller then repaints everything.
    bool DrawNameColumn(plat::DC& dc, bool ensureFocusVisible);
    void DrawAxisColumn(plat::DC& dc);
    int DrawOverviewStrip(plat::DC* dc, const RECT& rect) const;
    void DrawTimeAxis(plat::DC& dc, const RECT& rect);
    // What the time axis needs of the document and the scale.
    TimeAxisContext MakeTimeAxisContext() const;
    // The time axis of [from, to) on paper in the print fonts; without a
    // rectangle only its height.
    int DrawPrintTimeAxis(plat::DC& dc, const RECT* rect, std::int64_t from, std::int64_t to, int labelRoomLeft = 0);
    // Height kept under the rows of a page: the flag label line and the time axis.
    int GetPrintTimelineHeight(plat::DC& dc);
    struct PrintedRow;
    // The plot rows of vertical page v with their tops, as PrintPage lays them out.
    std::vector<PrintedRow> LayOutPrintRows(int page, const RECT& plot, int lastPageBottom) const;
    void PrintNameCell(plat::DC& dc, const RECT& names, int index, int lineTop, int lineBottom);
    void PrintFlags(plat::DC& dc, const RECT& page, const RECT& plot, std::int64_t start, std::int64_t end,
                    int rowsEnd, bool labels, int penWidth, const std::vector<PrintedRow>& rows);
    void PrintDimensions(plat::DC& dc, const RECT& page, const RECT& plot, std::int64_t start, bool firstPage,
                         int rowsEnd, const std::vector<PrintedRow>& rows);
    void PrintFooter(plat::DC& dc, const RECT& page, int pageNumber, int pageCount);
    void DrawSampleBar(plat::DC& dc);
    enum InfoBarKind { InfoBarLabels = 0, InfoBarValues = 1, InfoBarUnits = 2 };
    void DrawInfoBar(plat::DC& dc, const RECT& rect, InfoBarKind kind, std::int64_t time, COLORREF colour);
    // The sample bar's right edge, left of the row scroll bar while shown.
    int GetSampleBarRight() const;
    RECT GetOverviewStripRect() const;
    std::wstring GetScrollRangeText() const;
    bool IsCompact() const;
    int GetFontHeight() const;
    bool HasKeyboardFocus() const;
    void SyncDocumentRange();

    // The mode whose page bitmaps the range buttons show.
    ScrollRange m_rangeButtonMode = ScrollRange::WholeDocument;
    // The position the stored view settings hold. The document loads them
    // before it knows its time range and then resets its views as opened;
    // the position is taken again after that reset.
    std::optional<std::int64_t> m_loadedScrollPos;
    // The pointer during a row drag, in client coordinates.
    POINT m_dragPoint{0, 0};
    int m_textHeight = 0;
    int m_boldTextHeight = 0;
};
