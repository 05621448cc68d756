// Printing of the graph: page set-up on the printer, page counting, and one
// page's rows, names, time axis, flags, dimensions and footer.

#include "kelvora-app/views/graph/CVisGraph.h"

#include "core/CXmlArchive.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/views/CKelvoraView.h"
#include "kelvora-app/views/PrintFooter.h"
#include "kelvora-app/views/PrintSettings.h"
#include "kelvora-app/views/graph/CFlagOverlay.h"
#include "kelvora-app/views/graph/CVisGraphJob.h"
#include "kelvora-app/views/graph/GraphTimeAxis.h"
#include "kelvora-app/views/graph/GraphTimeSpan.h"
#include "kelvora-app/views/print/CPrintDlgGraph.h"
#include "platform/GdiConstants.h"
#include "platform/Resources.h"
#include "signals/CSignal.h"
#include "signals/PresentationSettings.h"
#include "ui/gfx/GraphEx.h"
#include "ui/gfx/GraphExColors.h"

#include <algorithm>
#include <cmath>

namespace {

// This text is measured in the screen font and in an 8-point printer font; the ratio of the two
// extents scales screen units to paper.
constexpr wchar_t kSample[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890";
// The count a print dialog reports as "more than 10,000".
constexpr std::int64_t kPageLimit = 10001;

bool Option(int bit) { return IsGraphPrintOptionSet(bit); }

// Any value below 1 becomes 0.
int NonNegative(int value) { return value < 1 ? 0 : value; }

} // namespace

// One printed plot row: signal indexes First..Last (a stack counts as one row) and its vertical
// extent. In the first pass of LayOutPrintRows, Bottom holds only the row's height.
struct CVisGraph::PrintedRow {
    int First = -1;
    int Last = -1;
    int Top = 0;
    int Bottom = 0;
};

std::unique_ptr<plat::PrintDialog> CVisGraph::CreatePrintDialog()
{
    // The page count comes from the view when there is one, otherwise from CountPrintPages.
    return std::make_unique<CPrintDlgGraph>(GetDocument(), [this](plat::DC& dc, bool portrait, bool* more) {
        return GetView() != nullptr ? GetView()->GetActivePageCount(dc, portrait, more)
                                    : CountPrintPages(dc, portrait, more);
    });
}

// Time page 0 starts at the range start; each later page starts after the first page's span plus
// one step per page between. Example: start 0, span 900 and step 1000 put page 1 at 900 and page 2
// at 1900.
std::int64_t CVisGraph::GetPageStartTime(int timePage) const
{
    if (timePage <= 0)
        return PrintRangeStart;
    return PrintRangeStart + PageTimeSpan + (timePage - 1) * PageTimeStep;
}

// Sets PrintRange*, PrintTransform, PageRect, the two print fonts and PrintScale, which
// CountPrintPages, PrintPage and the print helpers read. It runs before either of those methods.
void CVisGraph::SetupPage(plat::DC& dc, bool portrait, bool preview)
{
    CKelvoraDoc* document = GetDocument();
    const CFlagList& flags = document->GetFlagList();
    const CFlag* red = flags.GetRedCursor();
    const CFlag* blue = flags.GetBlueCursor();
    int range = GetPrintRange();
    // The range is chosen for the whole program: a document without both
    // cursors prints all of itself.
    if (range == PrintCursorSpan && (red == nullptr || blue == nullptr))
        range = PrintWholeDocument;
    // The cursor span runs from the earlier to the later cursor, whichever of the two it is.
    if (range == PrintCursorSpan) {
        PrintRangeStart = std::min(red->GetTime(), blue->GetTime());
        PrintRangeEnd = std::max(red->GetTime(), blue->GetTime());
    } else if (range == PrintVisibleWindow) {
        PrintRangeStart = Time.VisibleStart;
        // The visible window covers PlotWidth / TimeScale time units; a scale of 0 gives an empty
        // range.
        PrintRangeEnd = Time.VisibleStart +
                        (Time.TimeScale > 0 ? static_cast<std::int64_t>(Layout.PlotWidth / Time.TimeScale) : 0);
    } else {
        PrintRangeStart = document->GetStartTime();
        PrintRangeEnd = document->GetEndTime();
    }

    plat::DC display;
    display.SelectObject(*GetDefaultFont());
    const SIZE screen = display.GetTextExtent(kSample);
    plat::Font small;
    small.CreatePointFont(80, GetDefaultLogFont().lfFaceName, dc);
    const plat::Font previousFont = dc.SelectObject(small);
    const SIZE paper = dc.GetTextExtent(kSample);
    dc.SelectObject(previousFont);

    // dpi × 0.591 is 0.591 inch in device pixels. The filing margin adds to the left edge in
    // portrait and to the top in landscape. The printer's physical offsets are taken off, and
    // right and bottom stay inside the printable area.
    const int dpiX = dc.GetDeviceCaps(LOGPIXELSX);
    const int dpiY = dc.GetDeviceCaps(LOGPIXELSY);
    const int mx = static_cast<int>(dpiX * 0.591);
    const int my = static_cast<int>(dpiY * 0.591);
    const bool filing = Option(GraphPrintOption::FilingMargin);
    const int filingLeft = filing && portrait ? static_cast<int>(dpiX * 0.394) : 0;
    const int filingTop = filing && !portrait ? static_cast<int>(dpiY * 0.394) : 0;
    const int ox = dc.GetDeviceCaps(PHYSICALOFFSETX);
    const int oy = dc.GetDeviceCaps(PHYSICALOFFSETY);
    RECT margins;
    margins.left = NonNegative(mx + filingLeft - ox);
    margins.top = NonNegative(my + filingTop - oy);
    margins.right = std::min(dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(PHYSICALWIDTH) - ox - mx);
    margins.bottom = std::min(dc.GetDeviceCaps(VERTRES), dc.GetDeviceCaps(PHYSICALHEIGHT) - oy - my);
    // Page numbers keep 1.5 lines of the 8-point font free at the bottom.
    if (Option(GraphPrintOption::PageNumbers))
        margins.bottom -= static_cast<int>(1.5 * paper.cy);

    // fx and fy are printer units per screen unit, and the world transform lets all drawing use
    // screen-sized coordinates. Example: 1200 paper units against 400 on screen give fx 3, so a
    // 300-unit margin becomes 100 in PageRect.
    const float fx = screen.cx > 0 ? float(paper.cx) / float(screen.cx) : 1.0f;
    const float fy = screen.cy > 0 ? float(paper.cy) / float(screen.cy) : 1.0f;
    PrintTransform = plat::XFORM{fx, 0, 0, fy, 0, 0};
    dc.SetGraphicsMode(GM_ADVANCED);
    dc.SetWorldTransform(PrintTransform);
    PageRect = RECT{static_cast<int>(margins.left / fx), static_cast<int>(margins.top / fy),
                    static_cast<int>(margins.right / fx), static_cast<int>(margins.bottom / fy)};

    plat::LOGFONTW log = GetDefaultLogFont();
    // The sample holds 62 characters, so this is its average character width on screen.
    log.lfWidth = static_cast<int>(std::lround(screen.cx / 62.0));
    PrintFont.CreateFontIndirect(log);
    log.lfWeight = plat::FW_BOLD;
    PrintBoldFont.CreateFontIndirect(log);

    // Only the visible-window range is fitted to the page width (page width less the name column
    // and 20, over the screen plot width). A preview keeps the previous PrintScale, and the other
    // ranges print at the screen's time scale.
    if (range != PrintVisibleWindow)
        PrintScale = 1.0;
    else if (!preview && Layout.PlotWidth > 0)
        PrintScale = double(PageRect.right - PageRect.left - Layout.NameColumnWidth - 20) / Layout.PlotWidth;
}

int CVisGraph::DrawPrintTimeAxis(plat::DC& dc, const RECT* rect, std::int64_t from, std::int64_t to, int labelRoomLeft)
{
    TimeAxisContext context = MakeTimeAxisContext();
    context.LabelRoomLeft = labelRoomLeft;
    context.Printing = true;
    context.PrintScale = PrintScale;
    context.TickFont = &PrintBoldFont;
    context.DayFont = &PrintFont;
    return ::DrawTimeAxis(dc, rect, from, to, context);
}

// The result is one bold text line plus the axis height. SaveDC and RestoreDC keep the caller's
// font selected.
int CVisGraph::GetPrintTimelineHeight(plat::DC& dc)
{
    // Flag labels stand on their own line above the axis, as on screen, so
    // that they leave the axis's date readable.
    const int saved = dc.SaveDC();
    dc.SelectObject(PrintBoldFont);
    plat::TEXTMETRICW metrics;
    dc.GetTextMetrics(&metrics);
    dc.RestoreDC(saved);
    return metrics.tmHeight + DrawPrintTimeAxis(dc, nullptr, 0, 0);
}

int CVisGraph::CountPrintPages(plat::DC& printerDC, bool portrait, bool* countNotFinal)
{
    SetupPage(printerDC, portrait, false);
    if (countNotFinal != nullptr)
        *countNotFinal = false;
    const int h = GetPrintTimelineHeight(printerDC);
    const int gap = IsCompact() ? 2 : 5;
    const int pageWidth = PageRect.right - PageRect.left;
    // The row height is the page height, less the timeline and 5 units when the timeline prints on
    // each page.
    const int rowHeight =
        PageRect.bottom - (Option(GraphPrintOption::TimelineOnEachPage) ? h + 5 : 0) - PageRect.top;
    // r is the plot width on the first page (the name column and a 10-unit gap are taken off); t
    // is paper units per time unit.
    const int r = pageWidth - Layout.NameColumnWidth - 10;
    const double t = PrintScale * Time.TimeScale;
    // The fonts are made by SetupPage here only to measure; BeginPrinting calls SetupPage again
    // and creates them anew.
    PrintFont.DeleteObject();
    PrintBoldFont.DeleteObject();
    // Checked before any division: a page without room for a plot, or a
    // scale that makes no time fit, prints nothing.
    if (pageWidth < 0 || rowHeight < 0 || r <= 0 || !(t > 0))
        return 0;
    // PageTimeSpan is the time on the first page. With names on every page, every page uses that
    // span; otherwise later pages use the full width. Example: width 1000, names 190 and t 0.5
    // give r 800, a span of 1600 and a step of 2000.
    PageTimeSpan = static_cast<std::int64_t>(r / t);
    PageTimeStep = Option(GraphPrintOption::SignalNamesOnEachPage) ? PageTimeSpan
                                                                   : static_cast<std::int64_t>(pageWidth / t);
    if (PageTimeSpan < 1 || PageTimeStep < 1)
        return 0;

    const int levels = GetDocument()->GetFlagList().GetLevelCount();
    // When dimensioning is printed, the first vertical page loses one chain band per level.
    const int firstHeight = Option(GraphPrintOption::Dimensioning)
                                ? std::max(0, rowHeight - levels * CVisGraphLayout::ChainLevelHeight)
                                : rowHeight;
    // Without a timeline on every page, its height h is reserved on the last vertical page only.
    VerticalPageCount = CountSignalPages(firstHeight, rowHeight, Option(GraphPrintOption::TimelineOnEachPage) ? 0 : h,
                                         gap, false, 1.0);
    if (VerticalPageCount <= 0)
        return 0;

    // The visible window always prints as one time page.
    std::int64_t timePages = 1;
    if (GetPrintRange() != PrintVisibleWindow) {
        const std::int64_t rest = PrintRangeEnd - PrintRangeStart - PageTimeSpan;
        // Ceiling of rest / step for either sign; a range no longer than one
        // page (even of length 0) is one page.
        const std::int64_t steps = rest > 0 ? (rest + PageTimeStep - 1) / PageTimeStep : 0;
        // Example: range 5000, span 1600 and step 2000 give rest 3400, 2 steps and 3 time pages.
        timePages = std::max<std::int64_t>(1, steps + 1);
    }
    // The product is capped at kPageLimit, but never below one full column of vertical pages.
    return static_cast<int>(std::min(timePages * VerticalPageCount, std::max<std::int64_t>(kPageLimit, VerticalPageCount)));
}

void CVisGraph::BeginPrinting(plat::DC& dc, plat::PrintInfo* info)
{
    SetupPage(dc, dc.IsPortraitPage(), info != nullptr && info->preview);
}

void CVisGraph::EndPrinting(plat::DC&, plat::PrintInfo*)
{
    PrintFont.DeleteObject();
    PrintBoldFont.DeleteObject();
}

// The first pass groups shown signals into rows: stacked signals run on until a non-stacked one
// closes the row. The second pass deals rows onto vertical pages. A row that overflows moves to
// the next page unless it is the first on its page, and the last row always goes to the top of the
// last page, whose limit is lastPageBottom. Only the rows of page are returned, with absolute
// tops.
std::vector<CVisGraph::PrintedRow> CVisGraph::LayOutPrintRows(int page, const RECT& plot, int lastPageBottom) const
{
    const CVisGraphRows rows = MakeRows();
    const std::vector<CSignal*>& signals = GetDocument()->GetSignals();
    // The plot rows with their heights (a stack is one row).
    std::vector<PrintedRow> all;
    PrintedRow current;
    int height = 0;
    for (int i = 0; i < static_cast<int>(signals.size()); ++i) {
        if (!signals[static_cast<std::size_t>(i)]->IsShown())
            continue;
        if (current.First < 0) {
            current.First = i;
            height = 0;
        }
        height += rows.GetLineHeight(i);
        if (!rows.IsStacked(i)) {
            current.Last = i;
            current.Bottom = height;
            all.push_back(current);
            current = PrintedRow();
        }
    }
    const int lastPage = std::max(1, VerticalPageCount) - 1;
    const int gap = rows.GetGap();
    std::vector<PrintedRow> onPage;
    int at = 0;
    int y = plot.top;
    bool firstOnPage = true;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const int rowHeight = all[i].Bottom;
        const int limit = at == lastPage ? lastPageBottom : plot.bottom;
        if (i + 1 == all.size() && at < lastPage) {
            at = lastPage;
            y = PageRect.top;
        } else if (!firstOnPage && y + rowHeight > limit && at < lastPage) {
            ++at;
            y = PageRect.top;
        }
        firstOnPage = false;
        PrintedRow placed{all[i].First, all[i].Last, y, y + rowHeight};
        if (at == page)
            onPage.push_back(placed);
        y += rowHeight + gap;
    }
    return onPage;
}

