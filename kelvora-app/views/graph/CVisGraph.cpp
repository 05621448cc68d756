/*
 * Hosts the graph's child controls (four range step buttons, the time scroller and the row scroll
 * bar), measures its fonts, and lays itself out through Layout while Time holds the position in
 * time. Time operations here follow one order: SyncDocumentRange hands Time the document's current
 * start and end, Time changes its model and records requests, and ApplyRequests takes them, places
 * the scroller and buttons, and carries out the updates and redraws they name. Scroller notices
 * write back into Time.TimeScroller.Position; while a thumb is dragged, DeferredRedraw and
 * ChangesPending hold repaints for the 75-ms timer and flush them on release. Loaded view settings
 * apply at once, and their stored position again after the document-opened reset.
 */
#include "kelvora-app/views/graph/CVisGraph.h"

#include "core/TimeStamp.h"
#include "ui/gfx/GraphEx.h"
#include "ui/ControlHelpers.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/views/CSignalHeaderGlyphs.h"
#include "kelvora-app/views/graph/CVisGraphSettings.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/Resources.h"
#include "platform/SystemColors.h"
#include "platform/WinMessages.h"
#include "signals/PresentationSettings.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace {

// The hint OnUpdate treats as a freshly opened document: the view is reset and the loaded position
// applied; every other hint goes to Time.OnUpdate.
constexpr LPARAM kHintDocumentOpened = 1;

} // namespace

CVisGraph::CVisGraph(CKelvoraDoc* document) : CKelvoraVisWnd(document, {.useCom = true})
{
    // Paired with the Release in the destructor, one of each per window.
    CSignalHeaderGlyphs::Acquire();
}

CVisGraph::~CVisGraph() { CSignalHeaderGlyphs::Release(); }

int CVisGraph::OnCreate()
{
    // Any failure below returns -1 and stops the window's creation.
    if (CKelvoraVisWnd::OnCreate() != 0)
        return -1;
    if (!CreateRangeButtons())
        return -1;
    if (!TimeScroller.Create(plat::WS_CHILD | plat::WS_VISIBLE, RECT{0, 0, 0, 0}, this,
                             TimeScrollerId, true))
        return -1;
    if (!RowScrollBar.Create(this, RowScrollBarId, RECT{0, 0, 0, 0}, plat::WS_CHILD))
        return -1;
    Layout.PlotWidth = 0;
    FitMarginsToNumbers();
    // A hidden window gets its first WM_SIZE only when shown; it is laid out
    // for painting already.
    MeasureAndLayout();
    // Reset after the layout so the time model starts from the laid-out plot.
    ResetView();
    return 0;
}

void CVisGraph::FitMarginsToNumbers()
{
    // The default margins leave room for a signed nine-digit number in the
    // fonts in use: axis labels in the default font right of their 8-pixel
    // tick, and sample-bar values in the bold font inside each value bar's
    // 8 pixels of frame and box. Saved settings still override them.
    const std::wstring number = L"-123456789";
    // Worked example: a 60-pixel label gives an InfoMargin of at least 68; with 3 bars and a
    // 70-pixel value, ValueMargin becomes at least 4 + 3 x 78 = 238. std::max keeps any larger
    // margin already set, and with no bars ValueMargin is left alone.
    const int label = GetTextExtentIn(*GetDefaultFont(), number).cx;
    Layout.InfoMargin = std::max(Layout.InfoMargin, label + 8);
    const int bars = GetInfoBarCount();
    if (bars > 0) {
        const int value = GetTextExtentIn(*GetBoldFont(), number).cx;
        Layout.ValueMargin = std::max(Layout.ValueMargin, 4 + bars * (value + 8));
    }
}

bool CVisGraph::CreateRangeButtons()
{
    // Back buttons first, each pair with its step glyph until a range mode
    // gives the page buttons theirs.
    const struct {
        CGlyphButton* button;
        int id;
        UINT bitmap;
    } buttons[] = {
        {&RangeBackPageButton, CVisGraphLayout::RangeBackPageButton, 139},
        {&RangeBackButton, CVisGraphLayout::RangeBackButton, 139},
        {&RangeForwardPageButton, CVisGraphLayout::RangeForwardPageButton, 138},
        {&RangeForwardButton, CVisGraphLayout::RangeForwardButton, 138},
    };
    for (const auto& b : buttons) {
        b.button->SetBitmap(b.bitmap, true);
        // The first failed Create stops the loop; later buttons stay uncreated, which the
        // IsCreated checks in PlaceRangeButtons and OnDestroy allow for.
        if (!b.button->Create(this, static_cast<UINT>(b.id), RECT{0, 0, 0, 0}, plat::WS_CHILD | plat::WS_VISIBLE))
            return false;
    }
    return true;
}

