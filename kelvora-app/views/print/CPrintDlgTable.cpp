/*
 * Stores the table print options and draws the table print dialog's preview thumbnails. The base
 * dialog calls InitOptions to fill its option list, UpdateOptionDependencies to tie the per-page
 * flag column option to Flags, and DrawPage for each of four preview pages. DrawPage decides from
 * the page's position and the checked mask whether the page shows a header row, a time column on
 * the left and a flag column on the right. It then fills the rest with dotted cells and optional
 * grid lines, and marks a flag row.
 */
#include "kelvora-app/views/print/CPrintDlgTable.h"

#include "kelvora-app/views/PrintSettings.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/Resources.h"
#include "platform/SystemColors.h"

namespace {

constexpr COLORREF kDark = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kLight = RGB(0xC0, 0xC0, 0xC0);

// True when bit number bit of mask is set; for mask 6, bit 1 gives true.
bool Bit(int mask, int bit) { return (mask >> bit & 1) != 0; }

} // namespace

int CPrintDlgTable::GetOptions() const { return GetTablePrintOptions(); }
void CPrintDlgTable::SetOptions(int mask) { SetTablePrintOptions(mask); }

void CPrintDlgTable::InitOptions()
{
    SetWindowText(plat::LoadString(278));
    FillOptionList(plat::LoadString(279), GetTablePrintOptions());
}

void CPrintDlgTable::UpdateOptionDependencies()
{
    MakeDependent(TablePrintOption::FlagColumnOnEachPage, TablePrintOption::Flags);
}

void CPrintDlgTable::DrawPage(plat::DC& dc, const RECT& rect, bool firstColumn, bool firstRow)
{
    const int mask = GetCheckedMask();
    // Across first: the top row holds pages 1 and 2.
    const int number = (firstRow ? 1 : 3) + (firstColumn ? 0 : 1);
    const PageContent content = DrawPageFrame(dc, rect, firstColumn, number, Bit(mask, TablePrintOption::FilingMargin));
    RECT r = content.Rect;
    const int u = content.Unit;
    // A unit of zero or less means the frame left no room, so only the frame is drawn.
    if (u <= 0)
        return;
    // The header is always on the first row of pages, and on the others only with
    // HeaderOnEachPage. The time column is always on the first column of pages, and on the others
    // only with TimeColumnOnEachPage.
    const bool header = firstRow || Bit(mask, TablePrintOption::HeaderOnEachPage);
    const bool timeColumn = firstColumn || Bit(mask, TablePrintOption::TimeColumnOnEachPage);
    // The flag column needs Flags. On first-column pages it also needs FlagColumnOnEachPage; on
    // other pages it is always drawn.
    const bool flagColumn =
        Bit(mask, TablePrintOption::Flags) && (!firstColumn || Bit(mask, TablePrintOption::FlagColumnOnEachPage));
    // With a header, body rows start one unit plus a two-pixel gap below the top.
    const int rowsTop = header ? r.top + u + 2 : r.top;
    // Header cells are 2u wide with two-pixel gaps, and only whole cells are drawn.
    if (header)
        for (int x = r.left; x + 2 * u <= r.right; x += 2 * u + 2)
            dc.FillSolidRect(RECT{x, r.top, x + 2 * u, r.top + u}, kDark);
    // Paints a full-height light column 2u wide, capped with a dark header cell when the page has
    // a header.
    const auto column = [&](int left) {
        dc.FillSolidRect(RECT{left, r.top, left + 2 * u, r.bottom}, kLight);
        if (header)
            dc.FillSolidRect(RECT{left, r.top, left + 2 * u, r.top + u}, kDark);
    };
    int cellsLeft = r.left;
    int cellsRight = r.right;
    if (timeColumn) {
        column(r.left);
        cellsLeft += 2 * u + 2;
    }
    if (flagColumn) {
        // The flag column hugs the right edge, and the cells stop 2u + 2 pixels before it.
        column(r.right - 2 * u);
        cellsRight -= 2 * u + 2;
    }
    // Rows are u apart with no gap, cells are 2u wide with a two-pixel gap. The three dots stand 2
    // pixels below the row top, right-aligned in the cell: for u 5 they sit at x + 7, x + 5 and x
    // + 3.
    for (int y = rowsTop; y + u <= r.bottom; y += u) {
        for (int x = cellsLeft; x + 2 * u <= cellsRight; x += 2 * u + 2) {
            for (int dot = 0; dot < 3; ++dot)
                dc.SetPixel(x + 2 * u - 3 - 2 * dot, y + 2, RGB(0, 0, 0));
            // Grid lines run along the bottom edge and the right edge of each cell.
            if (Bit(mask, TablePrintOption::GridLines)) {
                dc.FillSolidRect(RECT{x, y + u - 1, x + 2 * u, y + u}, kLight);
                dc.FillSolidRect(RECT{x + 2 * u - 1, y, x + 2 * u, y + u}, kLight);
            }
        }
    }
    // On first-row pages with Flags, the third body row gets a highlight band, inset 3 pixels at
    // each side and starting one pixel below the row top.
    if (firstRow && Bit(mask, TablePrintOption::Flags))
        dc.FillSolidRect(RECT{r.left + 3, rowsTop + 2 * u + 1, r.right - 3, rowsTop + 3 * u},
                         plat::GetSysColor(COLOR_HIGHLIGHT));
}
