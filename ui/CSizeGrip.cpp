/*
 * A grip window of scroll-bar width, clipped to a triangle, placed in the parent's lower right
 * corner. A press records the parent's client size and the screen point. Each move then resizes
 * the parent by the mouse's travel, and release ends the drag. OnParentSize must follow each size
 * change of the parent to keep the grip in its corner.
 */
#include "ui/CSizeGrip.h"

#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/Pen.h"
#include "platform/SystemColors.h"
#include "platform/WindowFrame.h"

#include <algorithm>
#include <vector>

bool CSizeGrip::Create(plat::Wnd* parent)
{
    m_parent = parent;
    // m_parent is stored first because CornerRect reads it.
    if (parent == nullptr || !plat::Wnd::Create(parent, 0, CornerRect(), plat::WS_CHILD | plat::WS_VISIBLE))
        return false;
    SetCursor(plat::IDC_SIZENWSE);
    // Only the triangle below the diagonal from the upper right to the lower
    // left corner belongs to the grip: row y keeps x from s - y on.
    const int s = plat::GetSystemMetrics(SM_CXVSCROLL);
    m_region.clear();
    // Example: with s 17, row 0 is empty and row 16 spans 1..17, leaving the lower right half.
    for (int y = 0; y < s; ++y)
        m_region.push_back(RECT{s - y, y, s, y + 1});
    plat::SetWindowRegion(*this, m_region);
    return true;
}

RECT CSizeGrip::CornerRect() const
{
    RECT client{};
    if (m_parent != nullptr)
        m_parent->GetClientRect(&client);
    const int s = plat::GetSystemMetrics(SM_CXVSCROLL);
    return RECT{client.right - s, client.bottom - s, client.right, client.bottom};
}

void CSizeGrip::OnParentSize()
{
    if (m_parent == nullptr)
        return;
    MoveWindow(CornerRect());
    // A maximised parent gets no grip. Otherwise a visible grip repaints in place, and a hidden
    // one is shown again.
    if (plat::IsZoomed(*m_parent))
        ShowWindow(SW_HIDE);
    else if (IsWindowVisible())
        Invalidate();
    else
        ShowWindow(SW_SHOW);
}

bool CSizeGrip::OnEraseBkgnd(plat::DC&)
{
    return true;
}

void CSizeGrip::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_BTNFACE));
    // Diagonal ridges, light above dark, as the classic grip shows them.
    const int s = client.Width();
    // Ridges fall every 4 pixels from the corner, each one light line followed by two dark ones.
    for (int offset = 3; offset < s; offset += 4) {
        dc.SelectObject(plat::Pen(PS_SOLID, 1, plat::GetSysColor(COLOR_BTNHIGHLIGHT)));
        dc.MoveTo(s - offset, s);
        dc.LineTo(s, s - offset);
        dc.SelectObject(plat::Pen(PS_SOLID, 1, plat::GetSysColor(COLOR_BTNSHADOW)));
        dc.MoveTo(s - offset + 1, s);
        dc.LineTo(s, s - offset + 1);
        dc.MoveTo(s - offset + 2, s);
        dc.LineTo(s, s - offset + 2);
    }
}

void CSizeGrip::OnLButtonDown(UINT, POINT point)
{
    if (m_parent == nullptr)
        return;
    RECT parent;
    m_parent->GetClientRect(&parent);
    m_startSize = SIZE{parent.Width(), parent.Height()};
    m_grab = point;
    ClientToScreen(&m_grab);
    m_dragging = true;
    SetCapture();
}

void CSizeGrip::OnMouseMove(UINT, POINT point)
{
    if (!m_dragging)
        return;
    ClientToScreen(&point);
    RECT window;
    m_parent->GetWindowRect(&window);
    const SIZE least = plat::GetMinTrackSize(*m_parent);
    // The travel since the press, in screen coordinates, is added to the size taken then. Each
    // side is held at the parent's minimum track size or more.
    const int width = std::max<int>(least.cx, m_startSize.cx + point.x - m_grab.x);
    const int height = std::max<int>(least.cy, m_startSize.cy + point.y - m_grab.y);
    m_parent->MoveWindow(window.left, window.top, width, height);
}

void CSizeGrip::OnLButtonUp(UINT, POINT)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    if (GetCapture() == this)
        ReleaseCapture();
}
