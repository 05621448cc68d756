// The table's vertical position is a time and its steps are rows: the scroll
// range, the scroll tool and its step buttons, the marked row and the keys
// that move it, the wheel and the horizontal bar over the signal columns.

#include "kelvora-app/views/table/CVisTable.h"

#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/views/FlagContextMenu.h"
#include "kelvora-app/views/IViewHost.h"
#include "platform/CursorPos.h"
#include "platform/KeyState.h"
#include "platform/Menu.h"
#include "platform/MenuResource.h"
#include "platform/SystemColors.h"
#include "platform/WinMessages.h"
#include "signals/CSignal.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Scrolls the table by time and row. The vertical scroll tool covers a range that starts at
// RangeStart and spans a length set by RangeMode; the step buttons move that range, and CTable is
// used to turn row steps into times. A marked row is kept by its time and, where known, its screen
// row. EnsureMarkedRowVisible scrolls it into view and moves the range when the tool clamps the
// position. The cached screen table m_cache, built at the tool's position, supplies line and page
// steps. Thumb drags are repainted by a timer, and the horizontal bar scrolls the signal columns.
constexpr UINT kMainMenuId = 128;
constexpr int kViewPopup = 1;
constexpr int kScrollRangePopup = 5;

// Glyphs of the big-step buttons by range mode: back, forward.
void GetPageGlyphs(ScrollRange mode, UINT* back, UINT* forward)
{
    switch (mode) {
    case ScrollRange::OneDay:
        *back = 132;
        *forward = 137;
        break;
    case ScrollRange::OneHour:
        *back = 133;
        *forward = 203;
        break;
    default:
        *back = 204;
        *forward = 205;
        break;
    }
}

} // namespace

void CVisTable::Reset()
{
    // The position is set to 0 after the range is set so that the tool clamps it to the new range
    // start.
    RangeStart = GetDocument()->GetStartTime();
    RangeMode = ScrollRange::WholeDocument;
    UpdateScrollTool();
    // The tool clamps it to the range start.
    ScrollTool.SetPos(0, true);
}

std::int64_t CVisTable::GetRangeSpan() const
{
    const CKelvoraDoc* document = GetDocument();
    return GetScrollRangeSpan(RangeMode, document->GetStartTime(), document->GetEndTime());
}

void CVisTable::SetRangeMode(ScrollRange mode)
{
    // A limited range starts at the current position; the whole-document range starts at the
    // document start.
    RangeStart = mode == ScrollRange::WholeDocument ? GetDocument()->GetStartTime() : ScrollTool.GetPos();
    RangeMode = mode;
    UpdateScrollTool();
    InvalidateAll();
}

bool CVisTable::SetRangeStart(std::int64_t time)
{
    const CKelvoraDoc* document = GetDocument();
    const std::int64_t span = GetRangeSpan();
    std::int64_t t = time;
    // The range is shifted so that it ends no later than the document end, and then not earlier
    // than the start. When the span is longer than the document, the start wins.
    if (document->GetEndTime() < t + span)
        t = document->GetEndTime() - span;
    if (t < document->GetStartTime())
        t = document->GetStartTime();
    if (t == RangeStart)
        return false;
    const std::int64_t position = ScrollTool.GetPos();
    const std::int64_t before = RangeStart;
    RangeStart = t;
    UpdateScrollTool();
    // The position keeps its offset within the range: with a range start of 100 and a position of
    // 150, moving the range to 300 asks for 350, which the tool then clamps.
    ScrollTool.SetPos(position + t - before, true);
    return true;
}

void CVisTable::UpdateScrollTool()
{
    CKelvoraDoc* document = GetDocument();
    const int rows = Layout.VisibleRows;
    const CTable table(document, RangeStart + GetRangeSpan(), rows, true);
    // A table of VisibleRows rows ending at the range end gives, at row 1 - rows, the start of the
    // last full screen, so the tool cannot scroll past the final screenful.
    const std::int64_t lastPageStart = table.GetRowTime(1 - rows);
    const bool enabled = !document->IsEmpty();
    ScrollTool.EnableWindow(enabled);
    // The tool disables itself when the range holds no second page start.
    ScrollTool.SetRange(RangeStart, lastPageStart, 1, 1, true);

    // The button glyphs are reloaded only when the mode differs from the one they were last set
    // for.
    if (m_buttonMode != RangeMode) {
        UINT back = 0;
        UINT forward = 0;
        GetPageGlyphs(RangeMode, &back, &forward);
        RangeBackPageButton.SetBitmap(back, true);
        RangeForwardPageButton.SetBitmap(forward, true);
        RangeBackPageButton.Invalidate();
        RangeForwardPageButton.Invalidate();
        m_buttonMode = RangeMode;
    }
    // The step buttons are shown only for a limited range, because the whole-document range has
    // nothing to step.
    const bool buttons = RangeMode != ScrollRange::WholeDocument;
    for (CGlyphButton* button : {&RangeBackPageButton, &RangeBackButton, &RangeForwardButton, &RangeForwardPageButton}) {
        button->EnableWindow(enabled);
        button->ShowWindow(buttons ? SW_SHOW : SW_HIDE);
    }
    PlaceScrollTool();
}

