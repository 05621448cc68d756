/*
 * A push button painted from its state flags, with the theme when one opens and classic frame
 * drawing otherwise. Mouse input and Enter or Space become press and click through OnLButtonDown
 * and OnLButtonUp. Keys and double clicks reach these by sending mouse messages. m_tracking marks
 * a press under way, and m_pressed follows whether the pointer is over the button. Every state
 * change invalidates, and DrawFace redraws everything.
 */
#include "ui/COwnerDrawnButton.h"

#include "ui/ControlHelpers.h"
#include "ui/gfx/GraphEx.h"
#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/SystemColors.h"

namespace {

// Part and states of the themed push button.
constexpr int kPushButton = 1;
constexpr int kStateNormal = 1;
constexpr int kStateHot = 2;
constexpr int kStatePressed = 3;
constexpr int kStateDisabled = 4;
constexpr int kStateDefault = 5;

} // namespace

void COwnerDrawnButton::SetFont(const plat::Font* font)
{
    m_font = font;
    Invalidate();
}

const plat::Font& COwnerDrawnButton::GetButtonFont() const
{
    return m_font != nullptr ? *m_font : *GetDefaultFont();
}

void COwnerDrawnButton::SetFlat(bool flat)
{
    m_flat = flat;
    Invalidate();
}

void COwnerDrawnButton::SetTabStop(bool tabStop)
{
    m_tabStop = tabStop;
    Invalidate();
}

void COwnerDrawnButton::SetThemed(bool themed)
{
    m_themed = themed;
    Invalidate();
}

void COwnerDrawnButton::RestoreFocus()
{
    if (m_previousFocus != nullptr)
        m_previousFocus->SetFocus();
}

void COwnerDrawnButton::DrawContents(plat::DC&, const RECT&, RECT&, bool, bool, bool) {}

bool COwnerDrawnButton::OnEraseBkgnd(plat::DC&)
{
    return true;
}

void COwnerDrawnButton::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_BTNFACE));
    DrawFace(dc);
}