std::array<CGlyphButton*, 4> CVisGraph::GetRangeButtons()
{
    // Callers only walk all four, so the order here need not match creation.
    return {&RangeForwardPageButton, &RangeForwardButton, &RangeBackPageButton, &RangeBackButton};
}

void CVisGraph::OnDestroy()
{
    UpdatePropertyToolBox(0);
    // A chain under way that never got its second point goes with the window.
    Chain.End(GetDocument()->GetFlagList());
    // The worker stops first: a job must not outlive what it draws.
    CKelvoraVisWnd::OnDestroy();
    // Each child is destroyed only if it was created.
    for (CGlyphButton* button : GetRangeButtons())
        if (button->IsCreated())
            button->DestroyWindow();
    if (TimeScroller.IsCreated())
        TimeScroller.DestroyWindow();
    if (RowScrollBar.IsCreated())
        RowScrollBar.DestroyWindow();
}

void CVisGraph::OnSize(UINT type, int cx, int cy)
{
    CKelvoraVisWnd::OnSize(type, cx, cy);
    // The base class handles the size first; the layout then reads the new client rectangle.
    MeasureAndLayout();
}

bool CVisGraph::OnNotify(WPARAM id, NMHDR* header, LRESULT* result)
{
    switch (id) {
    case CVisGraphLayout::RangeForwardPageButton:
    case CVisGraphLayout::RangeForwardButton:
    case CVisGraphLayout::RangeBackPageButton:
    case CVisGraphLayout::RangeBackButton:
        SyncDocumentRange();
        // Forward for the two forward ids, page for the two page ids: RangeBackPageButton steps
        // with (false, true).
        Time.StepRange(id == CVisGraphLayout::RangeForwardPageButton || id == CVisGraphLayout::RangeForwardButton,
                       id == CVisGraphLayout::RangeForwardPageButton || id == CVisGraphLayout::RangeBackPageButton);
        ApplyRequests();
        *result = 1;
        return true;
    default:
        break;
    }
    // Only this notice code of the name editor commits the rename; other codes from it fall
    // through to the base window below.
    if (id == FlagNameEditorId && header != nullptr && header->code == 0xF000) {
        OnFlagRenamed(m_inPlaceEditor.GetText());
        *result = 1;
        return true;
    }
    // Anything not from the time scroller, or without a header, is the base window's.
    if (id != TimeScrollerId || header == nullptr)
        return CKelvoraVisWnd::OnNotify(id, header, result);
    switch (header->code) {
    case CScrollTool::kPositionChanged: {
        const auto* notice = reinterpret_cast<const NMSCROLLTOOL*>(header);
        Overshoot = notice->overshoot;
        // The scroll tool clamps as the model does; the picture follows its
        // position. Positions handed to the tool by the window itself come
        // back unchanged.
        if (Time.TimeScroller.Position != TimeScroller.GetPos()) {
            Time.TimeScroller.Position = TimeScroller.GetPos();
            ChangesPending = true;
            // During a deferred redraw only ChangesPending is set; the thumb release or the timer
            // repaints.
            if (!DeferredRedraw)
                InvalidateAll();
        }
        break;
    }
    case CScrollTool::kThumbPressed:
        if (!DeferredRedraw) {
            DeferredRedraw = true;
            // Cleared so that only changes after the press count toward the repaint on release.
            ChangesPending = false;
            SetTimer(DeferredRedrawTimer, DeferredRedrawMs);
        }
        break;
    case CScrollTool::kThumbReleased:
        if (DeferredRedraw) {
            KillTimer(DeferredRedrawTimer);
            DeferredRedraw = false;
            // Overshoot only lasts as long as the drag.
            Overshoot = 0;
            if (ChangesPending) {
                ChangesPending = false;
                InvalidateAll();
            }
        }
        break;
    default:
        return CKelvoraVisWnd::OnNotify(id, header, result);
    }
    *result = 1;
    return true;
}

void CVisGraph::SyncDocumentRange()
{
    // Called before each call into Time so that it works from the document's range as it is now,
    // since the document may have grown.
    CKelvoraDoc* document = GetDocument();
    Time.SetDocumentRange(document->GetStartTime(), document->GetEndTime());
}

bool CVisGraph::IsCompact() const { return GetPresentationSettings().CompactGraphView != 0; }