void CVisTable::PlaceScrollTool()
{
    RECT client{};
    GetClientRect(&client);
    // In a limited range, room for two button heights is left at the top and at the bottom for the
    // step buttons.
    const int inset = RangeMode == ScrollRange::WholeDocument ? 0 : 2 * TableLayout::kStepButtonHeight;
    ScrollTool.MoveWindow(Layout.GetStripLeft(), inset, Layout.GetScrollToolWidth(),
                          std::max(0, int(client.bottom) - 2 * inset), true);
    ScrollTool.SetButtonSize(Layout.BottomBarHeight);
}

std::wstring CVisTable::GetRangeLabel() const
{
    // Every paint shows the label; the menu is loaded once per mode.
    if (m_rangeLabelMode == RangeMode && m_rangeLabelLoaded)
        return m_rangeLabel;
    const std::unique_ptr<plat::Menu> menu = plat::LoadMenu(kMainMenuId);
    const plat::Menu* view = menu != nullptr ? menu->GetSubMenu(kViewPopup) : nullptr;
    const plat::Menu* range = view != nullptr ? view->GetSubMenu(kScrollRangePopup) : nullptr;
    // A missing menu returns an empty label and caches nothing, so the next paint tries again.
    if (range == nullptr)
        return {};
    // The menu item at the position equal to RangeMode gives the text, so the enum order must
    // follow the popup's item order. The '&' accelerator markers are removed.
    std::wstring text = range->GetMenuString(static_cast<int>(RangeMode));
    text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
    m_rangeLabel = text;
    m_rangeLabelMode = RangeMode;
    m_rangeLabelLoaded = true;
    return text;
}

void CVisTable::ShowRangeMenu()
{
    const std::unique_ptr<plat::Menu> menu = plat::LoadMenu(kMainMenuId);
    plat::Menu* view = menu != nullptr ? menu->GetSubMenu(kViewPopup) : nullptr;
    plat::Menu* range = view != nullptr ? view->GetSubMenu(kScrollRangePopup) : nullptr;
    if (range == nullptr)
        return;
    // Positions 0 to 4 form the radio group, and the current mode is checked.
    range->CheckMenuRadioItem(0, 4, static_cast<UINT>(RangeMode), plat::MF_BYPOSITION);
    RECT client{};
    GetClientRect(&client);
    ShowContextMenu(*range, POINT{Layout.GetStripLeft(), client.bottom});
}

// Builds a key of everything that can change which row is last: the end time; each shown signal's
// index, identity, sample count and end time; and each flag's time, kind and visibility.
std::vector<std::int64_t> CVisTable::GetLastRowKey() const
{
    CKelvoraDoc* document = GetDocument();
    std::vector<std::int64_t> key{document->GetEndTime()};
    const std::vector<CSignal*>& signals = document->GetSignals();
    for (std::size_t i = 0; i < signals.size(); ++i)
        if (signals[i]->IsShown())
            key.insert(key.end(), {std::int64_t(i), std::int64_t(reinterpret_cast<std::intptr_t>(signals[i])),
                                   signals[i]->GetSampleCount(), signals[i]->GetEndTime()});
    // Flags of every kind: a flag that is not one now may become one.
    for (const CFlag* flag : document->GetFlagList())
        key.insert(key.end(), {flag->GetTime(), std::int64_t(flag->GetKind()), flag->IsVisible() ? 1 : 0});
    return key;
}

std::int64_t CVisTable::GetLastRowTime() const
{
    std::vector<std::int64_t> key = GetLastRowKey();
    // The last row time is recomputed only when the key differs, since building the table on every
    // call would cost a table read.
    if (key != m_lastRowKey) {
        CKelvoraDoc* document = GetDocument();
        m_lastRowTime = CTable(document, document->GetEndTime(), 1, true).GetRowTime(0);
        m_lastRowKey = std::move(key);
    }
    return m_lastRowTime;
}