void CVisGraph::PrintNameCell(plat::DC& dc, const RECT& names, int index, int lineTop, int lineBottom)
{
    const CVisGraphRows rows = MakeRows();
    CSignal* signal = GetDocument()->GetSignals()[static_cast<std::size_t>(index)];
    // Stacked names nest: a name is indented m×indent from the left and (n-m-1)×indent from the
    // right. Example: n 3 and a 180-unit column cap indent at 30, or at the text height if that is
    // smaller.
    const GraphStackExtent extent = rows.GetStackExtent(index);
    plat::TEXTMETRICW metrics;
    dc.SelectObject(PrintFont);
    dc.GetTextMetrics(&metrics);
    const int n = std::max(1, extent.Total);
    const int m = extent.After;
    // Names after the first in a stack get at least 25 units or the stack's last height; others
    // fill their line.
    const int height = m > 0 ? std::max(25, extent.LastHeight) : lineBottom - lineTop;
    const int indent = std::min(std::abs(metrics.tmHeight), Layout.NameColumnWidth / 2 / n);
    const RECT cell{names.left + m * indent, lineTop, names.right - indent * (n - m - 1), lineTop + height};
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(names);
    dc.Rectangle(cell);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    const int width = cell.right - cell.left - 10;
    dc.SelectObject(PrintBoldFont);
    dc.TextOut(cell.left + 4, cell.top + 4, GetShortSignalHeaderText(*signal, true, &dc, width));
    // The second, non-bold line is drawn only when the cell is tall enough for both lines.
    if (cell.bottom - cell.top >= metrics.tmAscent + metrics.tmHeight - metrics.tmExternalLeading) {
        dc.SelectObject(PrintFont);
        dc.TextOut(cell.left + 4, cell.top + 4 + metrics.tmHeight - metrics.tmExternalLeading,
                   GetShortSignalHeaderText(*signal, false, &dc, width));
    }
    dc.RestoreDC(saved);
}

