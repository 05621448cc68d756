// Painting of the table: the columns, the rows of the current screen with
// flag rows filled in their colour, the header cells, the overview strip of
// the document and, on top, the marked row.

#include "kelvora-app/views/table/CVisTable.h"

#include "core/TextHelpers.h"
#include "core/TimeStamp.h"
#include "ui/DCTextExtent.h"
#include "ui/gfx/GraphEx.h"
#include "ui/gfx/GraphExColors.h"
#include "ui/gfx/PixelFilters.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "kelvora-app/flags/FlagTexts.h"
#include "kelvora-app/views/IViewHost.h"
#include "kelvora-app/views/SignalHeaderCell.h"
#include "platform/Brush.h"
#include "platform/CursorPos.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/Pen.h"
#include "platform/Resources.h"
#include "platform/SystemColors.h"
#include "signals/CSignal.h"
#include "signals/PresentationSettings.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr UINT kTimeHeaderId = 214;
constexpr UINT kFlagsHeaderId = 215;
// Cells further out are not drawn: text far outside the window costs time.
constexpr int kFarLeft = -9999;
constexpr int kFarRight = 10000;

// Shorthand for the platform's system colour lookup used all through the painting.
COLORREF SysColor(int index) { return plat::GetSysColor(index); }

// y of a time on the overview strip, in double and clamped, so that no span
// over no time overflows.
int StripOffset(std::int64_t time, std::int64_t documentSpan, int scale)
{
    // Worked example: time 30, span 120 and scale 400 give 0.25 * 400 = 100. The clamp to ±1e6
    // comes before the int cast, so a time far outside the span cannot overflow the conversion.
    const double y = double(time) / double(documentSpan) * scale;
    return static_cast<int>(std::clamp(y, -1e6, 1e6));
}

} // namespace