void CVisTable::SetTimePosition(std::int64_t time)
{
    // The time is moved to the row a one-row table built there starts with. MarkedVisibleRow -1
    // means its screen row is not known yet, which forces a full repaint.
    MarkedRowTime = CTable(GetDocument(), time, 1, true).GetRowTime(0);
    HasMarkedRow = true;
    MarkedVisibleRow = -1;
    ScrollTool.SetPos(MarkedRowTime, true);
    // When the tool clamps the position, the range is moved to begin at the row and the position
    // is set again.
    if (ScrollTool.GetPos() != MarkedRowTime) {
        SetRangeStart(MarkedRowTime);
        ScrollTool.SetPos(MarkedRowTime, true);
    }
    InvalidateAll();
}

void CVisTable::ScrollToBegin()
{
    MarkedRowTime = GetDocument()->GetStartTime();
    HasMarkedRow = true;
    MarkedVisibleRow = -1;
    EnsureMarkedRowVisible();
}

void CVisTable::ScrollToEnd()
{
    MarkedRowTime = GetLastRowTime();
    HasMarkedRow = true;
    MarkedVisibleRow = -1;
    EnsureMarkedRowVisible();
}

void CVisTable::OnDocumentGrown(bool follow, std::int64_t)
{
    // Before any row has been drawn, the range is put back at the document start.
    if (RowsDrawn == 0)
        SetRangeStart(GetDocument()->GetStartTime());
    UpdateScrollTool();
    if (follow)
        ScrollToEnd();
}

void CVisTable::Scroll(CScrollTool& tool, int part)
{
    int delta = 0;
    switch (part) {
    case CScrollTool::LineBackPart: delta = -1; break;
    case CScrollTool::LineForwardPart: delta = 1; break;
    // A page step is one row short of the screen, so one row stays in view; the step is at least
    // one row.
    case CScrollTool::PageBackPart: delta = -std::max(1, Layout.VisibleRows - 1); break;
    case CScrollTool::PageForwardPart: delta = std::max(1, Layout.VisibleRows - 1); break;
    default: return;
    }
    // Steps count rows from the cached screen table; without it, the part is ignored.
    if (m_cache != nullptr)
        tool.SetPos(m_cache->GetRowTime(delta), true);
}

void CVisTable::EnsureCachedTable()
{
    if (m_cache == nullptr)
        m_cache = std::make_unique<CTable>(GetDocument(), ScrollTool.GetPos(), Layout.VisibleRows, true);
}

void CVisTable::EnsureMarkedRowVisible()
{
    if (!HasMarkedRow)
        return;
    if (m_cache == nullptr)
        UpdateWindow();
    // A window that did not paint (hidden) still needs the current screen's rows.
    EnsureCachedTable();
    const int rows = Layout.VisibleRows;
    // The marked row is compared with the first drawn row and with the last row of the cached
    // screen.
    const std::int64_t lastVisible = m_cache->GetRowTime(rows - 1);
    if (FirstDrawnRowTime < MarkedRowTime && lastVisible < MarkedRowTime) {
        // For a row below the screen, a table of VisibleRows rows ending at it gives a start that
        // puts the marked row at the bottom.
        const CTable below(GetDocument(), MarkedRowTime, rows, true);
        const std::int64_t start = below.GetRowTime(1 - rows);
        ScrollTool.SetPos(start, true);
        if (ScrollTool.GetPos() != start) {
            // When the tool clamps that start, the range is moved to end just after the marked
            // row, that is, at the row after it less the span.
            SetRangeStart(below.GetRowTime(1) - GetRangeSpan());
            ScrollTool.SetPos(start, true);
        }
        InvalidateAll();
    } else if (MarkedRowTime < FirstDrawnRowTime) {
        ScrollTool.SetPos(MarkedRowTime, true);
        if (ScrollTool.GetPos() != MarkedRowTime)
            SetRangeStart(MarkedRowTime);
        InvalidateAll();
    } else if (MarkedVisibleRow == -1) {
        InvalidateAll();
    } else {
        Invalidate(false);
    }
    UpdateWindow();
}

