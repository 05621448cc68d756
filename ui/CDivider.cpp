/*
 * A bar dragged along one axis to divide its parent. A left press runs Drag, whose capture loop
 * sends messages to OnDragMessage. Each mouse position is clamped to m_dragMinimum..m_dragMaximum
 * and a tracking rectangle follows it, drawn by ShowDragRect or, failing that, by halftone
 * inversion through m_screen. When the loop ends, MoveToDragPosition places the bar and sends
 * kPositionChanged with GetPosition to the parent.
 */
#include "ui/CDivider.h"

#include "core/MessageTarget.h"
#include "ui/gfx/GraphEx.h"
#include "ui/CLayeredDragRectWnd.h"
#include "platform/CaptureLoop.h"
#include "platform/DC.h"
#include "platform/MessageLoop.h"
#include "platform/ScreenInversion.h"
#include "platform/SystemColors.h"

#include <algorithm>

CDivider::CDivider() = default;
CDivider::~CDivider() = default;

bool CDivider::Create(DWORD style, const RECT& rect, plat::Wnd* parent, UINT id, bool horizontal, bool gripper)
{
    m_horizontal = horizontal;
    m_gripper = gripper;
    if (!plat::Wnd::Create(parent, id, rect, style))
        return false;
    // The cursor follows the axis of motion: a horizontal bar moves up and down.
    SetCursor(horizontal ? plat::IDC_SIZENS : plat::IDC_SIZEWE);
    return true;
}

int CDivider::GetPosition() const
{
    // The placement itself is the position: every move of the bar, by a
    // drag or by the parent's layout, shows in it.
    plat::Wnd* parent = GetParent();
    if (!IsCreated() || parent == nullptr)
        return 0;
    RECT window;
    GetWindowRect(&window);
    POINT topLeft{window.left, window.top};
    parent->ScreenToClient(&topLeft);
    return m_horizontal ? topLeft.y : topLeft.x;
}

void CDivider::SetMinBefore(int distance) { m_minBefore = distance; }
void CDivider::SetMinAfter(int distance) { m_minAfter = distance; }

void CDivider::OnLButtonDown(UINT flags, POINT point)
{
    POINT screenPoint = point;
    ClientToScreen(&screenPoint);
    Drag(screenPoint);
    plat::Wnd::OnLButtonDown(flags, point);
}

void CDivider::Drag(POINT screenPoint)
{
    plat::Wnd* parent = GetParent();
    // The screen must be current before anything is drawn over it; a quit
    // request means no drag starts.
    if (parent == nullptr || !plat::PumpPaintMessages())
        return;
    if (!CanUseLayeredWindows())
        m_screen = std::make_unique<plat::ScreenInversion>();

    RECT window;
    GetWindowRect(&window);
    m_dragPosition = m_horizontal ? screenPoint.y : screenPoint.x;
    // m_grabOffset keeps the pressed point under the mouse: a bar at left 200 pressed at x 203
    // gives 3.
    m_grabOffset = m_dragPosition - (m_horizontal ? window.top : window.left);
    RECT client;
    parent->GetClientRect(&client);
    POINT clientOrigin{0, 0};
    parent->ClientToScreen(&clientOrigin);
    // The range runs from the bar's edge at the client's start to its edge at the client's end
    // less its own thickness. With origin 100, client width 500, bar width 5 and offset 3, that is
    // 103..598; margins of 50 make it 153..548.
    const int low = m_grabOffset + (m_horizontal ? clientOrigin.y : clientOrigin.x);
    const int high = low + (m_horizontal ? client.Height() - window.Height() : client.Width() - window.Width());
    m_dragMinimum = low + m_minBefore;
    // When the margins cross, the maximum is raised to the minimum, keeping the range valid for
    // std::clamp.
    m_dragMaximum = std::max(m_dragMinimum, high - m_minAfter);

    DrawTrackingRect();
    SetCapture();
    // The handle is saved before the loop because the object itself may be gone when it returns.
    const HWND handle = GetSafeHwnd();
    plat::RunCaptureLoop(*this, [this](const plat::CaptureLoopMessage& message) { return OnDragMessage(message); });
    // A divider deleted during the drag (its view closed) is not touched again.
    if (!IsWindow(handle))
        return;
    EraseTrackingRect(true);
    if (GetCapture() == this)
        ReleaseCapture();
    m_screen.reset();
    // A window destroyed during the drag has nothing left to move.
    if (IsCreated())
        MoveToDragPosition();
}

