// Printing of the table: page set-up on the printer, the sliced count of
// vertical pages, and one page's header, columns, rows and footer.

#include "kelvora-app/views/table/CVisTable.h"

#include "core/TimeStamp.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/views/CKelvoraView.h"
#include "kelvora-app/views/PrintFooter.h"
#include "kelvora-app/views/PrintSettings.h"
#include "kelvora-app/views/print/CPrintDlgTable.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/Pen.h"
#include "platform/Resources.h"
#include "signals/CSignal.h"
#include "signals/PresentationSettings.h"
#include "ui/DCTextExtent.h"
#include "ui/gfx/GraphEx.h"
#include "ui/gfx/GraphExColors.h"

#include <algorithm>
#include <chrono>
#include <tuple>

namespace {

// Prints the table by first measuring, then counting, then drawing pages, all through members
// shared between the steps. PreparePrint picks the printed time span, builds the printer fonts,
// compares printer and screen text to get the scale factors, and sets the printable rectangle and
// the rows per page. CountPrintPages calls it, splits the shown signal columns into horizontal
// pages, and records the start time of each vertical page in PageStarts, a time slice per call.
// PrintPage turns a page number into a horizontal and vertical page and draws it from those stored
// values, so counting must run before drawing.
constexpr wchar_t kSample[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890";

bool Option(int bit) { return IsTablePrintOptionSet(bit); }

// Negative widths are raised to zero, so a column narrower than its padding still yields a
// defined, fully compacted string.
std::wstring Shortened(const plat::DC& dc, const std::wstring& text, int width)
{
    std::wstring shown = text;
    CompactPathToWidth(shown, dc, std::max(0, width), false, false);
    return shown;
}

} // namespace

std::unique_ptr<plat::PrintDialog> CVisTable::CreatePrintDialog()
{
    // The page counter prefers the view's count of active pages and falls back to this table's own
    // sliced count when there is no view.
    return std::make_unique<CPrintDlgTable>(GetDocument(), [this](plat::DC& dc, bool portrait, bool* more) {
        return GetView() != nullptr ? GetView()->GetActivePageCount(dc, portrait, more)
                                    : CountPrintPages(dc, portrait, more);
    });
}

void CVisTable::PreparePrint(plat::DC& dc, bool portrait)
{
    CKelvoraDoc* document = GetDocument();
    const CFlagList& flags = document->GetFlagList();
    // Sets PrintFrom and PrintTo, which bound the page counting, from the program-wide range
    // choice.
    int range = GetPrintRange();
    // The range is chosen for the whole program: a document without both
    // cursors prints all of itself.
    if (range == PrintCursorSpan && (flags.GetRedCursor() == nullptr || flags.GetBlueCursor() == nullptr))
        range = PrintWholeDocument;
    if (range == PrintCursorSpan) {
        // The two cursors may be in either order, so the span runs from the earlier to the later
        // time.
        PrintFrom = std::min(flags.GetRedCursor()->GetTime(), flags.GetBlueCursor()->GetTime());
        PrintTo = std::max(flags.GetRedCursor()->GetTime(), flags.GetBlueCursor()->GetTime());
    } else if (range == PrintVisibleWindow) {
        PrintFrom = ScrollTool.GetPos();
        PrintTo = document->GetEndTime();
        // Without a cached screen table PrintTo stays at the document end; with one, it ends at
        // the time of the last row the screen shows, at most VisibleRows rows from PrintFrom.
        if (m_cache != nullptr) {
            auto it = m_cache->LowerBound(PrintFrom);
            for (int row = 0; it != m_cache->GetRows().end() && row < Layout.VisibleRows; ++it, ++row)
                PrintTo = it->first;
        }
    } else {
        PrintFrom = document->GetStartTime();
        // A one-row table built at the end time yields the time of the document's last row as
        // PrintTo.
        PrintTo = CTable(document, document->GetEndTime(), 1, false).GetRowTime(0);
    }

    plat::DC display;
    display.SelectObject(*GetDefaultFont());
    const SIZE screen = display.GetTextExtent(kSample);
    plat::TEXTMETRICW screenMetrics;
    display.GetTextMetrics(&screenMetrics);
    PrintFont.CreatePointFont(80, L"Arial", dc);
    plat::LOGFONTW bold = PrintFont.GetLogFont();
    bold.lfWeight = plat::FW_BOLD;
    PrintBoldFont.CreateFontIndirect(bold);
    const plat::Font previous = dc.SelectObject(PrintFont);
    const SIZE paper = dc.GetTextExtent(kSample);
    plat::TEXTMETRICW metrics;
    dc.GetTextMetrics(&metrics);
    dc.SelectObject(previous);
    // For example, 400 screen pixels against 2400 printer pixels gives PrintScaleX 6. An empty
    // measurement falls back to 1 so the division never runs on zero.
    PrintScaleX = screen.cx > 0 ? double(paper.cx) / screen.cx : 1.0;
    PrintScaleY = screenMetrics.tmHeight > 0 ? double(metrics.tmHeight) / screenMetrics.tmHeight : 1.0;

    const int dpiX = dc.GetDeviceCaps(LOGPIXELSX);
    const int dpiY = dc.GetDeviceCaps(LOGPIXELSY);
    const bool filing = Option(TablePrintOption::FilingMargin);
    PrintRect = RECT{0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)};
    // Margins are 0.591 inch on every side. The filing margin adds 0.394 inch on the left in
    // portrait and on the top in landscape. The physical offset is subtracted because device
    // coordinates start at the printable area, not at the paper edge.
    PrintRect.left = std::max(0, static_cast<int>(0.591 * dpiX + (filing && portrait ? 0.394 * dpiX : 0.0)) -
                                     dc.GetDeviceCaps(PHYSICALOFFSETX));
    PrintRect.top = std::max(0, static_cast<int>(0.591 * dpiY + (filing && !portrait ? 0.394 * dpiY : 0.0)) -
                                    dc.GetDeviceCaps(PHYSICALOFFSETY));
    // Right and bottom are capped both by the printable size and by the paper size less the offset
    // and margin, whichever is smaller.
    PrintRect.right = std::min<int>(PrintRect.right, static_cast<int>(dc.GetDeviceCaps(PHYSICALWIDTH) -
                                                                      dc.GetDeviceCaps(PHYSICALOFFSETX) - 0.591 * dpiX));
    PrintRect.bottom = std::min<int>(PrintRect.bottom, static_cast<int>(dc.GetDeviceCaps(PHYSICALHEIGHT) -
                                                                        dc.GetDeviceCaps(PHYSICALOFFSETY) - 0.591 * dpiY));
    // Page numbers take one and a half text lines off the bottom for the footer.
    if (Option(TablePrintOption::PageNumbers))
        PrintRect.bottom -= static_cast<int>(1.5 * metrics.tmHeight);