// LOGFONT heights may be negative (character height); the absolute value gives pixels.
int CVisGraph::GetFontHeight() const { return std::abs(GetDefaultLogFont().lfHeight); }

bool CVisGraph::HasKeyboardFocus() const { return plat::Wnd::GetFocus() == this; }

CVisGraphRows CVisGraph::MakeRows() const
{
    // Built anew on each call rather than cached, so every caller sees the document's current
    // signals.
    return CVisGraphRows(CVisGraphRows::Describe(GetDocument()->GetSignals()), Layout, IsCompact(), GetFontHeight());
}

void CVisGraph::MeasureAndLayout()
{
    // Text metrics on an information context of the display.
    plat::Bitmap probe(1, 1);
    // A 1x1 bitmap gives a device context for the text metrics without painting the window.
    plat::DC dc(probe);
    plat::TEXTMETRICW metrics{};
    dc.SelectObject(*GetDefaultFont());
    dc.GetTextMetrics(&metrics);
    // Kept for ComputeLayout, which also runs alone later (after loading settings, or from
    // ZoomToRange) on these stored heights.
    m_textHeight = metrics.tmHeight;
    dc.SelectObject(*GetBoldFont());
    dc.GetTextMetrics(&metrics);
    m_boldTextHeight = metrics.tmHeight;
    ComputeLayout();
}

void CVisGraph::ComputeLayout()
{
    GraphLayoutMetrics metrics;
    RECT client{};
    GetClientRect(&client);
    metrics.ClientWidth = client.right - client.left;
    metrics.ClientHeight = client.bottom - client.top;
    metrics.TextHeight = m_textHeight;
    metrics.BoldTextHeight = m_boldTextHeight;
    // The arrow of a horizontal scroll bar is as wide as the bar is high.
    metrics.HScrollArrowWidth = plat::GetSystemMetrics(SM_CYHSCROLL);
    metrics.HScrollHeight = plat::GetSystemMetrics(SM_CYHSCROLL);
    metrics.VScrollWidth = plat::GetSystemMetrics(SM_CXVSCROLL);
    metrics.ValueColumn = IsValueColumnShown();
    metrics.ScrollRangeMode = Time.ScrollRangeMode;
    // Read again before each layout because each chain level adds a 32-pixel band above the rows.
    Layout.FlagLevels = GetDocument()->GetFlagList().GetLevelCount();
    Layout.ComputeLayout(metrics, MakeRows().GetTotalHeight());
    PlaceRowScrollBar();
    // After the layout, so the scroller's page follows the new plot width.
    UpdateScrollTool(true);
}

void CVisGraph::UpdateRowScrollBar()
{
    Layout.FlagLevels = GetDocument()->GetFlagList().GetLevelCount();
    const bool changed = Layout.UpdateRowScrollBar(MakeRows().GetTotalHeight());
    PlaceRowScrollBar();
    if (changed) {
        // The plot's width changed with the bar: the scroller's page follows.
        // Whoever asked repaints everything anyway.
        SyncDocumentRange();
        Time.UpdateScrollTool(true);
        // The requests raised here are taken and dropped rather than passed to ApplyRequests,
        // which could call UpdateRowScrollBar again.
        Time.TakeRequests();
        PlaceTimeScroller();
    }
}

void CVisGraph::PlaceRowScrollBar()
{
    if (!RowScrollBar.IsCreated())
        return;
    if (!Layout.RowScrollShown) {
        RowScrollBar.ShowWindow(SW_HIDE);
        return;
    }
    RowScrollBar.MoveWindow(Layout.GetRowScrollBarRect());
    // The bar's range runs to total height - 1 with the row page as its page; the position it
    // returns, possibly clamped, is what is kept.
    Layout.RowScrollPos =
        RowScrollBar.SetScrollInfo(MakeRows().GetTotalHeight() - 1, Layout.GetRowPage(), Layout.RowScrollPos);
    RowScrollBar.ShowWindow(SW_SHOW);
}

LRESULT CVisGraph::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Every vertical scroll message is taken as row scrolling.
    if (message == CScrollBarCtrl::WM_VSCROLL) {
        OnRowScroll(LOWORD(wParam), HIWORD(wParam));
        return 0;
    }
    if (message == WM_SETTINGCHANGE) {
        // Fonts and metrics may have changed: measure and lay out anew.
        const LRESULT result = CKelvoraVisWnd::WindowProc(message, wParam, lParam);
        MeasureAndLayout();
        return result;
    }
    return CKelvoraVisWnd::WindowProc(message, wParam, lParam);
}