plat::CaptureLoopAction CDivider::OnDragMessage(const plat::CaptureLoopMessage& message)
{
    switch (message.message) {
    case WM_MOUSEMOVE: {
        const int point = m_horizontal ? message.screenPoint.y : message.screenPoint.x;
        const int position = std::clamp(point, m_dragMinimum, m_dragMaximum);
        if (position != m_dragPosition) {
            EraseTrackingRect(false);
            m_dragPosition = position;
            DrawTrackingRect();
        }
        return plat::CaptureLoopAction::Swallow;
    }
    case WM_KEYDOWN:
        return message.wParam == VK_ESCAPE ? plat::CaptureLoopAction::End : plat::CaptureLoopAction::Swallow;
    case WM_LBUTTONUP:
    // Releasing the left button or pressing the right one ends the drag; other messages are
    // dispatched normally.
    case WM_RBUTTONDOWN: return plat::CaptureLoopAction::End;
    default: return plat::CaptureLoopAction::Dispatch;
    }
}

RECT CDivider::TrackingRect() const
{
    RECT rect;
    GetWindowRect(&rect);
    // offset is how far the tracked position has moved from the bar's current place, applied along
    // one axis only.
    const int offset = m_dragPosition - (m_horizontal ? rect.top : rect.left) - m_grabOffset;
    if (m_horizontal) {
        rect.top += offset;
        rect.bottom += offset;
    } else {
        rect.left += offset;
        rect.right += offset;
    }
    return rect;
}

void CDivider::DrawTrackingRect()
{
    const RECT rect = TrackingRect();
    if (ShowDragRect(rect, true, false, false) || m_screen == nullptr)
        return;
    m_screen->InvertHalftone(rect);
    m_inverted = true;
    // The inverted rectangle is remembered so that erasing inverts exactly the same pixels again.
    m_invertedRect = rect;
}

void CDivider::EraseTrackingRect(bool hide)
{
    // The translucent window simply moves to the next place; an inverted
    // rectangle is inverted once more.
    if (m_inverted) {
        m_screen->InvertHalftone(m_invertedRect);
        m_inverted = false;
    } else if (hide) {
        // The translucent window is hidden only at the end; during the drag, DrawTrackingRect just
        // moves it.
        ShowDragRect(RECT{}, false, false, true);
    }
}

void CDivider::MoveToDragPosition()
{
    RECT window;
    GetWindowRect(&window);
    // The same offset as TrackingRect, applied to the bar's placement in parent client
    // coordinates.
    const int offset = m_dragPosition - (m_horizontal ? window.top : window.left) - m_grabOffset;
    POINT topLeft{window.left, window.top};
    if (plat::Wnd* parent = GetParent())
        parent->ScreenToClient(&topLeft);
    RECT placement{topLeft.x, topLeft.y, topLeft.x + window.Width(), topLeft.y + window.Height()};
    if (m_horizontal) {
        placement.top += offset;
        placement.bottom += offset;
    } else {
        placement.left += offset;
        placement.right += offset;
    }
    MoveWindow(placement, true);

    DividerNotification notification;
    notification.header.code = kPositionChanged;
    // GetPosition reads the placement just set by MoveWindow.
    notification.position = GetPosition();
    NotifyParent(notification.header);
}

void CDivider::OnSize(UINT type, int cx, int cy)
{
    plat::Wnd::OnSize(type, cx, cy);
    // The grip is centred, so a resize redraws the whole bar.
    Invalidate();
}

bool CDivider::OnEraseBkgnd(plat::DC&)
{
    // The paint covers every pixel.
    return true;
}

void CDivider::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    const COLORREF face = plat::GetSysColor(COLOR_BTNFACE);
    if (!m_gripper) {
        RECT edge = client;
        dc.DrawEdge(&edge, EDGE_RAISED, BF_RECT);
        dc.FillSolidRect(RECT{client.left + 2, client.top + 2, client.right - 2, client.bottom - 2}, face);
        return;
    }
    dc.FillSolidRect(client, face);
    const int x = (client.left + client.right) / 2;
    const int y = (client.top + client.bottom) / 2;
    // The grip is two raised ridges, 3 px apart and 100 px long, across the bar's centre.
    for (int line = 0; line < 2; ++line) {
        RECT grip = m_horizontal ? RECT{x - 50, y - 3 + 3 * line, x + 50, y + 3 * line}
                                 : RECT{x - 3 + 3 * line, y - 50, x + 3 * line, y + 50};
        dc.DrawEdge(&grip, BDR_RAISEDINNER, BF_RECT);
    }
}
