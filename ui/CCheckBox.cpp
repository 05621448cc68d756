/*
 * Draws and drives a self-painted check box or radio button. Clicks released inside it and Space
 * go through Click, which sets the check with SetCheck and then sends BN_CLICKED to the parent.
 * Checking a radio button unchecks the other CCheckBox siblings of its group under the same
 * parent.
 */
#include "ui/CCheckBox.h"

#include "ui/ControlHelpers.h"
#include "ui/gfx/GraphEx.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/SystemColors.h"
#include "platform/WindowFrame.h"

void CCheckBox::SetCheck(bool checked)
{
    m_checked = checked;
    Invalidate();
    // Only checking a radio button touches siblings; unchecking one never checks another.
    if (!checked || !IsRadio() || GetParent() == nullptr)
        return;
    for (plat::Wnd* sibling : plat::GetChildWindows(*GetParent()))
        if (auto* other = dynamic_cast<CCheckBox*>(sibling); other != nullptr && other != this && other->m_group == m_group)
            if (other->m_checked) {
                other->m_checked = false;
                other->Invalidate();
            }
}

void CCheckBox::Click()
{
    if (!IsWindowEnabled())
        return;
    // A radio button always ends checked, so clicking a checked one only repeats the notification.
    SetCheck(IsRadio() ? true : !m_checked);
    NotifyParentCommand(*this, BN_CLICKED);
}

void CCheckBox::OnLButtonUp(UINT, POINT point)
{
    RECT client;
    GetClientRect(&client);
    // Focus moves on every release, but a release dragged outside the control does not click.
    SetFocus();
    if (client.Contains(point))
        Click();
}

void CCheckBox::OnChar(UINT character, UINT, UINT)
{
    if (character == L' ')
        Click();
    else
        ForwardDialogKey(*this, character);
}

void CCheckBox::OnSetFocus(plat::Wnd* oldWnd)
{
    plat::Wnd::OnSetFocus(oldWnd);
    // The focus rectangle is drawn in OnPaint, so each focus change must repaint.
    Invalidate();
}

void CCheckBox::OnKillFocus(plat::Wnd* newWnd)
{
    plat::Wnd::OnKillFocus(newWnd);
    Invalidate();
}

bool CCheckBox::OnEraseBkgnd(plat::DC&)
{
    // OnPaint fills the whole client area itself.
    return true;
}

void CCheckBox::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_BTNFACE));
    const int box = 13;
    // The 13-pixel box is centred vertically: in a client area 21 high it spans 4 to 17.
    RECT mark{0, (client.Height() - box) / 2, box, (client.Height() - box) / 2 + box};
    dc.DrawFrameControl(&mark, DFC_BUTTON,
                        (IsRadio() ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) | (m_checked ? DFCS_CHECKED : 0) |
                            (IsWindowEnabled() ? 0 : DFCS_INACTIVE));
    dc.SelectObject(m_font != nullptr ? *m_font : *GetDefaultFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(plat::GetSysColor(IsWindowEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    RECT text{box + 4, client.top, client.right, client.bottom};
    dc.DrawText(GetWindowText(), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (GetFocus() == this)
        dc.DrawFocusRect(RECT{text.left - 1, client.top + 1, client.right, client.bottom - 1});
}