    // A row is one text line plus four scaled pixels. The first page loses two rows to the header;
    // for example, 6000 pixels over 60-pixel rows gives 98 rows. Other pages get those two rows
    // back unless the header repeats on each page.
    const int rowHeight = std::max(1, static_cast<int>(metrics.tmHeight + 4 * PrintScaleY));
    RowsOnFirstPage = (PrintRect.bottom - PrintRect.top) / rowHeight - 2;
    RowsOnOtherPages = Option(TablePrintOption::HeaderOnEachPage) ? RowsOnFirstPage : RowsOnFirstPage + 2;
}

int CVisTable::CountPrintPages(plat::DC& printerDC, bool portrait, bool* more)
{
    // A caller that passes *more as true continues the previous count from NextPageStart;
    // otherwise the count restarts from PrintFrom.
    bool continued = more != nullptr && *more;
    PreparePrint(printerDC, portrait);
    if (!continued) {
        NextPageStart = PrintFrom;
        VerticalPageCount = 0;
        PageStarts.clear();
    }
    // Counting needs only the metrics PreparePrint took, so its fonts are freed at once;
    // BeginPrinting creates them again for drawing.
    PrintFont.DeleteObject();
    PrintBoldFont.DeleteObject();
    if (more != nullptr)
        *more = false;
    if (PrintRect.right < PrintRect.left || PrintRect.bottom < PrintRect.top)
        return 0;
    // Paper on which not even one row fits prints nothing (the count would
    // otherwise crawl on by one nanosecond per page).
    if (RowsOnFirstPage < 1 || RowsOnOtherPages < 1)
        return 0;

    const int width = PrintRect.right - PrintRect.left;
    const int timeColumn = static_cast<int>((Layout.TimeColumnWidth + 5) * PrintScaleX);
    const int flagColumn = static_cast<int>((Layout.FlagColumnWidth + 5) * PrintScaleX);
    const int gap = static_cast<int>(5 * PrintScaleX);
    const bool flagsEach = Option(TablePrintOption::FlagColumnOnEachPage);
    // The first horizontal page always holds the time column, later ones only by option. The flag
    // column is taken from every page's width or, when it prints only on the last page, passed as
    // extra width for that page.
    HorizontalPageCount = CountSignalPages(
        width - timeColumn - (flagsEach ? flagColumn : 0),
        width - (flagsEach ? flagColumn : 0) - (Option(TablePrintOption::TimeColumnOnEachPage) ? timeColumn : 0),
        Option(TablePrintOption::Flags) && !flagsEach ? flagColumn : 0, gap, true, PrintScaleX);
    if (HorizontalPageCount <= 0)
        return 0;

    CKelvoraDoc* document = GetDocument();
    const bool withFlags = Option(TablePrintOption::Flags);
    // Counting stops after PrintCountSliceMs and reports through *more that the caller must call
    // again. VerticalPageCount and PageStarts keep growing across calls.
    const auto sliceEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(PrintCountSliceMs);
    bool remaining = continued;
    do {
        // Each page is read as a table of exactly the rows it will print, starting at that page's
        // start time, just as PrintPage rebuilds it.
        const int rows = VerticalPageCount == 0 ? RowsOnFirstPage : RowsOnOtherPages;
        const CTable table(document, NextPageStart, rows, withFlags);
        // A page with no row at or after its start would only repeat the
        // last row: the range has ended.
        if (VerticalPageCount > 0 && table.LowerBound(NextPageStart) == table.GetRows().end()) {
            remaining = false;
            break;
        }
        ++VerticalPageCount;
        PageStarts.push_back(NextPageStart);
        // The next page starts one nanosecond after this page's last row. The count goes on only
        // while that row lies before PrintTo and the start time still moves forward; a row time at
        // or before the page start ends the count.
        const std::int64_t last = table.GetRowTime(rows - 1);
        NextPageStart = last + 1;
        remaining = last < PrintTo && NextPageStart > PageStarts.back();
    } while (remaining && std::chrono::steady_clock::now() < sliceEnd);
    if (more != nullptr)
        *more = remaining;
    // The total is the product, because every vertical page is printed once for each horizontal
    // page.
    return VerticalPageCount * HorizontalPageCount;
}