void CVisTable::OnRangeButton(UINT id)
{
    const std::int64_t step = GetScrollRangeStep(RangeMode);
    const std::int64_t page = GetScrollRangePage(RangeMode);
    switch (id) {
    // Page and step sizes depend on the range mode; SetRangeStart clamps every move to the
    // document.
    case RangeForwardPageButtonId: SetRangeStart(RangeStart + page); break;
    case RangeForwardButtonId: SetRangeStart(RangeStart + step); break;
    case RangeBackPageButtonId: SetRangeStart(RangeStart - page); break;
    case RangeBackButtonId: SetRangeStart(RangeStart - step); break;
    default: break;
    }
}

bool CVisTable::OnNotify(WPARAM id, NMHDR* header, LRESULT* result)
{
    // The four button ids are handled as one run of ids, from forward page to back.
    if (id >= RangeForwardPageButtonId && id <= RangeBackButtonId) {
        OnRangeButton(static_cast<UINT>(id));
        *result = 1;
        return true;
    }
    // That notification code from the in-place editor commits the typed name to the flag the
    // context menu opened on.
    if (id == FlagNameEditorId && header != nullptr && header->code == 0xF000) {
        RenameFlagInPlace(*this, *GetDocument(), GetContextFlag(), m_inPlaceEditor.GetText());
        *result = 1;
        return true;
    }
    if (id != ScrollToolId || header == nullptr)
        return CKelvoraVisWnd::OnNotify(id, header, result);
    switch (header->code) {
    case CScrollTool::kPositionChanged: {
        const auto* notice = reinterpret_cast<const NMSCROLLTOOL*>(header);
        // Overshoot is kept for the drag timer. While the thumb is dragged, repaints wait for the
        // timer instead of following every move.
        Overshoot = notice->overshoot;
        if (notice->delta != 0) {
            PositionMoved = true;
            if (!ThumbTracking)
                InvalidateAll();
        }
        break;
    }
    case CScrollTool::kThumbPressed:
        if (!ThumbTracking) {
            ThumbTracking = true;
            PositionMoved = false;
            Overshoot = 0;
            // Pressing the thumb starts the timer that repaints and moves the range during the
            // drag; release stops it and repaints once.
            SetTimer(ThumbDragTimer, ThumbDragMs);
        }
        break;
    case CScrollTool::kThumbReleased:
        if (ThumbTracking) {
            KillTimer(ThumbDragTimer);
            ThumbTracking = false;
            InvalidateAll();
        }
        break;
    default:
        return CKelvoraVisWnd::OnNotify(id, header, result);
    }
    *result = 1;
    return true;
}

void CVisTable::ScrollRangeBy(int rows)
{
    // One row more than the step: a table of n rows reaches only n - 1 rows
    // away from its start.
    const CTable table(GetDocument(), RangeStart, std::abs(rows) + 1, true);
    // A negative count steps back and a positive count steps forward.
    SetRangeStart(table.GetRowTime(rows));
}

void CVisTable::OnTimer(UINT id)
{
    if (id == ThumbDragTimer) {
        if (PositionMoved) {
            InvalidateAll();
            PositionMoved = false;
        }
        // Overshoot moves the range by whole rows, and the division truncates toward zero, so less
        // than OvershootPixelsPerRow pixels moves nothing.
        if (Overshoot != 0)
            ScrollRangeBy(Overshoot / OvershootPixelsPerRow);
        return;
    }
    if (id == kDragScrollTimer) {
        POINT point = plat::GetCursorPos();
        ScreenToClient(&point);
        // While dragging, a cursor outside the signal area scrolls horizontally by the number of
        // pixels it is outside, on each timer tick.
        if (point.x < Layout.GetSignalAreaLeft())
            SetHorizontalPosition(HorizontalPosition - (Layout.GetSignalAreaLeft() - point.x));
        else if (point.x > Layout.GetSignalAreaRight())
            SetHorizontalPosition(HorizontalPosition + (point.x - Layout.GetSignalAreaRight()));
        return;
    }
    CKelvoraVisWnd::OnTimer(id);
}

void CVisTable::SetHorizontalPosition(int position)
{
    const int before = HorizontalPosition;
    HorizontalPosition = position;
    // The bar clamps the position to its range.
    UpdateHorizontalScrollRange();
    if (HorizontalPosition != before)
        InvalidateAll();
}

