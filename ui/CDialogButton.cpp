/*
 * A push button that tracks a left-button press with mouse capture, draws itself sunken while
 * pressed, and reports a click to its parent through NotifyParentCommand with BN_CLICKED only when
 * the release lands inside the client area or a Space character arrives. Other characters go to
 * ForwardDialogKey. A disabled button ignores both presses and clicks.
 */
#include "ui/CDialogButton.h"

#include "ui/ControlHelpers.h"
#include "platform/DC.h"
#include "platform/SystemColors.h"

#include <algorithm>

CDialogButton::CDialogButton(std::wstring text, bool isDefault, const plat::Font* font)
    : m_text(std::move(text)), m_default(isDefault), m_font(font)
{
}

void CDialogButton::SetText(std::wstring text)
{
    m_text = std::move(text);
    Invalidate();
}

void CDialogButton::Click()
{
    if (IsWindowEnabled())
        NotifyParentCommand(*this, BN_CLICKED);
}

void CDialogButton::OnLButtonDown(UINT, POINT)
{
    // A disabled button never sets m_pressed, so the release that follows it is ignored as well.
    if (!IsWindowEnabled())
        return;
    m_pressed = true;
    SetCapture();
    Invalidate();
}

void CDialogButton::OnLButtonUp(UINT, POINT point)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    // The capture may already have been taken away, for example by another window, so it is
    // released only while this button still holds it.
    if (GetCapture() == this)
        ReleaseCapture();
    Invalidate();
    RECT client;
    GetClientRect(&client);
    // A release outside the client rectangle cancels the press: the button redraws raised, but no
    // BN_CLICKED is sent.
    if (client.Contains(point))
        Click();
}

void CDialogButton::OnChar(UINT character, UINT, UINT)
{
    if (character == L' ')
        Click();
    else
        ForwardDialogKey(*this, character);
}

bool CDialogButton::OnEraseBkgnd(plat::DC&)
{
    return true;
}

void CDialogButton::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_BTNFACE));
    // The light and dark edge colours swap while pressed, which makes the face look sunken.
    dc.Draw3dRect(client, plat::GetSysColor(m_pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT),
                  plat::GetSysColor(m_pressed ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW));
    if (m_default)
        dc.FrameRect(client, plat::Brush(plat::GetSysColor(COLOR_WINDOWFRAME)));
    if (m_font != nullptr)
        dc.SelectObject(*m_font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(plat::GetSysColor(IsWindowEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    // "&" marks the mnemonic; it is not shown.
    std::wstring shown = m_text;
    // Every '&' is dropped before drawing, so a mnemonic mark takes no room in the centred text.
    shown.erase(std::remove(shown.begin(), shown.end(), L'&'), shown.end());
    dc.DrawText(shown, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}