// Paints the whole window. It fills the background, draws the time and flag columns with their
// headers, lays out ColumnX, and draws the cached rows from the scroll position down. It then adds
// the grid, the signal header and the overview strip. It also resets state that the mouse code and
// DrawOverlay read afterwards: the tooltip maps, MarkedVisibleRow, RowsDrawn and
// FirstDrawnRowTime.
void CVisTable::DrawBackground(plat::DC& dc, const RECT& client)
{
    CKelvoraDoc* document = GetDocument();
    const std::vector<CSignal*>& signals = document->GetSignals();
    UpdateHorizontalScrollRange();
    // DrawCell and DrawSignalHeaderCell refill both tooltip maps during this paint. Clearing them
    // first stops rectangles from an earlier scroll position from matching the pointer.
    BodyTooltips.clear();
    HeaderTooltips.clear();
    const COLORREF grid = BlendColor(SysColor(COLOR_BTNSHADOW), SysColor(COLOR_BTNFACE), 2);
    const COLORREF columnColour = BlendColor(SysColor(COLOR_WINDOW), SysColor(COLOR_BTNFACE), 1);
    const int height = client.bottom;
    const int stripLeft = Layout.GetStripLeft();
    dc.FillSolidRect(client, SysColor(COLOR_WINDOW));
    dc.SelectObject(*GetDefaultFont());

    dc.FillSolidRect(RECT{0, 0, Layout.TimeColumnWidth + 1, height}, columnColour);
    SignalHeaderCell timeCell;
    timeCell.NonSignal = true;
    timeCell.Primary = plat::LoadString(kTimeHeaderId);
    timeCell.WindowFocused = HasKeyboardFocus();
    DrawSignalHeaderCell(dc, RECT{5, 5, Layout.TimeColumnWidth, Layout.HeaderHeight + 5}, timeCell);

    const int flagLeft = Layout.GetFlagColumnLeft();
    dc.FillSolidRect(RECT{flagLeft, 0, stripLeft, height}, columnColour);
    DrawDropDownLabel(dc, RECT{flagLeft, height - Layout.BottomBarHeight, stripLeft, height}, GetRangeLabel());
    // The copy keeps NonSignal and WindowFocused from the time cell; only the caption changes.
    SignalHeaderCell flagCell = timeCell;
    flagCell.Primary = plat::LoadString(kFlagsHeaderId);
    DrawSignalHeaderCell(dc, RECT{flagLeft + 1, 5, stripLeft - 5, Layout.HeaderHeight + 5}, flagCell);

    // ColumnX has one start x per signal plus the end of the last column. A hidden signal adds no
    // width, so its start equals the next column's start. Example: area left 100,
    // HorizontalPosition 0, two shown widths 50 and 70 give {100, 155, 230}. Column i's text then
    // runs to ColumnX[i+1] - 5.
    ColumnX.assign(signals.size() + 1, 0);
    int x = Layout.GetSignalAreaLeft() - HorizontalPosition;
    for (std::size_t i = 0; i < signals.size(); ++i) {
        ColumnX[i] = x;
        if (signals[i]->IsShown())
            x += signals[i]->GetColumnWidth() + 5;
    }
    ColumnX[signals.size()] = x;

    // The row loop reads m_cache right after this call, so this must come first.
    EnsureCachedTable();
    dc.SetBkMode(TRANSPARENT);
    dc.SelectObject(plat::Pen(PS_SOLID, 1, grid));
    dc.SetTextColor(SysColor(COLOR_WINDOWTEXT));
    // Reset here so that a marked row that has scrolled off screen gets no frame from DrawOverlay.
    MarkedVisibleRow = -1;
    RowsDrawn = 0;
    FirstDrawnRowTime = 0;
    const int lastColumnEnd = ColumnX.back();
    // Starts at the first cached row at or after the scroll position. It stops after VisibleRows
    // rows or at the end of the cache.
    for (auto it = m_cache->LowerBound(ScrollTool.GetPos());
         it != m_cache->GetRows().end() && RowsDrawn < Layout.VisibleRows; ++it) {
        const auto& [time, row] = *it;
        const int r = RowsDrawn;
        const int top = Layout.GetRowTop(r);
        // The time is drawn just before a row's first cell, so a row with no cells shows no time.
        bool timePending = true;
        const std::wstring timeText = document->FormatTime(TimeStamp().FromNanoseconds(time), 1);
        for (const CTable::Cell& cell : row.Cells) {
            // A flag cell fills the whole row left of the strip in the flag's colour. That fill
            // covers the time already drawn, so the time is set pending again and redrawn on top
            // in a contrasting text colour.
            if (cell.Column == m_cache->GetFlagColumn()) {
                // Keeps only the low 24 bits of the colour, the red, green and blue bytes.
                const COLORREF fill = row.Colour & 0xFFFFFF;
                dc.FillSolidRect(RECT{0, top, stripLeft, top + Layout.RowHeight}, fill);
                dc.SetTextColor(ContrastColor(fill));
                timePending = true;
            }
            if (timePending)
                DrawCell(dc, r, -1, timeText);
            timePending = false;
            DrawCell(dc, r, cell.Column, cell.Text);
        }
        if (HasMarkedRow && time == MarkedRowTime)
            MarkedVisibleRow = r;
        if (r == 0)
            FirstDrawnRowTime = time;
        ++RowsDrawn;
        // Restores the normal text colour, which a flag row changed for its contrast text.
        dc.SetTextColor(SysColor(COLOR_WINDOWTEXT));
        // The line under each row is drawn in three pieces: time column, signal area up to the
        // last column end, and flag column. This leaves the separator bars between them clear.
        const int y = Layout.GetRowTop(r + 1);
        dc.MoveTo(0, y);
        dc.LineTo(Layout.TimeColumnWidth + 4, y);
        dc.MoveTo(Layout.GetSignalAreaLeft(), y);
        dc.LineTo(std::min(Layout.GetSignalAreaRight(), lastColumnEnd), y);
        dc.MoveTo(Layout.GetSignalAreaRight() + 4, y);
        dc.LineTo(stripLeft, y);
    }
    // Each vertical line sits one pixel left of column j-1's text end, in the 5 px gap. Lines
    // outside the signal area are skipped so they never cross the time or flag columns.
    for (std::size_t j = 1; j < ColumnX.size(); ++j) {
        const int line = ColumnX[j] - 6;
        if (line < Layout.GetSignalAreaLeft() || line >= Layout.GetSignalAreaRight())
            continue;
        dc.MoveTo(line, Layout.HeaderHeight + 5);
        dc.LineTo(line, height);
    }
    // 3 px bars on both sides of the signal area. DrawHeader repaints the same bars over the
    // header band in its own colour.
    dc.FillSolidRect(RECT{Layout.GetSignalAreaLeft() - 4, 0, Layout.GetSignalAreaLeft() - 1, height}, grid);
    dc.FillSolidRect(RECT{Layout.GetSignalAreaRight() + 1, 0, Layout.GetSignalAreaRight() + 4, height}, grid);
    // Drawn last so that the header lies over the rows. It passes false, so a normal paint never
    // scrolls.
    DrawHeader(dc, false);
    DrawOverviewStrip(dc, client);
}