void CVisGraph::PrintPage(plat::DC& dc, plat::PrintInfo* info)
{
    if (info == nullptr || VerticalPageCount <= 0)
        return;
    // Pages are 1-based, and each time page holds VerticalPageCount vertical pages. Example: with
    // 3 vertical pages, page 5 is time page 1, vertical page 1.
    const int p = static_cast<int>(info->currentPage);
    const int k = (p - 1) / VerticalPageCount;
    const int v = (p - 1) % VerticalPageCount;
    const bool lastVertical = v == VerticalPageCount - 1;
    const std::int64_t ps = GetPageStartTime(k);
    const int w = info->preview ? 2 : 1;
    const double scale = PrintScale * Time.TimeScale;
    if (!(scale > 0))
        return;
    const int saved = dc.SaveDC();
    dc.SetGraphicsMode(GM_ADVANCED);
    dc.SetWorldTransform(PrintTransform);

    const RECT R = PageRect;
    const int h = GetPrintTimelineHeight(dc);
    // Names print on the first time page, or on every page when that option is set.
    const bool names = Option(GraphPrintOption::SignalNamesOnEachPage) || k == 0;
    RECT N{R.left, R.top, names ? R.left + Layout.NameColumnWidth : R.left, R.bottom};
    RECT Q{N.right + 10, R.top, R.right, R.bottom};
    if (Option(GraphPrintOption::TimelineOnEachPage))
        Q.bottom = N.bottom = R.bottom - h - 5;
    const int levels = GetDocument()->GetFlagList().GetLevelCount();
    // The chain band is reserved only on the first vertical page, and never past the plot bottom.
    if (Option(GraphPrintOption::Dimensioning) && v == 0)
        Q.top = std::min(R.top + levels * CVisGraphLayout::ChainLevelHeight, Q.bottom);
    const std::int64_t pe = ps + static_cast<std::int64_t>((Q.right - Q.left) / scale);

    dc.SelectObject(plat::Pen(PS_INSIDEFRAME, w, RGB(0, 0, 0)));
    dc.SelectObject(plat::Brush(RGB(0xF0, 0xF0, 0xF0)));
    dc.SelectObject(PrintFont);

    // On the last vertical page the rows stop above the timeline; clip applies this to the curves.
    const int lastPageBottom = R.bottom - h - 5;
    const std::vector<PrintedRow> rows = LayOutPrintRows(v, Q, lastPageBottom);
    RECT clip = Q;
    if (lastVertical)
        clip.bottom = lastPageBottom;
    const std::vector<CSignal*>& signals = GetDocument()->GetSignals();
    const CVisGraphRows layout = MakeRows();
    const std::wstring path = GetDocument()->GetPathName();
    int rowsEnd = Q.top;
    for (const PrintedRow& row : rows) {
        int lineTop = row.Top;
        for (int i = row.First; i <= row.Last; ++i) {
            CSignal* signal = signals[static_cast<std::size_t>(i)];
            if (!signal->IsShown())
                continue;
            const int lineBottom = lineTop + layout.GetLineHeight(i);
            if (names)
                PrintNameCell(dc, N, i, lineTop, lineBottom);
            // Each shown signal is drawn by running its CVisGraphJob until RunJob leaves the job
            // empty.
            std::unique_ptr<IJob> job = std::make_unique<CVisGraphJob>(
                signal, i, clip, RECT{Q.left, row.Top, Q.right, row.Bottom}, scale, ps - 1, false, path,
                signal->ReadSettingsBlock());
            bool atHead = false;
            while (job)
                RunJob(dc, job, atHead);
            lineTop = lineBottom;
        }
        // rowsEnd is the lowest printed row bottom within the clip; the timeline, the end marker
        // and the flag lines all stop there.
        rowsEnd = std::max(rowsEnd, std::min(row.Bottom, clip.bottom));
    }

    if (Option(GraphPrintOption::TimelineOnEachPage) || lastVertical) {
        // The axis sits 5 units under the rows, but never lower than 5 units under the plot.
        const int axisBottom = std::min(Q.bottom + 5, rowsEnd + 5) + h;
        const RECT axis{Q.left, axisBottom - h, Q.right, axisBottom};
        // A first label centred on the page's left end may reach into the
        // free room left of the plot.
        DrawPrintTimeAxis(dc, &axis, ps, pe, Q.left);
    }

    // Offsets are clamped to ±30000 units, so times far off the page still map to small
    // coordinates.
    const auto xAt = [&](std::int64_t time) {
        const double offset = std::clamp(std::round(double(time - ps) * scale), -30000.0, 30000.0);
        return Q.left + static_cast<int>(offset);
    };
    dc.SaveDC();
    dc.IntersectClipRect(RECT{Q.left, R.top, R.right, R.bottom});
    const std::int64_t end = GetDocument()->GetEndTime();
    // The document's end is marked only when it falls on this page.
    if (end >= ps && end <= pe) {
        // Dashed: 5 units drawn in every 10.
        const int x = xAt(end);
        for (int y = R.top; y < rowsEnd; y += 10)
            dc.FillSolidRect(RECT{x, y, x + w, std::min(y + 5, rowsEnd)}, RGB(0, 0, 0));
    }
    dc.RestoreDC(-1);

    if (Option(GraphPrintOption::Flags) || Option(GraphPrintOption::Dimensioning))
        PrintFlags(dc, R, Q, ps, pe, rowsEnd, Option(GraphPrintOption::TimelineOnEachPage) || lastVertical, w, rows);
    if (Option(GraphPrintOption::Dimensioning))
        PrintDimensions(dc, R, Q, ps, v == 0, rowsEnd, rows);
    if (Option(GraphPrintOption::PageNumbers))
        PrintFooter(dc, R, p, info->dialog != nullptr ? info->dialog->m_pd.toPage : 0);
    dc.RestoreDC(saved);
}

