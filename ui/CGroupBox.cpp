/*
 * Paints the group box by hand: face colour over the client area, an etched frame whose top runs
 * through the middle of the title's height, and the title over a face-coloured band that breaks
 * the frame.
 */
#include "ui/CGroupBox.h"

#include "ui/ControlHelpers.h"
#include "ui/gfx/GraphEx.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/SystemColors.h"

bool CGroupBox::OnEraseBkgnd(plat::DC&)
{
    // Nothing is erased here, because OnPaint fills the whole client area itself.
    return true;
}

void CGroupBox::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_BTNFACE));
    const plat::Font& font = m_font != nullptr ? *m_font : *GetDefaultFont();
    const std::wstring title = GetWindowText();
    const SIZE titleSize = GetTextExtentIn(font, title);
    RECT frame{client.left, client.top + titleSize.cy / 2, client.right, client.bottom};
    dc.DrawEdge(&frame, EDGE_ETCHED, BF_RECT);
    if (title.empty())
        return;
    RECT band{client.left + 7, client.top, client.left + 9 + titleSize.cx + 2, client.top + titleSize.cy};
    dc.FillSolidRect(band, plat::GetSysColor(COLOR_BTNFACE));
    dc.SelectObject(font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(plat::GetSysColor(COLOR_BTNTEXT));
    dc.TextOut(band.left + 2, band.top, title);
}