// Draws one cell text. Column -1 is the time column, the cache's flag column goes at the right,
// and any other column uses the ColumnX range; a column past ColumnX draws nothing. Text that has
// to be shortened to fit is recorded in full in BodyTooltips under (row, column).
void CVisTable::DrawCell(plat::DC& dc, int row, int column, const std::wstring& text)
{
    const int top = Layout.GetRowTop(row);
    RECT rect{0, top, 0, top + Layout.RowHeight};
    UINT format = DT_SINGLELINE | DT_NOPREFIX;
    const bool flagColumn = m_cache != nullptr && column == m_cache->GetFlagColumn();
    bool clip = false;
    if (column < 0) {
        rect.left = 5;
        rect.right = Layout.TimeColumnWidth;
        format |= DT_LEFT | DT_NOCLIP;
    } else if (flagColumn) {
        rect.left = Layout.GetSignalAreaRight() + 7;
        rect.right = rect.left + Layout.FlagColumnWidth;
        format |= DT_LEFT | DT_NOCLIP;
    } else if (std::size_t(column) + 1 < ColumnX.size()) {
        rect.left = ColumnX[std::size_t(column)];
        rect.right = ColumnX[std::size_t(column) + 1] - 5;
        format |= DT_RIGHT;
        clip = true;
    } else {
        return;
    }
    // Skips cells far outside the window or outside the current clip region, before any text work
    // is done.
    if (rect.left >= kFarRight || rect.right < kFarLeft || !dc.RectVisible(rect))
        return;
    rect.right -= 5;
    rect.top += 2;
    std::wstring shown = text;
    // The width is clamped to at least zero, so a column narrower than its margins still gets a
    // valid width.
    CompactPathToWidth(shown, dc, std::max(0, int(rect.right - rect.left)), false, false);
    ShowControlCharacters(shown);
    int saved = 0;
    // Signal cells are clipped to the signal area, so a column scrolled half out does not paint
    // over the time or flag column. The saved DC state is restored after drawing.
    if (clip) {
        saved = dc.SaveDC();
        dc.IntersectClipRect(RECT{Layout.GetSignalAreaLeft(), rect.top, Layout.GetSignalAreaRight(), rect.bottom});
    }
    dc.DrawText(shown, &rect, format);
    if (flagColumn && (text == kRedCursorName || text == kBlueCursorName)) {
        // The cursors' names stand out: drawn again one pixel further right.
        RECT bold = rect;
        bold.left += 1;
        bold.right += 1;
        dc.DrawText(shown, &bold, format);
    }
    if (clip)
        dc.RestoreDC(saved);
    // Text shown in full needs no tooltip.
    if (shown == text)
        return;
    // The first shortened text for a key sets the tooltip rectangle. A later text for the same key
    // is added only for non-time columns, because a flag row draws its time twice and would
    // otherwise list it twice.
    auto [entry, added] = BodyTooltips.try_emplace({row, column});
    if (added) {
        entry->second.Rect = rect;
        entry->second.Texts.push_back(text);
    } else if (column != -1) {
        entry->second.Texts.push_back(text);
    }
}