// Flags from start to end are scanned in list order; the loop breaks at the first flag past end,
// which relies on that order.
void CVisGraph::PrintFlags(plat::DC& dc, const RECT& page, const RECT& plot, std::int64_t start, std::int64_t end,
                           int rowsEnd, bool labels, int penWidth, const std::vector<PrintedRow>& rows)
{
    const double scale = PrintScale * Time.TimeScale;
    const auto xAt = [&](std::int64_t time) {
        const double offset = std::clamp(std::round(double(time - start) * scale), -30000.0, 30000.0);
        return plot.left + static_cast<int>(offset);
    };
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(RECT{plot.left, page.top, page.right, page.bottom});
    dc.SelectObject(PrintBoldFont);
    plat::TEXTMETRICW metrics;
    dc.GetTextMetrics(&metrics);
    const std::vector<CSignal*>& signals = GetDocument()->GetSignals();
    const CFlagList& flags = GetDocument()->GetFlagList();
    for (auto it = flags.LowerBound(start); it != flags.end(); ++it) {
        const CFlag* flag = *it;
        if (flag->GetTime() > end)
            break;
        const FlagKind kind = flag->GetKind();
        if (!flag->IsVisible() || kind == FlagKind::Shading || kind == FlagKind::Empty || kind == FlagKind::Mixed)
            continue;
        // Plain flags need the Flags option; every other printed kind needs Dimensioning.
        if (kind == FlagKind::Flag ? !Option(GraphPrintOption::Flags) : !Option(GraphPrintOption::Dimensioning))
            continue;
        const int x = xAt(flag->GetTime());
        const COLORREF colour = flag->GetColor();
        // Plain flags start at the plot top, others at the page top through the chain band. The
        // lines reach one text line below rowsEnd into the label line.
        const int top = (kind == FlagKind::Flag ? plot.top : page.top) - 100;
        dc.FillSolidRect(RECT{x, top, x + penWidth, rowsEnd + metrics.tmHeight}, colour);

        if (Option(GraphPrintOption::ValuesAtFlags)) {
            dc.SelectObject(PrintFont);
            for (const PrintedRow& row : rows) {
                for (int i = row.First; i <= row.Last; ++i) {
                    CSignal* signal = signals[static_cast<std::size_t>(i)];
                    double value = 0;
                    int y = 0;
                    const RECT rowRect{plot.left, row.Top, plot.right, row.Bottom};
                    // A value label needs a sample with a number that maps to a pixel in the row.
                    // The second FindSample call fetches the value's text form.
                    if (!signal->IsShown() || !signal->FindSample(flag->GetTime(), nullptr, nullptr, nullptr, &value) ||
                        std::isnan(value) || !signal->ValueToPixel(rowRect, value, &y))
                        continue;
                    std::wstring text;
                    signal->FindSample(flag->GetTime(), nullptr, nullptr, &text, nullptr);
                    text = L" " + text + L" ";
                    const SIZE size = dc.GetTextExtent(text);
                    // The label is centred on the value but kept inside its row, and it goes left
                    // of the line when it would run past the page's right edge.
                    int top = std::clamp(y - size.cy / 2, row.Top, std::max(row.Top, row.Bottom - size.cy));
                    int left = x + 2 * penWidth;
                    if (left + size.cx > page.right)
                        left = x - 2 * penWidth - size.cx;
                    dc.FillSolidRect(RECT{left, top, left + size.cx, top + size.cy}, RGB(255, 255, 255));
                    dc.SetBkMode(TRANSPARENT);
                    dc.SetTextColor(colour);
                    dc.TextOut(left, top, text);
                }
            }
            dc.SelectObject(PrintBoldFont);
        }

        const bool dimension = kind == FlagKind::TimeMeasurement || kind == FlagKind::BinaryMeasurement;
        // Labels go on the line below the rows; a dimension whose name equals string 471 gets
        // none.
        if (labels && !(dimension && flag->GetName() == plat::LoadString(471))) {
            const std::wstring text = L" " + flag->GetName() + L" ";
            const SIZE size = dc.GetTextExtent(text);
            dc.FillSolidRect(RECT{x, rowsEnd, x + size.cx, rowsEnd + size.cy}, colour);
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(ContrastColor(colour));
            dc.TextOut(x, rowsEnd, text);
        }
    }
    dc.RestoreDC(saved);
}

