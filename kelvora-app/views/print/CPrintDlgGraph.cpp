/*
 * Stores the graph print options and draws the graph print dialog's preview thumbnails. The base
 * dialog calls InitOptions to fill its option list, UpdateOptionDependencies to tie options
 * together, and DrawPage once per cell of a two-by-two preview. DrawPage reads the checked mask,
 * lets DrawPageFrame draw the numbered frame and return a content rectangle and a unit size, then
 * paints grey shapes for the timeline, signal names and traces.
 */
#include "kelvora-app/views/print/CPrintDlgGraph.h"

#include "kelvora-app/views/HalftoneFill.h"
#include "kelvora-app/views/PrintSettings.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/Resources.h"
#include "platform/SystemColors.h"

namespace {

constexpr COLORREF kGrey = RGB(0x80, 0x80, 0x80);

// True when bit number bit of mask is set; for mask 5 (binary 101), bit 2 gives true and bit 1
// gives false.
bool Bit(int mask, int bit) { return (mask >> bit & 1) != 0; }

} // namespace

int CPrintDlgGraph::GetOptions() const { return GetGraphPrintOptions(); }
void CPrintDlgGraph::SetOptions(int mask) { SetGraphPrintOptions(mask); }

void CPrintDlgGraph::InitOptions()
{
    SetWindowText(plat::LoadString(272));
    FillOptionList(plat::LoadString(273), GetGraphPrintOptions());
}

void CPrintDlgGraph::UpdateOptionDependencies()
{
    MakeDependent(GraphPrintOption::ValuesAtFlags, GraphPrintOption::Flags);
}

void CPrintDlgGraph::DrawPage(plat::DC& dc, const RECT& rect, bool firstColumn, bool firstRow)
{
    const int mask = GetCheckedMask();
    // Down first: the left column holds pages 1 and 2.
    const int number = (firstColumn ? 1 : 3) + (firstRow ? 0 : 1);
    const PageContent content = DrawPageFrame(dc, rect, firstColumn, number, Bit(mask, GraphPrintOption::FilingMargin));
    RECT r = content.Rect;
    const int u = content.Unit;
    // A unit of zero or less leaves no room to draw, so the page keeps only its frame.
    if (u <= 0)
        return;
    // Pages below the first row always get the timeline; first-row pages get it only with
    // TimelineOnEachPage. With bottom 100 and u 4, the lines sit at 99 and 94, ticks at 95, and
    // the traces end at 93.
    if (!firstRow || Bit(mask, GraphPrintOption::TimelineOnEachPage)) {
        const int lower = r.bottom - 1;
        const int upper = lower - u - 1;
        dc.FillSolidRect(RECT{r.left, lower, r.right, lower + 1}, kGrey);
        dc.FillSolidRect(RECT{r.left, upper, r.right, upper + 1}, kGrey);
        for (int x = r.left; x < r.right; x += u)
            dc.SetPixel(x, upper + 1, kGrey);
        r.bottom = upper - 1;
    }
    // Name blocks are 3u wide and u high, spaced u + 2 apart, and the traces start 2 pixels to
    // their right.
    if (firstColumn || Bit(mask, GraphPrintOption::SignalNamesOnEachPage)) {
        for (int y = r.top; y + u <= r.bottom; y += u + 2)
            dc.FillSolidRect(RECT{r.left, y, r.left + 3 * u, y + u}, kGrey);
        r.left += 3 * u + 2;
    }
    for (int y = r.top; y + u <= r.bottom; y += u + 2)
        FillHalftone(dc, RECT{r.left, y, r.right, y + u}, kGrey, RGB(255, 255, 255));
    // The flag marker is a two-pixel highlight bar 2u into the trace area, drawn on first-column
    // pages only.
    if (firstColumn && Bit(mask, GraphPrintOption::Flags))
        dc.FillSolidRect(RECT{r.left + 2 * u, r.top, r.left + 2 * u + 2, r.bottom}, plat::GetSysColor(COLOR_HIGHLIGHT));
}