// Redraws the signal header cells, clipped to the header band. During a column drag it also finds
// the gap nearest the pointer, marks it and reports its drop index. With scrollFocusIntoView, it
// measures how far the focused column sticks out of the band, moves HorizontalPosition by that
// amount and invalidates the window for a full repaint.
void CVisTable::DrawHeader(plat::DC& dc, bool scrollFocusIntoView)
{
    CKelvoraDoc* document = GetDocument();
    const std::vector<CSignal*>& signals = document->GetSignals();
    const RECT band{Layout.GetSignalAreaLeft(), 5, Layout.GetSignalAreaRight(), Layout.HeaderHeight + 5};
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(band);
    dc.FillSolidRect(band, SysColor(COLOR_WINDOW));
    dc.SelectObject(*GetDefaultFont());
    const int focus = document->GetFocusSignalIndex();
    const bool windowFocused = HasKeyboardFocus();
    const bool dragging = IsDragging();
    POINT pointer{};
    if (dragging) {
        pointer = plat::GetCursorPos();
        ScreenToClient(&pointer);
    }
    // The last shown column gets 5 extra pixels when it is scrolled into view, so the gap after it
    // is visible as well.
    int lastShown = -1;
    for (std::size_t i = 0; i < signals.size(); ++i)
        if (signals[i]->IsShown())
            lastShown = static_cast<int>(i);
    int x = band.left - HorizontalPosition;
    int overhang = 0;
    // The drop gap nearest the pointer and the unselected columns before it.
    int gapX = x - 4;
    int gapDistance = std::abs(pointer.x - gapX);
    int unselected = 0;
    int dropIndex = 0;
    for (std::size_t i = 0; i < signals.size(); ++i) {
        CSignal* signal = signals[i];
        if (!signal->IsShown())
            continue;
        const int w = signal->GetColumnWidth();
        const RECT cell{x, band.top, x + w, band.bottom};
        // dropIndex counts only unselected shown columns left of the gap. Example: A is selected,
        // B and C are not; the gap after B gives 1.
        if (!signal->IsSelected())
            ++unselected;
        const int after = x + w + 1;
        if (dragging && std::abs(pointer.x - after) < gapDistance) {
            gapDistance = std::abs(pointer.x - after);
            gapX = after;
            dropIndex = unselected;
        }
        x += w + 5;
        // Cells wholly left of the band are skipped only after x has moved on. Cells to the right
        // are still visited when scrolling, since the focused column may lie there.
        if (cell.right <= band.left)
            continue;
        if (cell.left >= band.right && !scrollFocusIntoView)
            continue;
        // Overhang is negative when the focused cell starts left of the band and positive when it
        // ends past the right edge. It is added to HorizontalPosition below.
        if (scrollFocusIntoView && int(i) == focus && windowFocused) {
            const int right = cell.right + (int(i) == lastShown ? 5 : 0);
            if (cell.left < band.left)
                overhang = cell.left - band.left;
            else if (right > band.right)
                overhang = right - band.right;
        }
        if (cell.left >= band.right)
            continue;
        SignalHeaderCell info;
        SignalNameShortening rule;
        info.Primary = GetSignalHeaderText(*signal, true, &rule);
        info.PrimaryRule = rule;
        info.Secondary = GetSignalHeaderText(*signal, false, &rule);
        info.SecondaryRule = rule;
        info.Selected = signal->IsSelected();
        info.Focused = int(i) == focus && windowFocused;
        info.WindowFocused = windowFocused;
        info.Linked = signal->IsLinked();
        info.TimeOffset = signal->GetTimeOffset();
        DrawSignalHeaderCell(dc, cell, info, &HeaderTooltips, static_cast<int>(i));
    }
    if (dragging) {
        dc.FillSolidRect(RECT{gapX - 1, band.top, gapX + 2, band.bottom}, SysColor(COLOR_WINDOWTEXT));
        SetDropIndex(dropIndex);
    }
    dc.RestoreDC(saved);
    const COLORREF bar = BlendColor(SysColor(COLOR_BTNFACE), SysColor(COLOR_WINDOW), 1);
    dc.FillSolidRect(RECT{band.left - 4, band.top, band.left - 1, band.bottom}, bar);
    dc.FillSolidRect(RECT{band.right + 1, band.top, band.right + 4, band.bottom}, bar);
    // Scrolling moves every column, so the window is invalidated rather than patched. The repaint
    // calls DrawHeader with false, so it does not scroll again.
    if (overhang != 0) {
        HorizontalPosition += overhang;
        UpdateHorizontalScrollRange();
        InvalidateAll();
    }
}