void CVisTable::BeginPrinting(plat::DC& dc, plat::PrintInfo*)
{
    // Fonts, scale and rectangle are rebuilt on the device actually printing, with the orientation
    // it reports.
    PreparePrint(dc, dc.IsPortraitPage());
}

void CVisTable::EndPrinting(plat::DC&, plat::PrintInfo*)
{
    PrintFont.DeleteObject();
    PrintBoldFont.DeleteObject();
}

bool CVisTable::IsTimeColumnPrinted(int page) const
{
    // The time column is printed on the first horizontal page, or on every page by option.
    return page == 0 || Option(TablePrintOption::TimeColumnOnEachPage);
}

bool CVisTable::IsFlagColumnPrinted(int page) const
{
    // The flag column needs the Flags option and prints on the last horizontal page, or on every
    // page by option.
    return Option(TablePrintOption::Flags) &&
           (page == HorizontalPageCount - 1 || Option(TablePrintOption::FlagColumnOnEachPage));
}

// Re-runs the horizontal page split and keeps only the columns of the requested page. Each entry
// holds the index into the full signal list, its left edge and its width.
std::vector<CVisTable::PrintColumn> CVisTable::LayOutPrintColumns(int page) const
{
    const int timeColumn = static_cast<int>((Layout.TimeColumnWidth + 5) * PrintScaleX);
    const int flagColumn = static_cast<int>((Layout.FlagColumnWidth + 5) * PrintScaleX);
    const int gap = static_cast<int>(5 * PrintScaleX);
    // The usable span of horizontal page h lies between the time column and the flag column, where
    // that page prints them.
    const auto areaOf = [&](int h) {
        return std::pair<int, int>{PrintRect.left + (IsTimeColumnPrinted(h) ? timeColumn : 0),
                                   PrintRect.right - (IsFlagColumnPrinted(h) ? flagColumn : 0)};
    };
    std::vector<PrintColumn> columns;
    const std::vector<CSignal*>& signals = GetDocument()->GetSignals();
    int current = 0;
    auto [x, right] = areaOf(0);
    bool first = true;
    // Hidden signals take no room. For example, with 400-pixel columns and a 30-pixel gap, columns
    // start at x and x+430, and a third that would end past x+1230 with only 1000 pixels free
    // opens the next page.
    for (int i = 0; i < static_cast<int>(signals.size()); ++i) {
        const CSignal* signal = signals[static_cast<std::size_t>(i)];
        if (!signal->IsShown())
            continue;
        const int width = static_cast<int>(signal->GetColumnWidth() * PrintScaleX);
        // The first column is never moved to a new page; a column too wide for its page is placed
        // anyway, and its width is cut to the space left.
        if (!first && x + width > right) {
            ++current;
            std::tie(x, right) = areaOf(current);
        }
        if (current == page)
            columns.push_back(PrintColumn{i, x, std::min(width, right - x)});
        x += width + gap;
        first = false;
        // Once the walk is past the requested page, no later column can belong to it.
        if (current > page)
            break;
    }
    return columns;
}