void COwnerDrawnButton::DrawFace(plat::DC& dc)
{
    // Saved so the font, colours and background mode set below are undone at the end.
    const int saved = dc.SaveDC();
    RECT item;
    GetClientRect(&item);
    RECT r = item;
    const bool disabled = !IsWindowEnabled();
    // Without a tab stop the button neither takes the default theme state nor draws a focus
    // rectangle.
    const bool focused = GetFocus() == this && m_tabStop;
    // The theme is opened on each paint and closed before the focus rectangle is drawn.
    plat::HTHEME theme = m_themed && IsUxThemeLoaded() ? GraphEx_OpenThemeData(this, L"Button") : nullptr;
    const bool themed = theme != nullptr;
    // A flat button that is neither hovered nor pressed gets no frame, only OnPaint's face colour.
    if (!m_flat || m_hot || m_pressed) {
        if (themed) {
            // Pressed beats hot, hot beats focused, and focused beats disabled.
            const int state = m_pressed ? kStatePressed
                              : m_hot   ? kStateHot
                              : focused ? kStateDefault
                              : disabled ? kStateDisabled
                                         : kStateNormal;
            const RECT clip{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            GraphEx_DrawThemeBackground(theme, &dc, kPushButton, state, &r, &clip);
        } else {
            // A focused classic button not under the mouse gets a black outline and a face one
            // pixel smaller.
            if (focused && !m_hot) {
                dc.FrameRect(r, plat::Brush(RGB(0, 0, 0)));
                r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            }
            if (m_pressed) {
                dc.FillSolidRect(r, plat::GetSysColor(COLOR_BTNFACE));
                dc.FrameRect(r, plat::Brush(plat::GetSysColor(COLOR_BTNSHADOW)));
            } else {
                RECT frame = r;
                dc.DrawFrameControl(&frame, DFC_BUTTON, DFCS_BUTTONPUSH);
            }
        }
    }
    dc.SelectObject(GetButtonFont());
    dc.SetTextColor(plat::GetSysColor(COLOR_BTNTEXT));
    dc.SetBkMode(TRANSPARENT);
    const std::wstring caption = GetWindowText();
    // The caption's rectangle (empty without a caption), centred.
    RECT text{0, 0, 0, 0};
    if (!caption.empty()) {
        text = item;
        dc.DrawText(caption, &text, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    // These offsets centre the text rectangle, rounding up. In a 100-wide item, a caption measured
    // as 0 to 40 gives dx = (100+0-0-40+1)/2 = 30, so the text spans 30 to 70. With no caption,
    // the empty rectangle lands at the item's centre.
    const int dx = (item.right + text.left - item.left - text.right + 1) / 2;
    const int dy = (item.bottom + text.top - item.top - text.bottom + 1) / 2;
    text = RECT{text.left + dx, text.top + dy, text.right + dx, text.bottom + dy};
    // Subclasses draw here and may move the text rectangle or shrink it to zero width, which
    // decides where, and whether, the caption is drawn.
    DrawContents(dc, item, text, m_pressed, disabled, themed);
    if (text.Width() > 0 && !caption.empty()) {
        const UINT format = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
        if (themed) {
            GraphEx_DrawThemeText(theme, &dc, kPushButton, disabled ? kStateDisabled : kStateNormal, caption.c_str(),
                                  -1, format, 0, &text);
        } else if (disabled) {
            // A disabled classic caption is drawn twice: the highlight at the text position and
            // the shadow one pixel up and left.
            dc.SetTextColor(plat::GetSysColor(COLOR_BTNHIGHLIGHT));
            RECT light = text;
            dc.DrawText(caption, &light, format);
            dc.SetTextColor(plat::GetSysColor(COLOR_BTNSHADOW));
            RECT dark{text.left - 1, text.top - 1, text.right - 1, text.bottom - 1};
            dc.DrawText(caption, &dark, format);
        } else {
            // The text shifts down-right by a pixel while pressed.
            RECT shown = m_pressed ? text : RECT{text.left - 1, text.top - 1, text.right - 1, text.bottom - 1};
            dc.DrawText(caption, &shown, format);
        }
    }
    if (theme != nullptr)
        GraphEx_CloseThemeData(theme);
    if (focused)
        dc.DrawFocusRect(RECT{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3});
    dc.RestoreDC(saved);
}

void COwnerDrawnButton::OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags)
{
    if (virtualKey == VK_RETURN || virtualKey == VK_SPACE) {
        // Auto-repeat sends more key-downs, but only the first presses; lParam 0 puts the press at
        // client point (0,0).
        if (!m_enterDown) {
            m_enterDown = true;
            SendMessage(WM_LBUTTONDOWN, 0, 0);
        }
        return;
    }
    plat::Wnd::OnKeyDown(virtualKey, repeatCount, flags);
}

void COwnerDrawnButton::OnKeyUp(UINT virtualKey, UINT repeatCount, UINT flags)
{
    // Only a press this key began is released, so a stray key-up falls through to the base.
    if ((virtualKey == VK_RETURN || virtualKey == VK_SPACE) && m_enterDown) {
        m_enterDown = false;
        SendMessage(WM_LBUTTONUP, 0, 0);
        return;
    }
    plat::Wnd::OnKeyUp(virtualKey, repeatCount, flags);
}

void COwnerDrawnButton::OnChar(UINT character, UINT repeatCount, UINT flags)
{
    // Enter and Space belong to the button; Esc and Tab go to the dialog.
    if (character == L'\r' || character == L' ')
        return;
    if (!ForwardDialogKey(*this, character))
        plat::Wnd::OnChar(character, repeatCount, flags);
}

void COwnerDrawnButton::OnLButtonDown(UINT, POINT)
{
    if (!IsWindowEnabled())
        return;
    if (GetFocus() != this)
        SetFocus();
    m_tracking = true;
    m_pressed = true;
    // Capture keeps the release coming even outside the button, where it cancels the click.
    SetCapture();
    Invalidate();
}

void COwnerDrawnButton::OnLButtonUp(UINT, POINT point)
{
    if (!m_tracking)
        return;
    m_tracking = false;
    m_pressed = false;
    if (GetCapture() == this)
        ReleaseCapture();
    Invalidate();
    RECT client;
    GetClientRect(&client);
    // A click needs the release inside the client and the button still enabled.
    if (client.Contains(point) && IsWindowEnabled())
        NotifyParentCommand(*this, BN_CLICKED);
}

void COwnerDrawnButton::OnLButtonDblClk(UINT flags, POINT point)
{
    // A double click arrives instead of a second button-down, so it is turned back into one.
    SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
}

void COwnerDrawnButton::OnMouseMove(UINT flags, POINT point)
{
    // The first move in sets hot and asks for a leave notification; OnMouseLeave clears hot when
    // it arrives.
    if (!m_hot) {
        m_hot = true;
        Invalidate();
        TrackMouseLeave();
    }
    if (m_tracking) {
        RECT client;
        GetClientRect(&client);
        const bool inside = client.Contains(point);
        // While tracking, leaving the client shows the button released, and coming back shows it
        // pressed again.
        if (inside != m_pressed) {
            m_pressed = inside;
            Invalidate();
        }
    }
    plat::Wnd::OnMouseMove(flags, point);
}

void COwnerDrawnButton::OnMouseLeave()
{
    m_hot = false;
    Invalidate();
}

void COwnerDrawnButton::OnSetFocus(plat::Wnd* oldWnd)
{
    m_previousFocus = oldWnd;
    plat::Wnd::OnSetFocus(oldWnd);
    Invalidate();
}

void COwnerDrawnButton::OnKillFocus(plat::Wnd* newWnd)
{
    plat::Wnd::OnKillFocus(newWnd);
    Invalidate();
}