// Draws a 10 px strip at the window's right edge. It shades the span of the current range mode and
// hatches the span of the rows on screen, both scaled from the document start to the last row
// time.
void CVisTable::DrawOverviewStrip(plat::DC& dc, const RECT& client)
{
    const RECT strip{client.right - 10, client.top, client.right, client.bottom};
    dc.FillSolidRect(strip, SysColor(COLOR_BTNFACE));
    if (m_cache == nullptr)
        return;
    const CKelvoraDoc* document = GetDocument();
    const std::int64_t start = document->GetStartTime();
    // One sample time gives no span to scale to.
    const std::int64_t span = GetLastRowTime() - start;
    if (span <= 0)
        return;
    // The scale is the strip height less 8. The fixed +8 and +6 added to the heights keep short
    // spans visible. Example: height 408 gives e = 400; span 1000 and range 250 give a bar 108 px
    // high.
    const int e = int(client.bottom - client.top) - 8;
    const int top = client.top;
    if (RangeMode != ScrollRange::WholeDocument) {
        const int y = top + StripOffset(RangeStart - start, span, e);
        const int h = StripOffset(GetRangeSpan(), span, e) + 8;
        dc.FillSolidRect(RECT{strip.left + 1, y, strip.right - 1, y + h},
                         BlendColor(SysColor(COLOR_BTNSHADOW), SysColor(COLOR_BTNFACE), 2));
    }
    // Reads the time at the last visible row index, the same row index HitTestBodyRow passes to
    // GetRowTime.
    const std::int64_t lastVisible = m_cache->GetRowTime(Layout.VisibleRows - 1);
    const int y = top + StripOffset(FirstDrawnRowTime - start, span, e) + 1;
    const int bottom = y + StripOffset(lastVisible - FirstDrawnRowTime, span, e) + 6;
    dc.SetBkColor(SysColor(COLOR_WINDOW));
    dc.SetBkMode(OPAQUE);
    dc.FillRect(RECT{strip.left + 1, y, strip.right - 1, bottom},
                plat::Brush(HS_BDIAGONAL, SysColor(COLOR_WINDOWTEXT)));
    dc.SetBkMode(TRANSPARENT);
}

// Frames the marked row with a 2 px highlight border and shades that row's cells in every selected
// column. Nothing is drawn when the marked row was not painted on screen in the last
// DrawBackground.
void CVisTable::DrawOverlay(plat::DC& dc, const RECT& rect)
{
    if (!HasMarkedRow || MarkedVisibleRow < 0 || ColumnX.empty())
        return;
    const int saved = dc.SaveDC();
    // The clip ends 5 px past the signal area, so the frame never runs over the flag column or the
    // strip.
    dc.IntersectClipRect(RECT{0, rect.top, Layout.GetSignalAreaRight() + 5, rect.bottom});
    const int top = Layout.GetRowTop(MarkedVisibleRow);
    RECT band{0, top, ColumnX.back() - 5, top + Layout.RowHeight + 1};
    band.right = std::min(band.right, rect.right);
    const plat::Brush highlight(SysColor(COLOR_HIGHLIGHT));
    dc.FrameRect(band, highlight);
    dc.FrameRect(RECT{band.left + 1, band.top + 1, band.right - 1, band.bottom - 1}, highlight);
    const CShade50Filter shade(BlendColor(SysColor(COLOR_HIGHLIGHT), SysColor(COLOR_WINDOW), 2));
    const std::vector<CSignal*>& signals = GetDocument()->GetSignals();
    for (std::size_t i = 0; i < signals.size() && i + 1 < ColumnX.size(); ++i) {
        if (!signals[i]->IsShown() || !signals[i]->IsSelected())
            continue;
        // The shaded cell starts in the gap before the column, clamped to the signal area, and
        // stops at the grid line. Empty results from narrow or scrolled-off columns are skipped.
        RECT cell{std::max(ColumnX[i] - 5, Layout.GetSignalAreaLeft()), band.top + 2, ColumnX[i + 1] - 6,
                  band.bottom - 2};
        if (cell.left < cell.right)
            FillRectWithPixelFilter(dc, cell, shade, 0);
    }
    dc.RestoreDC(saved);
}

// Repaints the header band and its bars at once through an incremental DC. Only when a drag has
// ended does it invalidate everything and refresh the property and measure tool boxes.
void CVisTable::RedrawSignalArea(bool selectionChanged, bool dragEnded)
{
    if (std::unique_ptr<plat::DC> dc = BeginIncrementalDraw()) {
        DrawHeader(*dc, selectionChanged);
        const RECT shown{Layout.GetSignalAreaLeft() - 4, 0, Layout.GetSignalAreaRight() + 4, Layout.HeaderHeight + 5};
        EndIncrementalDraw(std::move(dc), &shown);
    }
    if (!dragEnded)
        return;
    InvalidateAll();
    if (IsWindowVisible()) {
        UpdatePropertyToolBox(1);
        if (IViewHost* host = GetViewHost())
            host->UpdateToolBoxes(kMeasureToolBox, nullptr, false);
    }
}
