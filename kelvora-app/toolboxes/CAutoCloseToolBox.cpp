/*
 * Adds a pin button and a polling timer to a tool box. Arming starts the timer, each tick hides
 * the floating pane once ShouldClose holds, and docking, the pin or destruction disarm it. The pin
 * is set to the opposite of the armed state, and PopUpFloating places a hidden floating box near a
 * screen point before arming it.
 */
#include "kelvora-app/toolboxes/CAutoCloseToolBox.h"

#include "kelvora-app/toolboxes/IToolBoxHost.h"
#include "kelvora-app/views/IViewHost.h"
#include "platform/CursorPos.h"
#include "platform/GdiConstants.h"
#include "platform/MainFrameWnd.h"
#include "platform/Monitor.h"
#include "platform/SystemColors.h"

#include <algorithm>

namespace {

constexpr UINT kPinUpBitmap = 176;
constexpr UINT kPinDownBitmap = 178;

// Keeps a value within [low, high]; where the range is empty (the box is
// larger than the screen) the low bound wins, so the box starts at the
// screen's left or top edge.
int ClampLowFirst(int value, int low, int high)
{
    // With value 50, low 0 and high -100, the result is 0, not -100.
    return std::max(low, std::min(value, high));
}

} // namespace

CAutoCloseToolBox::CAutoCloseToolBox() = default;

CAutoCloseToolBox::~CAutoCloseToolBox()
{
    // Only an armed box has a running timer.
    if (m_armed && IsCreated())
        KillTimer(kCheckTimer);
}

int CAutoCloseToolBox::OnCreate()
{
    if (CToolBox::OnCreate() == -1)
        return -1;
    if (!m_pin.Create(this, kPinId, RECT{0, 0, kPinWidth, kPinHeight}, plat::WS_CHILD | plat::WS_VISIBLE))
        return -1;
    m_pin.SetBitmap(kPinUpBitmap, true);
    m_pin.SetCheckedBitmap(kPinDownBitmap, true);
    if (m_pin.GetGlyph().IsEmpty())
        return -1;
    m_pin.SetStyle(CGlyphButton::StyleFlat | CGlyphButton::StyleToggle);
    // Down means not armed, matching m_armed being false at creation.
    m_pin.SetCheck(true);
    m_pin.ShowWindow(IsFloating() ? SW_SHOW : SW_HIDE);
    return 0;
}

void CAutoCloseToolBox::OnDestroy()
{
    if (m_armed)
        KillTimer(kCheckTimer);
    m_armed = false;
    m_pin.DestroyWindow();
    CToolBox::OnDestroy();
}

void CAutoCloseToolBox::OnSize(UINT type, int cx, int cy)
{
    CToolBox::OnSize(type, cx, cy);
    if (m_pin.IsCreated())
        m_pin.MoveWindow(cx - kPinWidth, 0, kPinWidth, kPinHeight);
}

void CAutoCloseToolBox::OnDockStateChanged()
{
    // The pin only means something while the box floats.
    if (m_pin.IsCreated())
        m_pin.ShowWindow(IsFloating() ? SW_SHOW : SW_HIDE);
}

void CAutoCloseToolBox::EnableAutoClose(bool on)
{
    const bool armed = on && IsFloating();
    // Asking to arm a docked box yields false, so an unarmed docked box returns here untouched.
    if (armed == m_armed)
        return;
    m_armed = armed;
    if (armed)
        SetTimer(kCheckTimer, kCheckTimerMs);
    else
        KillTimer(kCheckTimer);
    m_pin.SetCheck(!armed);
}

bool CAutoCloseToolBox::OnNotify(WPARAM id, NMHDR* header, LRESULT* result)
{
    if (id == kPinId && header != nullptr && header->code == CGlyphButton::kClicked) {
        // The pin has toggled itself: up means close by itself.
        EnableAutoClose(!m_pin.GetCheck());
        return true;
    }
    return CToolBox::OnNotify(id, header, result);
}

void CAutoCloseToolBox::OnTimer(UINT id)
{
    // Other timers belong to the base class.
    if (id != kCheckTimer)
        return CToolBox::OnTimer(id);
    OnCheckTick();
}

bool CAutoCloseToolBox::ShouldClose(const RECT& frame, POINT cursor, bool moving, bool sizing)
{
    if (moving || sizing)
        return false;
    // Frame (100,100)-(300,200) widens to (70,70)-(330,230); a pointer at (340,150) lies outside
    // it, so the box closes.
    const RECT near{frame.left - kCloseDistance, frame.top - kCloseDistance, frame.right + kCloseDistance,
                    frame.bottom + kCloseDistance};
    return !near.Contains(cursor);
}

void CAutoCloseToolBox::OnCheckTick()
{
    // A box docked while armed disarms on its next tick, which also stops the timer.
    if (!IsFloating()) {
        EnableAutoClose(false);
        return;
    }
    IToolBoxHost* host = GetToolBoxHost();
    if (host == nullptr)
        return;
    plat::MainFrameWnd& frame = host->GetToolBoxFrame();
    const UINT id = GetDlgCtrlID();
    CMiniDockFrameEx& floating = GetFloatingFrame();
    if (!ShouldClose(frame.GetPaneFrameRect(id), plat::GetCursorPos(), floating.IsMoving(), floating.IsSizing()))
        return;
    // Disarming first stops the timer before the pane is hidden.
    EnableAutoClose(false);
    frame.ShowPane(id, false);
}

void CAutoCloseToolBox::PopUpFloating(int x, int y)
{
    IToolBoxHost* host = GetToolBoxHost();
    if (host != nullptr && x != -1 && y != -1 && IsFloating()) {
        plat::MainFrameWnd& frame = host->GetToolBoxFrame();
        const UINT id = GetDlgCtrlID();
        if (!frame.IsPaneVisible(id)) {
            const RECT screen = plat::GetVirtualScreenRect();
            const int caption = plat::GetSystemMetrics(SM_CYSMCAPTION);
            // Screen right 1920, box 300 wide, x 1800: left is min(1800,1620) = 1620. For y 500,
            // caption 20, height 200: top is 500-20-200-15 = 265, so the frame's bottom ends 15
            // pixels above the point.
            const POINT topLeft{
                ClampLowFirst(x, 0, screen.right - m_floatSize.cx),
                ClampLowFirst(y - caption - m_floatSize.cy - 15, 0, screen.bottom - caption - m_floatSize.cy)};
            frame.FloatPane(id, topLeft);
            EnableAutoClose(true);
        }
    }
    // The box is shown whether or not it was popped up.
    if (IViewHost* viewHost = GetViewHost())
        viewHost->ShowToolBox(GetDlgCtrlID());
}
