/*
 * Shows a popup list of choices below or above a grid cell and keeps mouse capture and focus while
 * it is open. Run creates and shows the list. Mouse, keys and loss of capture then either commit
 * the selected entry through Choose or just end the loop, and ending posts WM_CLOSE. The WM_CLOSE
 * handler releases capture, sends NotifyEditEnded to the grid, destroys the window and deletes the
 * object, so a list must live on the heap and is not used after it closes.
 */
#include "ui/CChoiceDropDownList.h"

#include "ui/CPropertyCtrl.h"
#include "ui/PropertyEditing.h"
#include "platform/DC.h"
#include "platform/SystemColors.h"

#include <numeric>

namespace {
constexpr DWORD WS_BORDER = 0x00800000;
}

CChoiceDropDownList::CChoiceDropDownList() = default;

CChoiceDropDownList::~CChoiceDropDownList() = default;

RECT CChoiceDropDownList::PlaceBelowOrAbove(const RECT& cell, int height, const RECT& workArea)
{
    // The list opens upward when it would pass the bottom of the work area. A cell from 680 to 700
    // with a list 102 high passes a work area ending at 768, so the list spans 578 to 680.
    if (cell.bottom + height > workArea.bottom)
        return {cell.left, cell.top - height, cell.right, cell.top};
    return {cell.left, cell.bottom, cell.right, cell.bottom + height};
}

bool CChoiceDropDownList::Create(plat::Wnd& grid, const RECT& screenRect, std::int32_t preselect)
{
    m_grid = grid.GetSafeHwnd();
    m_entries = BuildEntries();
    // The height is the entries' heights plus 2 for the one-pixel frame above and below.
    const int height = std::accumulate(m_entries.begin(), m_entries.end(), 2,
                                       [](int sum, const Entry& entry) { return sum + entry.height; });
    const RECT workArea = GetWorkAreaNear(screenRect);
    const RECT rect = PlaceBelowOrAbove(screenRect, height, workArea);
    // A list created before is destroyed, so the same object can open again.
    if (IsCreated())
        DestroyWindow();
    if (!plat::Wnd::Create(nullptr, 0, rect, plat::WS_POPUP | WS_BORDER))
        return false;
    // The grid closes a list that is still open when it goes.
    if (auto* ctrl = dynamic_cast<CPropertyCtrl*>(&grid))
        ctrl->SetOpenList(this);
    m_selection = -1;
    // There is no break: with duplicate data the last matching entry is selected, and with no
    // match nothing is.
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].data == preselect)
            m_selection = static_cast<int>(i);
    }
    // An impossible position, so the first mouse move is always handled.
    m_lastMouse = POINT{-1, -1};
    return true;
}

void CChoiceDropDownList::Run(plat::Wnd& grid, const RECT& screenRect, std::int32_t preselect, bool openedByPress)
{
    // When a mouse press opened the list, the release of that press must not choose anything;
    // OnLButtonUp swallows it.
    m_buttonDown = openedByPress;
    if (!Create(grid, screenRect, preselect)) {
        m_grid = grid.GetSafeHwnd();
        NotifyGrid(NotifyEditEnded);
        // A failed creation still ends the edit in the grid before the object deletes itself.
        delete this;
        return;
    }
    ShowWindow(SW_SHOWNA);
    m_looping = true;
    // Capture sends every mouse message here, so clicks elsewhere reach OnOtherMouse and close the
    // list.
    SetCapture();
    SetFocus();
}

std::vector<std::int32_t> CChoiceDropDownList::GetEntryData() const
{
    std::vector<std::int32_t> data;
    for (const Entry& entry : m_entries)
        data.push_back(entry.data);
    return data;
}

int CChoiceDropDownList::EntryAt(POINT point) const
{
    // Entries start below the top frame line, matching OnPaint.
    int top = 1;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (point.y >= top && point.y < top + m_entries[i].height)
            return static_cast<int>(i);
        top += m_entries[i].height;
    }
    return -1;
}

void CChoiceDropDownList::NotifyGrid(UINT code)
{
    NMHDR header;
    header.hwndFrom = GetSafeHwnd();
    header.idFrom = GetDlgCtrlID();
    header.code = code;
    ::SendMessage(m_grid, WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&header));
}

void CChoiceDropDownList::Commit()
{
    // With no selection only the notice is sent and no value changes.
    if (m_selection >= 0)
        Choose(m_entries[static_cast<std::size_t>(m_selection)].data);
    NotifyGrid(NotifyValueCommitted);
}

void CChoiceDropDownList::EndLoop()
{
    if (!m_looping)
        return;
    // Clearing the flag before releasing capture makes the resulting capture-change call return at
    // once instead of posting a second close.
    m_looping = false;
    if (GetCapture() == this)
        ReleaseCapture();
    PostMessage(WM_CLOSE);
}

