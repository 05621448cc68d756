#include "ui/CParamCellButton.h"

#include "ui/CParamListCtrl.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/Pen.h"
#include "platform/SystemColors.h"

void CParamCellButton::SetArrow(bool arrow)
{
    if (m_arrow != arrow) {
        m_arrow = arrow;
        Invalidate();
    }
}

void CParamCellButton::OnPaint(plat::DC& dc)
{
    if (!m_arrow)
        return CDialogButton::OnPaint(dc);
    RECT client;
    GetClientRect(&client);
    dc.DrawFrameControl(&client, DFC_BUTTON, DFCS_BUTTONPUSH);
    // A down-pointing triangle, row by row, in the middle of the face.
    plat::Pen pen(PS_SOLID, 1, plat::GetSysColor(COLOR_BTNTEXT));
    dc.SelectObject(pen);
    const int half = std::max(2, (client.right - client.left) / 5);
    const int cx = (client.left + client.right) / 2;
    const int top = (client.top + client.bottom) / 2 - half / 2;
    for (int i = 0; i < half; ++i) {
        dc.MoveTo(cx - half + i + 1, top + i);
        dc.LineTo(cx + half - i, top + i);
    }
}

void CParamCellButton::OnKillFocus(plat::Wnd* newWnd)
{
    CDialogButton::OnKillFocus(newWnd);
    if (auto* list = dynamic_cast<CParamListCtrl*>(GetParent()))
        list->EndEditUnlessOurs(newWnd);
}
