/*
 * Draws and drives a scroll bar of its own. Geometry is worked out as if the bar were vertical,
 * with AxisClient and FromAxis swapping x and y for a horizontal one. ThumbRect places the thumb
 * from maximum, page and position, and PositionForThumbTop inverts that while dragging. Mouse
 * input only sends scroll codes to the parent; the position changes only through SetScrollInfo.
 */
#include "ui/CScrollBarCtrl.h"

#include "platform/DC.h"
#include "platform/SystemColors.h"

#include <algorithm>
#include <utility>

namespace {
constexpr int MinThumb = 8;
}

int CScrollBarCtrl::GetMaxPosition() const
{
    // Example: maximum 99 with page 10 gives 90, so a full page stays in view. A page of 0 acts
    // like 1, and the result never drops below 0.
    return std::max(0, m_maximum - std::max(m_page - 1, 0));
}

int CScrollBarCtrl::SetScrollInfo(int maximum, int page, int position)
{
    m_maximum = std::max(maximum, 0);
    m_page = std::max(page, 0);
    // Maximum and page are stored first because the clamp depends on both.
    m_position = std::clamp(position, 0, GetMaxPosition());
    Invalidate();
    return m_position;
}

RECT CScrollBarCtrl::AxisClient() const
{
    RECT client;
    GetClientRect(&client);
    return FromAxis(client);
}

RECT CScrollBarCtrl::FromAxis(const RECT& rect) const
{
    // Swapping is its own inverse, so this call maps both into and out of the axis frame.
    return m_horizontal ? RECT{rect.top, rect.left, rect.bottom, rect.right} : rect;
}

int CScrollBarCtrl::ArrowHeight() const
{
    const RECT client = AxisClient();
    // Each arrow is as long as the bar is wide, but at most half its length, so the two never
    // overlap.
    return std::min(client.Width(), client.Height() / 2);
}

RECT CScrollBarCtrl::ThumbRect() const
{
    const RECT client = AxisClient();
    const int arrow = ArrowHeight();
    const int track = std::max(client.Height() - 2 * arrow, 0);
    const int range = m_maximum + 1;
    // Example: track 200, page 10, maximum 99 gives a thumb of 20. It never falls below 8, or
    // below the whole track when that is shorter.
    const int thumb = std::clamp(range > 0 ? track * m_page / range : track, std::min(MinThumb, track), track);
    const int travel = track - thumb;
    const int maxPosition = GetMaxPosition();
    // Example: travel 180 with position 45 of 90 puts the top at arrow plus 90.
    const int top = arrow + (maxPosition > 0 ? travel * m_position / maxPosition : 0);
    return {client.left, top, client.right, top + thumb};
}

int CScrollBarCtrl::PositionForThumbTop(int top) const
{
    const RECT client = AxisClient();
    const RECT thumb = ThumbRect();
    const int travel = client.Height() - 2 * ArrowHeight() - thumb.Height();
    if (travel <= 0)
        return 0;
    // Example: top 110, arrows 20 and travel 180 give 90 * 90 / 180 = 45.
    return std::clamp((top - ArrowHeight()) * GetMaxPosition() / travel, 0, GetMaxPosition());
}

void CScrollBarCtrl::Tell(UINT code, int position)
{
    if (plat::Wnd* parent = GetParent())
        parent->SendMessage(m_horizontal ? WM_HSCROLL : WM_VSCROLL, (static_cast<WPARAM>(position & 0xFFFF) << 16) | code,
                            reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void CScrollBarCtrl::OnLButtonDown(UINT, POINT point)
{
    const RECT client = AxisClient();
    const RECT thumb = ThumbRect();
    const int along = Along(point);
    // Zones are tested from the ends inwards; a press on the thumb itself starts a drag.
    if (along < ArrowHeight()) {
        Tell(SB_LINEUP, 0);
    } else if (along >= client.bottom - ArrowHeight()) {
        Tell(SB_LINEDOWN, 0);
    } else if (along < thumb.top) {
        Tell(SB_PAGEUP, 0);
    } else if (along >= thumb.bottom) {
        Tell(SB_PAGEDOWN, 0);
    } else {
        m_dragging = true;
        // The offset keeps the grabbed point under the cursor instead of snapping the thumb's top
        // to it.
        m_dragOffset = along - thumb.top;
        SetCapture();
    }
}

void CScrollBarCtrl::OnMouseMove(UINT, POINT point)
{
    if (m_dragging)
        Tell(SB_THUMBTRACK, PositionForThumbTop(Along(point) - m_dragOffset));
}

void CScrollBarCtrl::OnLButtonUp(UINT, POINT point)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    if (GetCapture() == this)
        ReleaseCapture();
    Tell(SB_THUMBPOSITION, PositionForThumbTop(Along(point) - m_dragOffset));
}

bool CScrollBarCtrl::OnEraseBkgnd(plat::DC&)
{
    return true;
}

void CScrollBarCtrl::OnPaint(plat::DC& dc)
{
    const RECT client = AxisClient();
    dc.FillSolidRect(FromAxis(client), plat::GetSysColor(COLOR_SCROLLBAR));
    const int arrow = ArrowHeight();
    const COLORREF face = plat::GetSysColor(COLOR_BTNFACE);
    const COLORREF glyph = plat::GetSysColor(COLOR_BTNTEXT);
    dc.SelectObject(plat::Pen(PS_SOLID, 1, glyph));
    dc.SelectObject(plat::Brush(glyph));
    // One pass per arrow draws a triangle pointing toward its end. For a horizontal bar its points
    // are swapped like the rectangles.
    for (bool up : {true, false}) {
        const RECT button = up ? RECT{client.left, client.top, client.right, client.top + arrow}
                               : RECT{client.left, client.bottom - arrow, client.right, client.bottom};
        dc.FillSolidRect(FromAxis(button), face);
        const int cx = (button.left + button.right) / 2;
        const int cy = (button.top + button.bottom) / 2;
        const int half = std::max(button.Width() / 4, 2);
        POINT points[3] = {{cx - half, up ? cy + half / 2 : cy - half / 2},
                           {cx + half, up ? cy + half / 2 : cy - half / 2},
                           {cx, up ? cy - half / 2 : cy + half / 2}};
        if (m_horizontal)
            for (POINT& p : points)
                std::swap(p.x, p.y);
        dc.Polygon(points, 3);
    }
    const RECT thumb = ThumbRect();
    dc.FillSolidRect(FromAxis(RECT{thumb.left + 2, thumb.top + 1, thumb.right - 2, thumb.bottom - 1}),
                     plat::GetSysColor(COLOR_BTNSHADOW));
}