void CChoiceDropDownList::OnMouseMove(UINT, POINT point)
{
    if (!m_looping)
        return;
    POINT screen = point;
    ClientToScreen(&screen);
    // Messages that bring no real movement do not move the selection.
    if (screen == m_lastMouse)
        return;
    m_lastMouse = screen;
    const int entry = EntryAt(point);
    RECT client;
    GetClientRect(&client);
    // Outside the list, or over no entry, the last selection stays.
    if (client.Contains(point) && entry != -1 && entry != m_selection) {
        m_selection = entry;
        Invalidate();
    }
}

void CChoiceDropDownList::OnOtherMouse(UINT message, POINT point)
{
    if (!m_looping)
        return;
    // The list draws its one-pixel frame inside its client area.
    RECT window;
    GetClientRect(&window);
    // A press or release outside the list dismisses it without choosing.
    if (!window.Contains(point)) {
        EndLoop();
        return;
    }
    // Only a left release inside the list commits; other buttons inside do nothing.
    if (message == WM_LBUTTONUP) {
        Commit();
        EndLoop();
    }
}

void CChoiceDropDownList::OnLButtonUp(UINT, POINT point)
{
    if (m_looping && m_buttonDown) {
        m_buttonDown = false;
        return;
    }
    OnOtherMouse(WM_LBUTTONUP, point);
}

void CChoiceDropDownList::OnLButtonDown(UINT, POINT point) { OnOtherMouse(WM_LBUTTONDOWN, point); }
void CChoiceDropDownList::OnLButtonDblClk(UINT, POINT point) { OnOtherMouse(WM_LBUTTONDBLCLK, point); }
void CChoiceDropDownList::OnRButtonDown(UINT, POINT point) { OnOtherMouse(WM_RBUTTONDOWN, point); }
void CChoiceDropDownList::OnRButtonUp(UINT, POINT point) { OnOtherMouse(WM_RBUTTONUP, point); }
void CChoiceDropDownList::OnMButtonDown(UINT, POINT point) { OnOtherMouse(WM_MBUTTONDOWN, point); }
void CChoiceDropDownList::OnMButtonUp(UINT, POINT point) { OnOtherMouse(WM_MBUTTONUP, point); }

bool CChoiceDropDownList::OnMouseWheel(UINT, short, POINT)
{
    // Wheel messages are swallowed while the list is open.
    return true;
}

void CChoiceDropDownList::OnCaptureChanged(plat::Wnd* newCapture)
{
    if (newCapture != this)
        EndLoop();
}

void CChoiceDropDownList::OnKeyDown(UINT virtualKey, UINT, UINT)
{
    // Once chosen or dismissed the list only waits for its close, and the
    // item it would write into may be gone by then.
    if (!m_looping)
        return;
    // The list box's own keys move the selection.
    const int count = static_cast<int>(m_entries.size());
    // From no selection (-1), Down and Up both go to entry 0; on an empty list these keys change
    // nothing.
    if (virtualKey == VK_DOWN && count > 0)
        m_selection = std::min(m_selection + 1, count - 1);
    else if (virtualKey == VK_UP && count > 0)
        m_selection = std::max(m_selection - 1, 0);
    else if (virtualKey == VK_HOME && count > 0)
        m_selection = 0;
    else if (virtualKey == VK_END && count > 0)
        m_selection = count - 1;
    Invalidate();
    // Enter commits and then closes, so the grid hears NotifyValueCommitted before
    // NotifyEditEnded. Escape closes without choosing. The close handler releases capture in both
    // cases.
    if (virtualKey == VK_RETURN) {
        Commit();
        m_looping = false;
        PostMessage(WM_CLOSE);
    } else if (virtualKey == VK_ESCAPE) {
        m_looping = false;
        PostMessage(WM_CLOSE);
    }
}

bool CChoiceDropDownList::OnEraseBkgnd(plat::DC&)
{
    return true;
}

void CChoiceDropDownList::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_WINDOW));
    dc.FrameRect(client, plat::Brush(plat::GetSysColor(COLOR_WINDOWFRAME)));
    int top = 1;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const RECT rect{1, top, client.right - 1, top + m_entries[i].height};
        // Each entry draws from the same saved DC state, so one entry's fonts or colours do not
        // carry into the next.
        const int saved = dc.SaveDC();
        DrawEntry(dc, rect, m_entries[i], static_cast<int>(i) == m_selection);
        dc.RestoreDC(saved);
        top += m_entries[i].height;
    }
}

LRESULT CChoiceDropDownList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        // Cleared first so that a capture change during the release does not post another close.
        m_looping = false;
        if (GetCapture() == this)
            ReleaseCapture();
        NotifyGrid(NotifyEditEnded);
        DestroyWindow();
        // Nothing touches the object after the close message has been handled.
        delete this;
        return 0;
    }
    return plat::Wnd::WindowProc(message, wParam, lParam);
}
