/*
 * Paints a dialog label: OnEraseBkgnd skips erasing because OnPaint fills the whole client with
 * the button face, then draws the text word-wrapped in the given or default font, gray when
 * disabled. Every '&' is dropped first, so "A&&B" shows as "AB".
 */
#include "ui/CStaticCtrl.h"

#include "ui/gfx/GraphEx.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/SystemColors.h"

#include <algorithm>

bool CStaticCtrl::OnEraseBkgnd(plat::DC&)
{
    return true;
}

void CStaticCtrl::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_BTNFACE));
    dc.SelectObject(m_font != nullptr ? *m_font : *GetDefaultFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(plat::GetSysColor(IsWindowEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    std::wstring shown = GetWindowText();
    shown.erase(std::remove(shown.begin(), shown.end(), L'&'), shown.end());
    dc.DrawText(shown, &client, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}
