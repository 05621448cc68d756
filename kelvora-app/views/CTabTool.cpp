/*
 * Draws a strip of named tabs that two arrow buttons at its right end scroll sideways, and tells
 * the parent when the current tab changes. DrawTab both paints and measures a tab and answers
 * where the next one starts, so WalkTabs, PaintStrip and the hit test in Press all lay tabs out
 * the same way from m_scrollOffset. Painting goes through an off-screen bitmap and draws the
 * current tab last, over its neighbours. A held arrow scrolls once at the press and then repeats
 * from a timer after a delay, while the pointer stays on it.
 */
#include "kelvora-app/views/CTabTool.h"

#include "ui/gfx/GraphEx.h"
#include "ui/gfx/GraphExDraw.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/SystemColors.h"

#include <algorithm>
#include <climits>

namespace {

void SelectDefaultFont(plat::DC& dc)
{
    if (plat::Font* font = GetDefaultFont(); font != nullptr && !font->IsEmpty())
        dc.SelectObject(*font);
}

} // namespace

CTabTool::CTabTool()
{
    // The strip height is the default font's line height plus 3, and it is also the width and
    // height of each arrow button.
    plat::DC info;
    SelectDefaultFont(info);
    plat::TEXTMETRICW metrics;
    info.GetTextMetrics(&metrics);
    m_height = metrics.tmHeight + 3;
}

void CTabTool::AddTab(const std::wstring& name)
{
    m_names.push_back(name);
    // The first tab added becomes current, and the parent is notified with old index -1.
    if (m_current == -1)
        SetCurSel(0);
    Invalidate();
}

void CTabTool::SetCurSel(int index)
{
    const int old = m_current;
    m_current = index;
    Invalidate();
    // The parent is notified on every call, even when the index is unchanged.
    NMTABTOOL info;
    info.hdr.code = kSelectionChanged;
    info.newIndex = index;
    info.oldIndex = old;
    NotifyParent(info.hdr);
}

RECT CTabTool::GetForwardArrowRect() const
{
    RECT client;
    GetClientRect(&client);
    return RECT{client.right - m_height, 0, client.right, m_height};
}

RECT CTabTool::GetBackArrowRect() const
{
    RECT client;
    GetClientRect(&client);
    // Both arrows are squares of the strip height; the back arrow sits just left of the forward
    // one.
    return RECT{client.right - 2 * m_height, 0, client.right - m_height, m_height};
}

int CTabTool::DrawTab(plat::DC& dc, int x, int index, bool draw, COLORREF fill) const
{
    const std::wstring& name = m_names[std::size_t(index)];
    const SIZE extent = dc.GetTextExtent(name);
    const int cx = extent.cx;
    const int cy = extent.cy;
    const int y = -1;
    const int h = m_height;
    // Both styles give the same advance for the same text: with h = 16 and text 40 wide, the next
    // tab starts 40 + 15 = 55 past x here, and 8 + 40 + 3 + 4 = 55 past x below.
    if (CanUseLayeredWindows()) {
        if (draw) {
            const POINT outline[] = {{x + 1, y},           {x + 1, y + cy - 1},       {x + 3, y + cy + 1},
                                     {x + cx + 5, y + cy + 1}, {x + cx + 7, y + cy}, {x + cx + 7 + cy, y}};
            FillGradientPolygon(dc, outline, 6, fill, BlendColor(plat::GetSysColor(COLOR_BTNFACE), fill, 2),
                                POINT{x, y}, POINT{x, y + cy + 1}, plat::GetSysColor(COLOR_BTNSHADOW));
            dc.TextOut(x + 5, y + 1, name);
        }
        return x + cx + 15;
    }
    if (draw) {
        const POINT outline[] = {
            {x, y}, {x + h / 2 - 1, y + cy + 1}, {x + h / 2 + cx + 3, y + cy + 1}, {x + 2 * (h / 2) + cx + 2, y}};
        const plat::Pen oldPen = dc.SelectObject(plat::Pen(PS_SOLID, 1, plat::GetSysColor(COLOR_BTNTEXT)));
        const plat::Brush oldBrush = dc.SelectObject(plat::Brush(fill));
        dc.Polygon(outline, 4);
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
        dc.TextOut(x + h / 2 + 1, y + 1, name);
    }
    return x + h / 2 + cx + 3 + h / 4;
}