void CVisTable::PrintPage(plat::DC& dc, plat::PrintInfo* info)
{
    if (info == nullptr || HorizontalPageCount <= 0)
        return;
    const int p = static_cast<int>(info->currentPage);
    // Horizontal pages run fastest: with three of them, page 5 is horizontal page 1 of vertical
    // page 1.
    const int h = (p - 1) % HorizontalPageCount;
    const int v = (p - 1) / HorizontalPageCount;
    // A page beyond the vertical pages counted so far prints nothing.
    if (v >= static_cast<int>(PageStarts.size()))
        return;
    CKelvoraDoc* document = GetDocument();
    const std::vector<CSignal*>& signals = document->GetSignals();
    // SaveDC and RestoreDC return the pen, font, brush and modes selected here to the caller.
    const int saved = dc.SaveDC();
    dc.SelectObject(plat::Pen(PS_SOLID, std::max(1, static_cast<int>(PrintScaleX)), RGB(0, 0, 0)));
    dc.SelectObject(PrintFont);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    plat::TEXTMETRICW metrics;
    dc.GetTextMetrics(&metrics);
    const RECT& R = PrintRect;
    const int gap = static_cast<int>(5 * PrintScaleX);
    const int pad = static_cast<int>(2 * PrintScaleY);
    // The header is two text lines, one bold and one plain, with padding above, between and below
    // them.
    const int headerHeight = 3 * pad + 2 * metrics.tmHeight;
    const int timeColumn = static_cast<int>((Layout.TimeColumnWidth + 5) * PrintScaleX);
    const bool header = v == 0 || Option(TablePrintOption::HeaderOnEachPage);
    const bool timeOn = IsTimeColumnPrinted(h);
    const bool flagOn = IsFlagColumnPrinted(h);

    if (header && timeOn) {
        dc.SelectObject(plat::Brush(RGB(0xF0, 0xF0, 0xF0)));
        dc.Rectangle(R.left, R.top, R.left + timeColumn - gap, R.top + headerHeight);
        dc.SelectObject(PrintBoldFont);
        dc.TextOut(R.left + gap, R.top + pad, Shortened(dc, plat::LoadString(214), timeColumn - 3 * gap));
    }
    const std::vector<PrintColumn> columns = LayOutPrintColumns(h);
    // columnsEnd follows the right edge of the last column on the page, even when the header is
    // skipped, because the flag column and the row lines start from it.
    int columnsEnd = timeOn ? R.left + timeColumn : R.left;
    for (const PrintColumn& column : columns) {
        columnsEnd = column.Left + column.Width;
        if (!header)
            continue;
        const CSignal& signal = *signals[static_cast<std::size_t>(column.Signal)];
        dc.SelectObject(plat::Brush(RGB(0xF0, 0xF0, 0xF0)));
        dc.Rectangle(column.Left, R.top, column.Left + column.Width, R.top + headerHeight);
        const int textWidth = column.Width - 2 * gap;
        dc.SelectObject(PrintBoldFont);
        dc.TextOut(column.Left + gap, R.top + pad, GetShortSignalHeaderText(signal, true, &dc, textWidth));
        dc.SelectObject(PrintFont);
        dc.TextOut(column.Left + gap, R.top + pad + metrics.tmHeight,
                   GetShortSignalHeaderText(signal, false, &dc, textWidth));
    }
    const int flagLeft = columnsEnd + gap;
    if (flagOn && header) {
        dc.SelectObject(plat::Brush(RGB(0xF0, 0xF0, 0xF0)));
        dc.Rectangle(flagLeft, R.top, R.right, R.top + headerHeight);
        dc.SelectObject(PrintBoldFont);
        dc.TextOut(flagLeft + gap, R.top + pad, Shortened(dc, plat::LoadString(215), R.right - flagLeft - 2 * gap));
    }
    dc.SelectObject(PrintFont);

    // The page is rebuilt from its stored start with the same row count the counter used, so every
    // row lands on the page it was counted for.
    const int rowCount = v == 0 ? RowsOnFirstPage : RowsOnOtherPages;
    const std::int64_t start = PageStarts[static_cast<std::size_t>(v)];
    const CTable table(document, start, rowCount, Option(TablePrintOption::Flags));
    // Rows start two paddings under the header box, or at the top edge when the page has no
    // header.
    const int rowsTop = header ? R.top + 2 * pad + headerHeight : R.top;
    const int lineEnd = flagOn ? R.right : columnsEnd;
    int y = rowsTop;
    int printed = 0;
    for (auto it = table.LowerBound(start); it != table.GetRows().end() && printed < rowCount; ++it, ++printed) {
        const auto& [time, row] = *it;
        const int bandBottom = y + metrics.tmHeight + pad;
        const std::wstring timeText = document->FormatTime(TimeStamp().FromNanoseconds(time), 1);
        bool timePending = true;
        for (const CTable::Cell& cell : row.Cells) {
            // A flag row fills its whole band in the row colour, with the top byte masked off,
            // even when the flag column is not on this page.
            if (cell.Column == table.GetFlagColumn()) {
                const COLORREF fill = row.Colour & 0xFFFFFF;
                // Through the flag column when it is on the page: the name
                // is written in the contrasting colour and must stand on the fill.
                dc.FillSolidRect(RECT{R.left, y, lineEnd, bandBottom}, fill);
                dc.SetTextColor(ContrastColor(fill));
                if (flagOn)
                    dc.TextOut(flagLeft + gap, y + pad / 2, Shortened(dc, cell.Text, R.right - flagLeft - 2 * gap));
                // Setting timePending again makes the time be written after the fill, because the
                // fill has painted over any time text already drawn in this band.
                timePending = true;
                continue;
            }
            if (timePending && timeOn)
                dc.TextOut(R.left + gap, y + pad / 2, Shortened(dc, timeText, timeColumn - 2 * gap));
            timePending = false;
            // Cells whose signal is not on this horizontal page are skipped.
            const auto column = std::find_if(columns.begin(), columns.end(),
                                             [&](const PrintColumn& c) { return c.Signal == cell.Column; });
            if (column == columns.end())
                continue;
            RECT box{column->Left, y + pad / 2, column->Left + column->Width - gap, bandBottom};
            dc.DrawText(Shortened(dc, cell.Text, box.right - box.left), &box, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
        }
        if (timePending && timeOn)
            dc.TextOut(R.left + gap, y + pad / 2, Shortened(dc, timeText, timeColumn - 2 * gap));
        // After a flag row the contrasting text colour stays in use until here, so that row's
        // values are written in it too.
        dc.SetTextColor(RGB(0, 0, 0));
        if (Option(TablePrintOption::GridLines)) {
            dc.MoveTo(R.left, bandBottom);
            dc.LineTo(lineEnd, bandBottom);
        }
        y = bandBottom + pad;
    }
    if (Option(TablePrintOption::GridLines)) {
        const int top = header ? R.top + headerHeight : R.top;
        const int bottom = y - pad;
        // The grid is closed on the left where the row lines begin.
        std::vector<int> edges{R.left};
        if (timeOn)
            edges.push_back(R.left + timeColumn - gap);
        for (const PrintColumn& column : columns)
            edges.push_back(column.Left + column.Width);
        if (flagOn)
            edges.push_back(R.right);
        for (int x : edges) {
            dc.MoveTo(x, top);
            dc.LineTo(x, bottom);
        }
    }
    if (Option(TablePrintOption::PageNumbers))
        DrawPrintFooter(dc, R, document->GetTitle(), p, info->dialog != nullptr ? int(info->dialog->m_pd.toPage) : 0);
    dc.RestoreDC(saved);
}