// The overlay is computed with the page as its client area and the print time scale. Chain spans
// print only on the first vertical page, and signal dimensions find their rows through findRow.
void CVisGraph::PrintDimensions(plat::DC& dc, const RECT& page, const RECT& plot, std::int64_t start, bool firstPage,
                                int rowsEnd, const std::vector<PrintedRow>& rows)
{
    CKelvoraDoc* document = GetDocument();
    const int levels = document->GetFlagList().GetLevelCount();
    FlagOverlayLayout layout;
    layout.client = page;
    layout.plotLeft = plot.left;
    layout.plotRight = plot.right;
    layout.rowAreaHeight = page.bottom;
    layout.levelCount = levels;
    layout.visibleStart = start;
    layout.timeScale = PrintScale * Time.TimeScale;
    const CFlagOverlay overlay(document->GetFlagList(), layout);
    const RECT chainClip{plot.left, page.top, page.right, page.bottom};
    if (firstPage) {
        for (const FlagSpan& span : overlay.GetChainSpans())
            DrawTimeSpan(dc, RECT{span.left, page.top + span.top, span.right, page.top + span.bottom}, chainClip,
                         span.length, RGB(255, 255, 255), true, &PrintFont);
    }
    const std::vector<CSignal*>& signals = document->GetSignals();
    // findRow walks the printed rows the way PrintPage does and answers the line of the given
    // signal.
    const SignalRowFinder findRow = [&](const CSignal* signal, int* top, int* bottom) {
        const CVisGraphRows graphRows = MakeRows();
        for (const PrintedRow& row : rows) {
            int lineTop = row.Top;
            for (int i = row.First; i <= row.Last; ++i) {
                if (!signals[static_cast<std::size_t>(i)]->IsShown())
                    continue;
                const int lineBottom = lineTop + graphRows.GetLineHeight(i);
                if (signals[static_cast<std::size_t>(i)] == signal) {
                    *top = lineTop;
                    *bottom = lineBottom;
                    return true;
                }
                lineTop = lineBottom;
            }
        }
        return false;
    };
    RECT signalClip = plot;
    // Signal spans are clipped below the chain band, but never below rowsEnd.
    signalClip.top = std::min(page.top + levels * CVisGraphLayout::ChainLevelHeight + 5, rowsEnd);
    for (const FlagSpan& span : overlay.GetSignalDimensionSpans(findRow)) {
        CSignal* signal = span.from->GetSignal();
        // Background-coloured measurements take the signal's curve colour; the others are white.
        const COLORREF colour = span.from->IsBkColored() ? signal->GetCurveColor() : RGB(255, 255, 255);
        DrawTimeSpan(dc, RECT{span.left, span.top, span.right, span.bottom}, signalClip, span.length, colour, false,
                     &PrintFont);
    }
}

void CVisGraph::PrintFooter(plat::DC& dc, const RECT& page, int pageNumber, int pageCount)
{
    const int saved = dc.SaveDC();
    // The clip is removed so the footer can draw in the space SetupPage kept below PageRect.
    dc.SelectClipRect(nullptr);
    dc.SelectObject(PrintFont);
    DrawPrintFooter(dc, page, GetDocument()->GetTitle(), pageNumber, pageCount);
    dc.RestoreDC(saved);
}