int CTabTool::WalkTabs(plat::DC& dc, bool draw, int* currentX)
{
    RECT client;
    GetClientRect(&client);
    *currentX = INT_MIN;
    int x = client.left - m_scrollOffset;
    m_canScrollForward = false;
    for (int i = 0; i < int(m_names.size()); ++i) {
        // The current tab is only measured here; its position goes back through currentX so that
        // PaintStrip draws it last and on top.
        if (i == m_current) {
            *currentX = x;
            x = DrawTab(dc, x, i, false, 0);
        } else {
            x = DrawTab(dc, x, i, draw, plat::GetSysColor(COLOR_BTNFACE));
        }
        // Forward scrolling stays possible while the last walked tab, plus both arrows and a
        // margin of 10, reaches past the right edge; the walk stops at the first tab ending beyond
        // that edge, since no later tab can show.
        m_canScrollForward = x + 2 * m_height + 10 > client.right;
        if (x > client.right)
            break;
    }
    return x;
}

void CTabTool::PaintStrip(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    int currentX = INT_MIN;
    // Each pass repaints from scratch, because a pass may shrink m_scrollOffset.
    for (;;) {
        FillHalftoneBackground(dc, client, true);
        SelectDefaultFont(dc);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(plat::GetSysColor(COLOR_BTNTEXT));
        const int end = WalkTabs(dc, true, &currentX);
        // Scrolling back must not leave empty room at the right end. No room
        // left means done: taking back nothing would walk the tabs forever.
        const int room = client.right - (end + 2 * m_height + 10);
        // With a right edge of 300, h = 16 and tabs ending at 200, room is 300 - 242 = 58, so an
        // offset of 100 drops to 42; the next pass ends the tabs at 258 with no room left.
        if (m_scrollOffset <= 0 || room <= 0)
            break;
        m_scrollOffset = std::max(0, m_scrollOffset - room);
    }
    if (currentX != INT_MIN) {
        dc.SetTextColor(plat::GetSysColor(COLOR_WINDOWTEXT));
        DrawTab(dc, currentX, m_current, true, plat::GetSysColor(COLOR_WINDOW));
    }
    if (ArrowsShown()) {
        RECT forward = GetForwardArrowRect();
        RECT back = GetBackArrowRect();
        UINT forwardState = DFCS_SCROLLRIGHT;
        // A held arrow looks pushed only while the pointer is on it, and it is never drawn
        // inactive while it is held.
        if (m_forwardPressed && m_insideForward)
            forwardState |= DFCS_PUSHED;
        if (!m_canScrollForward && !m_forwardPressed)
            forwardState |= DFCS_INACTIVE;
        UINT backState = DFCS_SCROLLLEFT;
        if (m_backPressed && m_insideBack)
            backState |= DFCS_PUSHED;
        if (m_scrollOffset <= 0 && !m_backPressed)
            backState |= DFCS_INACTIVE;
        dc.DrawFrameControl(&forward, DFC_SCROLL, forwardState);
        dc.DrawFrameControl(&back, DFC_SCROLL, backState);
    }
}

void CTabTool::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    // At least 1 by 1, so that an empty client area still gives a usable buffer.
    plat::Bitmap buffer(std::max(1, int(client.right)), std::max(1, int(client.bottom)));
    plat::DC memory(buffer);
    PaintStrip(memory);
    dc.BitBlt(0, 0, client.right, client.bottom, &memory, 0, 0, SRCCOPY);
}

