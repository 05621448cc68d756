/*
 * Shows the combo box's entries in a popup that holds the mouse capture and the focus while open,
 * reading the entries, count and font from the owning CComboBox each time. Open places and shows
 * the popup. Close hides it and reports the chosen index, or -1, to CComboBox::OnListClosed. m_top
 * is the first visible row and m_highlight the marked entry; Highlight and ScrollTo keep both
 * within the entry count and the visible rows.
 */
#include "ui/CComboListWnd.h"

#include "ui/CComboBox.h"
#include "ui/ControlHelpers.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"

#include <algorithm>

int CComboListWnd::RowHeight() const
{
    return std::max(GetFontMetrics(m_combo.GetFont()).tmHeight, 1);
}

int CComboListWnd::GetVisibleRows() const
{
    RECT client;
    GetClientRect(&client);
    // Counts the rows that fit between one-pixel top and bottom margins, at least one: a 162-pixel
    // client with 16-pixel rows gives 10.
    return std::max((client.Height() - 2) / RowHeight(), 1);
}

void CComboListWnd::Open(const RECT& screenRect, int highlight)
{
    // The popup is created on the first opening and reused after that; if creation fails, the list
    // stays closed.
    if (!IsCreated() && !Create(nullptr, 0, screenRect, plat::WS_POPUP))
        return;
    MoveWindow(screenRect);
    m_top = 0;
    m_highlight = -1;
    m_lastMouse = POINT{-1, -1};
    // Highlight clamps the preselected index into range and scrolls it into view, so -1 becomes
    // entry 0. With no entries the highlight stays -1.
    Highlight(highlight);
    m_open = true;
    // SW_SHOWNA shows the popup without activating it. The capture brings clicks outside the list
    // here, so OnLButtonDown can cancel.
    ShowWindow(SW_SHOWNA);
    SetCapture();
    SetFocus();
}

void CComboListWnd::Close(int chosen)
{
    if (!m_open)
        return;
    // m_open is cleared before ReleaseCapture, because losing the capture calls OnCaptureChanged,
    // which calls Close again; that nested call then returns at once.
    m_open = false;
    if (GetCapture() == this)
        ReleaseCapture();
    ShowWindow(SW_HIDE);
    // Reporting comes last, after the list is hidden.
    m_combo.OnListClosed(chosen);
}

int CComboListWnd::EntryAt(POINT point) const
{
    RECT client;
    GetClientRect(&client);
    // The top pixel row is the margin and maps to no entry.
    if (!client.Contains(point) || point.y < 1)
        return -1;
    // For example, m_top 5, 16-pixel rows and y 40 give 5 + 39 / 16 = 7.
    const int index = m_top + (point.y - 1) / RowHeight();
    return index < m_combo.GetCount() ? index : -1;
}

void CComboListWnd::Highlight(int index)
{
    const int count = m_combo.GetCount();
    if (count == 0)
        return;
    // An index past either end is clamped, so Down on the last entry stays there.
    m_highlight = std::clamp(index, 0, count - 1);
    const int rows = GetVisibleRows();
    // Scrolls only when the entry is off screen. With 10 rows, top 0 and highlight 12, the new top
    // is 3, making entry 12 the bottom row.
    if (m_highlight < m_top)
        ScrollTo(m_highlight);
    else if (m_highlight >= m_top + rows)
        ScrollTo(m_highlight - rows + 1);
    Invalidate();
}

void CComboListWnd::ScrollTo(int top)
{
    // The top never goes below 0 or past the point where the last page is full: 40 entries and 10
    // rows allow tops 0 to 30.
    m_top = std::clamp(top, 0, std::max(m_combo.GetCount() - GetVisibleRows(), 0));
    Invalidate();
}

void CComboListWnd::OnMouseMove(UINT, POINT point)
{
    // A window that appears under a resting mouse hears a move it did not make.
    POINT screen = point;
    ClientToScreen(&screen);
    // Dropping a repeat of the last screen position keeps the preselected entry highlighted when
    // the list opens under a still pointer.
    if (!m_open || screen == m_lastMouse)
        return;
    m_lastMouse = screen;
    const int entry = EntryAt(point);
    // Pointing outside the entries keeps the last highlight.
    if (entry != -1 && entry != m_highlight) {
        m_highlight = entry;
        Invalidate();
    }
}

void CComboListWnd::OnLButtonDown(UINT, POINT point)
{
    RECT client;
    GetClientRect(&client);
    // A press outside the client area, seen only because of the capture, cancels the choice; right
    // and middle presses come here too.
    if (m_open && !client.Contains(point))
        Close(-1);
}

void CComboListWnd::OnLButtonUp(UINT, POINT point)
{
    // A release outside, such as the one of the press that opened the list
    // in the field, leaves it open.
    const int entry = EntryAt(point);
    // A release on an entry chooses it, wherever in the list the press began.
    if (m_open && entry != -1)
        Close(entry);
}

void CComboListWnd::OnRButtonDown(UINT flags, POINT point) { OnLButtonDown(flags, point); }
void CComboListWnd::OnMButtonDown(UINT flags, POINT point) { OnLButtonDown(flags, point); }

bool CComboListWnd::OnMouseWheel(UINT, short delta, POINT)
{
    // The wheel scrolls three rows per message without moving the highlight.
    ScrollTo(m_top + (delta > 0 ? -3 : 3));
    return true;
}

void CComboListWnd::OnKeyDown(UINT virtualKey, UINT, UINT)
{
    // A page is one row less than the visible rows, and at least 1.
    const int page = std::max(GetVisibleRows() - 1, 1);
    switch (virtualKey) {
    case VK_DOWN: Highlight(m_highlight + 1); break;
    case VK_UP: Highlight(std::max(m_highlight - 1, 0)); break;
    case VK_NEXT: Highlight(m_highlight + page); break;
    case VK_PRIOR: Highlight(std::max(m_highlight - page, 0)); break;
    case VK_HOME: Highlight(0); break;
    case VK_END: Highlight(m_combo.GetCount() - 1); break;
    case VK_RETURN:
    // Enter and Tab choose the highlighted entry. With no entries m_highlight is -1, so the list
    // closes as a cancel.
    case VK_TAB: Close(m_highlight); break;
    case VK_ESCAPE:
    case VK_F1 + 3: Close(-1); break; // F4
    default: break;
    }
}

void CComboListWnd::OnCaptureChanged(plat::Wnd* newCapture)
{
    // Capture taken by any other window, or released, cancels the choice.
    if (newCapture != this)
        Close(-1);
}

bool CComboListWnd::OnEraseBkgnd(plat::DC&)
{
    return true;
}

void CComboListWnd::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    // Row texts come from the combo box through the lambda, by index.
    DrawListRows(dc, client, m_combo.GetFont(), RowHeight(), m_top, m_combo.GetCount(), m_highlight,
                 [this](int i) { return m_combo.GetLBText(i); });
}