void CVisGraph::OnRowScroll(UINT code, int trackPosition)
{
    // Ignored while the row bar is hidden.
    if (!Layout.RowScrollShown)
        return;
    int position = Layout.RowScrollPos;
    switch (code) {
    case CScrollBarCtrl::SB_LINEUP: position -= RowLineStep; break;
    case CScrollBarCtrl::SB_LINEDOWN: position += RowLineStep; break;
    case CScrollBarCtrl::SB_PAGEUP: position -= Layout.GetRowPage(); break;
    case CScrollBarCtrl::SB_PAGEDOWN: position += Layout.GetRowPage(); break;
    case CScrollBarCtrl::SB_THUMBPOSITION:
    case CScrollBarCtrl::SB_THUMBTRACK: position = trackPosition; break;
    // Other codes, such as the end of a scroll, move nothing.
    default: return;
    }
    ScrollRowsTo(position);
    // The bar reports the thumb's release with its final position: what
    // moved during the drag is drawn now.
    if (code == CScrollBarCtrl::SB_THUMBPOSITION && DeferredRedraw) {
        KillTimer(DeferredRedrawTimer);
        DeferredRedraw = false;
        if (ChangesPending) {
            ChangesPending = false;
            InvalidateAll();
        }
    }
    if (code == CScrollBarCtrl::SB_THUMBTRACK && !DeferredRedraw) {
        // Further thumb moves are drawn at the 75-ms tick.
        DeferredRedraw = true;
        ChangesPending = false;
        SetTimer(DeferredRedrawTimer, DeferredRedrawMs);
    }
}

void CVisGraph::ScrollRowsTo(int position)
{
    const int previous = Layout.RowScrollPos;
    Layout.RowScrollPos =
        RowScrollBar.SetScrollInfo(MakeRows().GetTotalHeight() - 1, Layout.GetRowPage(), position);
    // A request clamped to the current position changes nothing and repaints nothing.
    if (Layout.RowScrollPos == previous)
        return;
    ChangesPending = true;
    // Outside a drag the change is drawn at once and cleared; during one it waits in
    // ChangesPending for the timer.
    if (!DeferredRedraw) {
        ChangesPending = false;
        InvalidateAll();
    }
}

void CVisGraph::PlaceRangeButtons()
{
    // The page buttons' bitmaps are reloaded only when the mode differs from the one they last
    // showed.
    if (Time.AreRangeButtonsShown() && Time.ScrollRangeMode != m_rangeButtonMode) {
        int backPage = 0;
        int forwardPage = 0;
        Time.GetRangeButtonBitmaps(&backPage, &forwardPage);
        RangeBackPageButton.SetBitmap(static_cast<UINT>(backPage), true);
        RangeForwardPageButton.SetBitmap(static_cast<UINT>(forwardPage), true);
        m_rangeButtonMode = Time.ScrollRangeMode;
    }
    // All four buttons are disabled while the document is empty, and moved even when hidden.
    const bool enabled = !Time.IsDocumentEmpty();
    const int shown = Time.AreRangeButtonsShown() ? SW_SHOW : SW_HIDE;
    for (CGlyphButton* button : GetRangeButtons()) {
        if (!button->IsCreated())
            continue;
        button->MoveWindow(Layout.GetRangeButtonRect(static_cast<int>(button->GetDlgCtrlID())));
        button->EnableWindow(enabled);
        button->ShowWindow(shown);
    }
}

void CVisGraph::PlaceTimeScroller()
{
    PlaceRangeButtons();
    if (!TimeScroller.IsCreated())
        return;
    // The tool reports its changes back into the model: take the model's
    // values before handing them over.
    const GraphTimeScroller model = Time.TimeScroller;
    TimeScroller.SetRange(model.Minimum, model.Maximum, model.Line, model.Page, false);
    if (TimeScroller.GetPos() != model.Position)
        TimeScroller.SetPos(model.Position, false);
    TimeScroller.EnableWindow(model.Enabled);
    TimeScroller.MoveWindow(Layout.GetTimeScrollerRect(Time.AreRangeButtonsShown()));
}

void CVisGraph::UpdateScrollTool(bool repaint)
{
    SyncDocumentRange();
    Time.UpdateScrollTool(repaint);
    ApplyRequests();
}

void CVisGraph::ResetView()
{
    SyncDocumentRange();
    Time.ResetView();
    ApplyRequests();
}

void CVisGraph::SetVisibleStart(std::int64_t time, bool exact)
{
    SyncDocumentRange();
    Time.SetVisibleStart(time, exact);
    ApplyRequests();
    InvalidateAll();
}

