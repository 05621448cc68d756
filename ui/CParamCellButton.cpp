/*
 * Shows the edited cell's button either as its "..." text or as a down arrow inset from the edges.
 * It ends the list's edit when the focus leaves for a window that is not one of the list's
 * editors.
 */
#include "ui/CParamCellButton.h"

#include "ui/CParamListCtrl.h"
#include "ui/ControlHelpers.h"
#include "platform/DC.h"
#include "platform/SystemColors.h"

namespace {
constexpr int kArrowInset = 4;
}

void CParamCellButton::SetArrow(bool arrow)
{
    m_arrow = arrow;
    // The arrow form has no text, so only the drawn arrow shows.
    SetText(arrow ? L"" : L"...");
}

void CParamCellButton::OnPaint(plat::DC& dc)
{
    CDialogButton::OnPaint(dc);
    if (!m_arrow)
        return;
    RECT client;
    GetClientRect(&client);
    const RECT area{client.left + kArrowInset, client.top + kArrowInset, client.right - kArrowInset,
                    client.bottom - kArrowInset};
    // The arrow is drawn in grey text colour while the button is disabled.
    DrawDownArrow(dc, area, plat::GetSysColor(IsWindowEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
}

void CParamCellButton::OnKillFocus(plat::Wnd* newWnd)
{
    CDialogButton::OnKillFocus(newWnd);
    if (auto* list = dynamic_cast<CParamListCtrl*>(GetParent()))
        list->EndEditUnlessOurs(newWnd);
}
