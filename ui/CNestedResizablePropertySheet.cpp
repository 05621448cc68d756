/*
 * On each resize, the tab control and every created page keep fixed margins from the sheet's
 * edges, and the background is painted in the button face colour.
 */
#include "ui/CNestedResizablePropertySheet.h"

#include "platform/DC.h"
#include "platform/SystemColors.h"
#include "ui/ControlHelpers.h"

namespace {

// Left and top as positions, right and bottom as distances from the edges.
RECT MarginsOf(const plat::Wnd& sheet, const plat::Wnd& child, int cx, int cy)
{
    const RECT rect = GetRectInClient(sheet, child);
    return {rect.left, rect.top, cx - rect.right, cy - rect.bottom};
}

void Place(plat::Wnd& child, const RECT& margins, int cx, int cy)
{
    child.MoveWindow(margins.left, margins.top, cx - margins.right - margins.left, cy - margins.bottom - margins.top,
                     true);
}

} // namespace

CNestedResizablePropertySheet::CNestedResizablePropertySheet() = default;

bool CNestedResizablePropertySheet::OnEraseBkgnd(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_BTNFACE));
    return true;
}

void CNestedResizablePropertySheet::OnSize(UINT type, int cx, int cy)
{
    CGuiFontPropertySheet::OnSize(type, cx, cy);
    CSheetTabCtrl* tabs = GetTabControl();
    // Without tabs or a created first page there is nothing to measure or place.
    if (tabs == nullptr || GetPageCount() == 0 || !GetPage(0)->IsCreated())
        return;
    // Margins are taken once and then reused. For example, a page at (10,30,290,190) in a 300×200
    // sheet gets margins {10,30,10,10}, and at 400×250 it is placed at (10,30) with size 380×210.
    if (!m_measured) {
        m_tabMargins = MarginsOf(*this, *tabs, cx, cy);
        m_pageMargins = MarginsOf(*this, *GetPage(0), cx, cy);
        m_measured = true;
    }
    Place(*tabs, m_tabMargins, cx, cy);
    for (int i = 0; i < GetPageCount(); ++i) {
        if (GetPage(i)->IsCreated())
            Place(*GetPage(i), m_pageMargins, cx, cy);
    }
}