void CTabTool::OnSize(UINT type, int cx, int cy)
{
    plat::Wnd::OnSize(type, cx, cy);
    Invalidate();
}

void CTabTool::OnLButtonDown(UINT, POINT point) { Press(point); }

void CTabTool::OnLButtonDblClk(UINT, POINT point) { Press(point); }

void CTabTool::Press(POINT point)
{
    if (ArrowsShown() && GetForwardArrowRect().Contains(point)) {
        // A press on an arrow that cannot scroll does nothing, and it does not fall through to
        // select a tab.
        if (!m_canScrollForward)
            return;
        m_forwardPressed = true;
        m_insideForward = true;
        SetCapture();
        // One step happens at once; the timer adds more only after its delay.
        m_scrollOffset += kScrollStep;
        Invalidate();
        m_forwardTicks = 0;
        SetTimer(kForwardTimer, kRepeatMs);
        return;
    }
    if (ArrowsShown() && GetBackArrowRect().Contains(point)) {
        if (m_scrollOffset < 1)
            return;
        m_backPressed = true;
        m_insideBack = true;
        SetCapture();
        m_scrollOffset = std::max(0, m_scrollOffset - kScrollStep);
        Invalidate();
        m_backTicks = 0;
        SetTimer(kBackTimer, kRepeatMs);
        return;
    }
    // The hit test measures the tabs with the same default font used for painting, so clicks match
    // the drawn widths; a click past the last tab selects nothing.
    plat::DC info;
    SelectDefaultFont(info);
    RECT client;
    GetClientRect(&client);
    int x = client.left - m_scrollOffset;
    for (int i = 0; i < int(m_names.size()); ++i) {
        const int next = DrawTab(info, x, i, false, 0);
        if (point.x >= x && point.x < next) {
            SetCurSel(i);
            return;
        }
        x = next;
    }
}

void CTabTool::OnTimer(UINT id)
{
    if (id == kForwardTimer) {
        // The first kRepeatDelayTicks ticks only count, which gives the press a pause before
        // repeating starts.
        if (++m_forwardTicks <= kRepeatDelayTicks)
            return;
        // A repeat needs the pointer on the arrow; the forward one also stops once nothing lies
        // past the right end, and the back one clamps at 0.
        if (m_insideForward && m_canScrollForward) {
            m_scrollOffset += kScrollStep;
            Invalidate();
        }
    } else if (id == kBackTimer) {
        if (++m_backTicks <= kRepeatDelayTicks)
            return;
        if (m_insideBack) {
            m_scrollOffset = std::max(0, m_scrollOffset - kScrollStep);
            Invalidate();
        }
    } else {
        plat::Wnd::OnTimer(id);
    }
}

void CTabTool::OnMouseMove(UINT, POINT point)
{
    const bool forward = GetForwardArrowRect().Contains(point);
    const bool back = GetBackArrowRect().Contains(point);
    // Repaints only when a held arrow's pushed look changes; the inside flags also gate the
    // repeats in OnTimer.
    const bool repaint = (m_forwardPressed && forward != m_insideForward) || (m_backPressed && back != m_insideBack);
    m_insideForward = forward;
    m_insideBack = back;
    if (repaint)
        Invalidate();
}

void CTabTool::OnLButtonUp(UINT, POINT)
{
    if (m_forwardPressed) {
        m_forwardPressed = false;
        ReleaseCapture();
        KillTimer(kForwardTimer);
        Invalidate();
    }
    if (m_backPressed) {
        m_backPressed = false;
        ReleaseCapture();
        KillTimer(kBackTimer);
        Invalidate();
    }
}

void CTabTool::OnDestroy()
{
    // Only a held arrow has a running timer to kill.
    if (m_forwardPressed)
        KillTimer(kForwardTimer);
    if (m_backPressed)
        KillTimer(kBackTimer);
    plat::Wnd::OnDestroy();
}
