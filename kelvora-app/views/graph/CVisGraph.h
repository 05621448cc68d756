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

#include <array>
#include <cstdint>
#include <string>

class CVisGraph : public CKelvoraVisWnd {
public:
    static constexpr UINT TimeScrollerId = 3804;
    static constexpr UINT RowScrollBarId = 3805;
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
    int XAtTime(std::int64_t time) const { return Time.XAtTime(time); }
    std::int64_t TimeAtX(int x) const { return Time.TimeAtX(x); }
    void RedrawSampleBar();
    // The graph's rows over the document's signals as they are now.
    CVisGraphRows MakeRows() const;

    // Switches held by the application's settings: the sample bar is shown,
    // the cursors' span is tinted, the focused signal's values at the cursors
    // are marked.
    bool ValueColumn = true;
    bool ShadeBetweenCursors = false;
    bool DrawMeasureValues = false;

    CVisGraphLayout Layout;
    CVisGraphTime Time{Layout};
    // The scroll-range step buttons, shown in every mode but Whole Document.
    CGlyphButton RangeForwardPageButton;
    CGlyphButton RangeForwardButton;
    CGlyphButton RangeBackPageButton;
    CGlyphButton RangeBackButton;
    CScrollTool TimeScroller;
    CScrollBarCtrl RowScrollBar;

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnActivate(bool shown) override;
    // The name column's part of the input: selection, drag and drop of rows
    // and the signal context menu; the rows scroll by keys and wheel.
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnRButtonDown(UINT flags, POINT point) override;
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
    // Fills in the metrics the layout needs and lays out anew.
    void MeasureAndLayout();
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
    // The pointer during a row drag, in client coordinates.
    POINT m_dragPoint{0, 0};
    int m_textHeight = 0;
    int m_boldTextHeight = 0;
};
