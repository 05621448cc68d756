/*
 * Draws its colours as equal cells laid out row by row over the client area and frames the
 * selected one. A click on a cell becomes a selection and a CGN_SELCHANGE command to the parent.
 */
#include "ui/CColorGrid.h"

#include "ui/ControlHelpers.h"
#include "platform/DC.h"
#include "platform/SystemColors.h"

CColorGrid::CColorGrid(std::vector<COLORREF> colors, int columns) : m_colors(std::move(colors)), m_columns(columns) {}

void CColorGrid::SetColors(std::vector<COLORREF> colors)
{
    m_colors = std::move(colors);
    Invalidate();
}

void CColorGrid::SetCurSel(int index)
{
    m_selection = index;
    Invalidate();
}

RECT CColorGrid::CellRect(int index) const
{
    RECT client;
    GetClientRect(&client);
    // Rows are rounded up, and the cell size divides the client evenly, dropping remainders. For
    // example, 48 colours in 8 columns on 160 by 120 pixels give 20-pixel cells, and index 9 lies
    // at (20, 20). An empty grid gets zero height.
    const int rows = (static_cast<int>(m_colors.size()) + m_columns - 1) / m_columns;
    const int width = client.Width() / m_columns;
    const int height = rows > 0 ? client.Height() / rows : 0;
    const int x = (index % m_columns) * width;
    const int y = (index / m_columns) * height;
    return {x, y, x + width, y + height};
}

int CColorGrid::CellAt(POINT point) const
{
    for (int i = 0; i < static_cast<int>(m_colors.size()); ++i) {
        if (CellRect(i).Contains(point))
            return i;
    }
    return -1;
}

void CColorGrid::OnLButtonDown(UINT, POINT point)
{
    const int cell = CellAt(point);
    // A click between or past the cells changes nothing.
    if (cell == -1)
        return;
    SetCurSel(cell);
    NotifyParentCommand(*this, CGN_SELCHANGE);
}

bool CColorGrid::OnEraseBkgnd(plat::DC&)
{
    return true;
}

void CColorGrid::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_BTNFACE));
    for (int i = 0; i < static_cast<int>(m_colors.size()); ++i) {
        const RECT cell = CellRect(i);
        const RECT swatch{cell.left + 3, cell.top + 3, cell.right - 3, cell.bottom - 3};
        // The selection frame sits in the 3-pixel gap around the swatch, so it never covers the
        // colour.
        if (i == m_selection)
            dc.FrameRect(RECT{cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1},
                         plat::Brush(plat::GetSysColor(COLOR_WINDOWTEXT)));
        dc.FillSolidRect(swatch, m_colors[static_cast<std::size_t>(i)]);
        dc.Draw3dRect(swatch, plat::GetSysColor(COLOR_BTNSHADOW), plat::GetSysColor(COLOR_BTNHIGHLIGHT));
    }
}
