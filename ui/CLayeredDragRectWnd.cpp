/*
 * Draws the drag rectangle as a translucent layered popup that the whole process shares.
 * ShowDragRect creates the window on first use and then shows or hides it. ShowAt stores the
 * caption and hint flags, moves the window and repaints it at once. OnPaint reads those flags to
 * draw the black frame, the inner area and, optionally, the hint.
 */
#include "ui/CLayeredDragRectWnd.h"

#include "core/ResourceString.h"
#include "ui/gfx/GraphEx.h"
#include "platform/DC.h"
#include "platform/MainFrameWnd.h"
#include "platform/OverlayWindow.h"
#include "platform/SystemColors.h"
#include "platform/SystemLibrary.h"

namespace {

constexpr UINT IDS_AVOID_DOCKING_HINT = 10010;
// One alpha for the whole window: 128 of 255 lets the windows beneath show through at about half
// strength.
constexpr BYTE DragRectAlpha = 128;

} // namespace

bool CLayeredDragRectWnd::Create()
{
    // The window starts 1 by 1 and hidden; ShowAt gives it its real place.
    if (!plat::Wnd::Create(nullptr, 0, RECT{0, 0, 1, 1}, plat::WS_POPUP))
        return false;
    // Owned by the main window when there is one: it stays with the program's
    // windows and goes with the main window.
    plat::MakeOverlayWindow(*this, plat::MainFrameWnd::GetMainWindow());
    GraphEx_SetLayeredWindowAttributes(this, 0, DragRectAlpha, plat::LWA_ALPHA);
    return true;
}

void CLayeredDragRectWnd::ShowAt(const RECT& rect, bool captionBand, bool hintText)
{
    m_captionBand = captionBand;
    m_hintText = hintText;
    MoveWindow(rect, false);
    plat::ShowOverlayWindow(*this);
    Invalidate();
    UpdateWindow();
}

void CLayeredDragRectWnd::Hide()
{
    m_hintText = false;
    Invalidate();
    UpdateWindow();
    ShowWindow(SW_HIDE);
}

bool CLayeredDragRectWnd::OnEraseBkgnd(plat::DC&)
{
    // Returning true skips erasing, since OnPaint fills every pixel of the client.
    return true;
}

void CLayeredDragRectWnd::OnPaint(plat::DC& dc)
{
    // The window layer already paints through an off-screen buffer.
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, RGB(0, 0, 0));
    // The top band is the caption height plus 2 when a caption is asked for, and otherwise the
    // same 6 pixels as the other sides. With a caption of 18 the band is 20, so the inner area is
    // drawn only when the client is wider than 14 and taller than 28.
    const int band = m_captionBand ? plat::GetSystemMetrics(SM_CYCAPTION) + 2 : 6;
    if (client.Width() <= 14 || client.Height() <= band + 8)
        return;
    RECT inner{client.left + 6, client.top + band, client.right - 6, client.bottom - 6};
    dc.FillSolidRect(inner, plat::GetSysColor(COLOR_BTNFACE));
    inner = RECT{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
    dc.FillSolidRect(inner, plat::GetSysColor(COLOR_BTNSHADOW));
    if (!m_hintText)
        return;
    // The hint sits 10 pixels inside the inner area and is word-wrapped, centred and cut with an
    // ellipsis.
    RECT text{inner.left + 10, inner.top + 10, inner.right - 10, inner.bottom - 10};
    const int saved = dc.SaveDC();
    dc.SelectObject(*GetDefaultFont());
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(LoadResourceString(IDS_AVOID_DOCKING_HINT), &text, DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_END_ELLIPSIS);
    dc.RestoreDC(saved);
}

CLayeredDragRectWnd& GetDragRectWnd()
{
    // Lives until the process ends, like the window system behind it.
    static auto* window = new CLayeredDragRectWnd;
    return *window;
}

bool ShowDragRect(const RECT& rect, bool captionBand, bool hint, bool hide)
{
    if (!IsHighColorDisplay())
        return false;
    CLayeredDragRectWnd& window = GetDragRectWnd();
    if (hide) {
        // Hiding before the window exists creates nothing and still answers true.
        if (window.IsCreated())
            window.Hide();
        return true;
    }
    if (!window.IsCreated())
        window.Create();
    window.ShowAt(rect, captionBand, hint);
    return true;
}