void CVisGraph::SetTimePosition(std::int64_t time) { SetVisibleStart(time, false); }

void CVisGraph::ScrollToBegin()
{
    SyncDocumentRange();
    Time.ScrollToBegin();
    ApplyRequests();
    InvalidateAll();
}

void CVisGraph::ScrollToEnd()
{
    SyncDocumentRange();
    Time.ScrollToEnd();
    ApplyRequests();
    InvalidateAll();
}

bool CVisGraph::ScrollToTime(std::int64_t time)
{
    SyncDocumentRange();
    const bool moved = Time.ScrollToTime(time);
    ApplyRequests();
    return moved;
}

void CVisGraph::ZoomToRange(std::int64_t from, std::int64_t to)
{
    // An empty or reversed range is ignored.
    if (from >= to)
        return;
    SyncDocumentRange();
    // The overview strip is thinner in Whole Document mode, which may show
    // or hide the row scroll bar and so change the plot's width: lay out
    // before the scale is taken from that width.
    if (Time.SetWholeDocumentRange())
        ComputeLayout();
    Time.ZoomToRange(from, to, GetMaxZoomScale());
    ApplyRequests();
}

void CVisGraph::OnDocumentGrown(bool follow, std::int64_t from)
{
    SyncDocumentRange();
    Time.OnDocumentGrown(follow, from, GetPresentationSettings().LastSampleBar != 0);
    ApplyRequests();
}

void CVisGraph::ApplyRequests()
{
    // Requests are taken once; the scroller and buttons are placed on every call whatever was
    // asked.
    const unsigned requests = Time.TakeRequests();
    PlaceTimeScroller();
    if ((requests & RequestUpdatePropertyToolBox) != 0)
        UpdatePropertyToolBox(1);
    if ((requests & RequestSelectNoSignal) != 0)
        GetDocument()->SelectSignals(-4, 0);
    if ((requests & RequestUpdateRowScrollBar) != 0)
        UpdateRowScrollBar();
    // A full invalidation covers the overview strip, signal area and sample bar, so their partial
    // redraws are skipped; the window invalidation below is checked separately.
    if ((requests & RequestInvalidateAll) != 0) {
        InvalidateAll();
    } else {
        if ((requests & RequestOverviewStrip) != 0) {
            // When no incremental context is given, the strip is not drawn here.
            if (std::unique_ptr<plat::DC> dc = BeginIncrementalDraw()) {
                const RECT strip = GetOverviewStripRect();
                DrawOverviewStrip(dc.get(), strip);
                EndIncrementalDraw(std::move(dc), &strip);
            }
        }
        if ((requests & RequestRedrawSignalArea) != 0)
            RedrawSignalArea(false, true);
        if ((requests & RequestRedrawSampleBar) != 0)
            RedrawSampleBar();
    }
    if ((requests & RequestInvalidateWindow) != 0)
        Invalidate(false);
}

void CVisGraph::OnUpdate(CView*, LPARAM hint, void*)
{
    SyncDocumentRange();
    if (hint == kHintDocumentOpened) {
        ResetView();
        // std::exchange clears the stored position, so it is applied once, after the first open
        // that follows a load.
        if (const std::optional<std::int64_t> position = std::exchange(m_loadedScrollPos, std::nullopt))
            SetVisibleStart(*position, true);
        return;
    }
    // Time gets the hint with the largest zoom scale and whether the window is visible.
    Time.OnUpdate(static_cast<int>(hint), GetMaxZoomScale(), IsWindowVisible());
    ApplyRequests();
}

void CVisGraph::SaveSettings(CXmlArchive& archive) { CVisGraphSettings::Capture(Layout, Time).Save(archive); }

void CVisGraph::LoadSettings(CXmlArchive& archive)
{
    // The current values are captured first and the archive loaded over them; on failure Layout
    // and Time stay untouched.
    CVisGraphSettings settings = CVisGraphSettings::Capture(Layout, Time);
    if (!settings.Load(archive))
        return;
    // Kept aside because the document-opened reset that follows would move the view again;
    // OnUpdate applies it after that reset.
    m_loadedScrollPos = settings.ScrollPos;
    SyncDocumentRange();
    settings.ApplyTo(Layout, Time);
    // Layout first, so the requests applied next see the restored geometry.
    ComputeLayout();
    ApplyRequests();
    InvalidateAll();
}

std::wstring CVisGraph::GetViewName() { return plat::LoadString(212); }

// Hit-tests rows built from the current signals and layout.
int CVisGraph::HitTestRow(POINT point) { return MakeRows().HitTestRow(point); }