void CVisTable::OnHorizontalScroll(UINT code, int position)
{
    constexpr UINT kLeftEnd = 6;
    constexpr UINT kRightEnd = 7;
    switch (code) {
    // Line steps use HorizontalLineStep, and page steps move one signal area width.
    case CScrollBarCtrl::SB_LINEUP: SetHorizontalPosition(HorizontalPosition - HorizontalLineStep); break;
    case CScrollBarCtrl::SB_LINEDOWN: SetHorizontalPosition(HorizontalPosition + HorizontalLineStep); break;
    case CScrollBarCtrl::SB_PAGEUP: SetHorizontalPosition(HorizontalPosition - Layout.SignalAreaWidth); break;
    case CScrollBarCtrl::SB_PAGEDOWN: SetHorizontalPosition(HorizontalPosition + Layout.SignalAreaWidth); break;
    case CScrollBarCtrl::SB_THUMBPOSITION:
    case CScrollBarCtrl::SB_THUMBTRACK: SetHorizontalPosition(position); break;
    case kLeftEnd: SetHorizontalPosition(0); break;
    case kRightEnd: SetHorizontalPosition(ColumnScrollBar.GetMaxPosition()); break;
    default: break;
    }
}

bool CVisTable::OnMouseWheel(UINT, short delta, POINT)
{
    const int lines = plat::GetWheelScrollLines();
    // Only the sign of delta counts: each call moves the system's lines-per-notch rows, whatever
    // the size of delta; a negative delta moves forward.
    for (int i = 0; i < lines; ++i) {
        // Every step reads the rows around the position the last one left.
        EnsureCachedTable();
        if (delta < 0)
            ScrollTool.LineForward();
        else
            ScrollTool.LineBack();
    }
    return true;
}

void CVisTable::MarkRow(int visibleRow, std::int64_t time)
{
    HasMarkedRow = true;
    MarkedRowTime = time;
    MarkedVisibleRow = visibleRow;
}

void CVisTable::MoveMarkedRow(int delta, bool page)
{
    if (!HasMarkedRow) {
        // The first move with no marked row only marks the top drawn row and does not move.
        MarkRow(0, FirstDrawnRowTime);
        Invalidate(false);
        return;
    }
    const int rows = Layout.VisibleRows;
    if (page) {
        const CTable table(GetDocument(), MarkedRowTime, rows, true);
        // A page moves the marked row VisibleRows - 1 rows and puts it on the top or bottom screen
        // row. With no rows drawn, the top case gives -1, which forces a full repaint.
        MarkedRowTime = table.GetRowTime(delta < 0 ? 1 - rows : rows - 1);
        MarkedVisibleRow = delta < 0 ? std::min(0, RowsDrawn - 1) : std::min(rows - 1, RowsDrawn - 1);
    } else {
        // A two-row table reaches exactly one row in either direction from the marked time.
        const CTable table(GetDocument(), MarkedRowTime, 2, true);
        MarkedRowTime = table.GetRowTime(delta);
        // The screen row follows the step but stays within the rows drawn.
        MarkedVisibleRow = std::clamp(MarkedVisibleRow + delta, 0, std::max(0, RowsDrawn - 1));
    }
    EnsureMarkedRowVisible();
}

void CVisTable::OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags)
{
    if (virtualKey == VK_ESCAPE) {
        // Escape first cancels a drag, a press or the set-flags mode. Otherwise it clears the
        // signal selection when that call reports a change, and only then removes the marked row.
        if (IsDragging() || IsPressed() || SetFlagsMode) {
            SetFlagsMode = false;
            CancelDrag();
        } else if (GetDocument()->SelectSignals(-4, 0)) {
            NotifySelectionChanged(nullptr);
        } else {
            HasMarkedRow = false;
        }
        InvalidateAll();
        return;
    }
    if (IsDragging())
        return;
    const UINT modifiers = plat::GetKeyModifiers();
    // Tool box hot keys take the key before the table handles it, and a row drag blocks the
    // table's keys.
    if (IViewHost* host = GetViewHost())
        if (host->HandleToolBoxHotKey((modifiers & MK_SHIFT) != 0, (modifiers & MK_CONTROL) != 0, virtualKey))
            return;
    if (RowDrag)
        return;
    switch (virtualKey) {
    case VK_UP: MoveMarkedRow(-1, false); break;
    case VK_DOWN: MoveMarkedRow(1, false); break;
    case VK_PRIOR: MoveMarkedRow(-1, true); break;
    case VK_NEXT: MoveMarkedRow(1, true); break;
    // Left and right are passed on as up and down to the signal key handling.
    case VK_LEFT: OnSignalKeyDown(VK_UP); break;
    case VK_RIGHT: OnSignalKeyDown(VK_DOWN); break;
    default: OnSignalKeyDown(virtualKey); break;
    }
    CKelvoraVisWnd::OnKeyDown(virtualKey, repeatCount, flags);
}
