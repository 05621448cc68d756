/*
 * Implements the tool tip: mouse messages from watched windows or RelayEvent reach OnMouseMessage,
 * OnMoveOver finds the tool under the point through the window's hit test or its fixed tools, and
 * a one-shot show timer then calls Show, which sizes and places the pop-up and starts the auto-pop
 * timer. m_current is the tool under the mouse, m_shownText is what the window paints, and
 * m_suppressed keeps a pressed or timed-out tip hidden until the mouse reaches another tool or
 * none. HideTip kills both timers and clears the shown text, so IsTipShown turns false at once.
 */
#include "ui/CToolTipCtrl.h"

#include "ui/PropertyEditing.h"
#include "ui/gfx/GraphEx.h"
#include "platform/Bitmap.h"
#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/MouseObserver.h"
#include "platform/SystemColors.h"
#include "platform/TipWindow.h"

#include <algorithm>

namespace {

// Timer ids: kShowTimer fires after the mouse has rested for the delay, kPopTimer hides a shown
// tip after the auto-pop time.
constexpr UINT kShowTimer = 1;
constexpr UINT kPopTimer = 2;
// Base of the -1 defaults in SetDelayTime: 500 ms initial, 100 ms reshow, 5000 ms auto-pop.
constexpr int kDefaultInitial = 500;
// The text's distance from the frame, and the tip's below the mouse point.
constexpr int kMargin = 4;
constexpr int kBelowPointer = 20;

// Signed client coordinates, so points left of or above the window stay negative.
POINT PointFromParam(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

bool IsButtonDown(UINT message)
{
    // Double-clicks count as presses, so any press over a tool hides its tip.
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
           message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
}

} // namespace

CToolTipCtrl::CToolTipCtrl() = default;

CToolTipCtrl::~CToolTipCtrl()
{
    // Tools may be watched without the tip window ever being created.
    StopWatching();
    // StopWatching runs first so no observer still points at this object once it is gone.
    DestroyWindow();
}

bool CToolTipCtrl::Create()
{
    if (!plat::Wnd::Create(nullptr, 0, RECT{0, 0, 1, 1}, plat::WS_POPUP))
        return false;
    plat::MakeTipWindow(*this);
    return true;
}

void CToolTipCtrl::OnDestroy()
{
    StopWatching();
}

void CToolTipCtrl::StopWatching()
{
    // Handles that no longer map to a window are skipped, but all are dropped from the list.
    for (HWND handle : m_watched)
        if (plat::Wnd* window = plat::Wnd::FromHandle(handle))
            plat::StopObservingMouse(*window, this);
    m_watched.clear();
}

CToolTipCtrl::Tool* CToolTipCtrl::FindTool(HWND window, std::uintptr_t id)
{
    for (Tool& tool : m_tools)
        if (tool.window == window && tool.id == id)
            return &tool;
    return nullptr;
}

void CToolTipCtrl::Watch(plat::Wnd& window)
{
    // The parent hears the mouse over a disabled child.
    for (plat::Wnd* watched : {&window, window.GetParent()}) {
        // Deduplicated by handle, so several tools in one window, or siblings sharing a parent,
        // register one observer per window.
        if (watched == nullptr || std::find(m_watched.begin(), m_watched.end(), watched->GetSafeHwnd()) != m_watched.end())
            continue;
        m_watched.push_back(watched->GetSafeHwnd());
        plat::ObserveMouse(*watched, this, [this](plat::Wnd& source, UINT message, WPARAM flags, LPARAM point) {
            OnMouseMessage(source, message, flags, point);
        });
    }
}

// Fails for a window without a handle, since tools are keyed by it. A tool with the same window
// and id is overwritten in place and keeps its place in the list, which matters because HitTestAt
// takes the first tool containing the point.
bool CToolTipCtrl::AddTool(plat::Wnd& window, const std::wstring& text, const RECT* rect, std::uintptr_t id)
{
    if (!window.IsCreated())
        return false;
    Tool* tool = FindTool(window.GetSafeHwnd(), id);
    if (tool == nullptr)
        tool = &m_tools.emplace_back();
    tool->window = window.GetSafeHwnd();
    tool->id = id;
    tool->wholeWindow = rect == nullptr;
    tool->rect = rect != nullptr ? *rect : RECT{};
    tool->text = text;
    Watch(window);
    return true;
}

void CToolTipCtrl::DelTool(plat::Wnd& window, std::uintptr_t id)
{
    const HWND handle = window.GetSafeHwnd();
    std::erase_if(m_tools, [&](const Tool& tool) { return tool.window == handle && tool.id == id; });
    // Removing the tool under the mouse also hides its tip and forgets it; any other shown tip is
    // left alone.
    if (m_hasCurrent && m_current.window == handle && m_current.id == id) {
        HideTip();
        m_hasCurrent = false;
    }
}

void CToolTipCtrl::UpdateTipText(const std::wstring& text, plat::Wnd& window, std::uintptr_t id)
{
    Tool* tool = FindTool(window.GetSafeHwnd(), id);
    if (tool == nullptr)
        return;
    tool->text = text;
    // A tip that shows this tool shows the new text at once.
    if (m_hasCurrent && m_current.window == tool->window && m_current.id == id) {
        m_current.text = text;
        // Show measures and places the tip again for the new text and restarts its auto-pop timer;
        // a tip still waiting takes the text when its timer fires.
        if (IsTipShown())
            Show();
    }
}

// Turns a whole-window tool into a fixed rectangle; only AddTool with a null rect turns it back.
void CToolTipCtrl::SetToolRect(plat::Wnd& window, std::uintptr_t id, const RECT& rect)
{
    if (Tool* tool = FindTool(window.GetSafeHwnd(), id)) {
        tool->wholeWindow = false;
        tool->rect = rect;
    }
}

void CToolTipCtrl::SetHitTest(plat::Wnd& window, HitTest hitTest)
{
    const HWND handle = window.GetSafeHwnd();
    // Each window has at most one hit test; an empty function only removes it, and the window
    // stays watched.
    std::erase_if(m_hitTesters, [&](const HitTester& tester) { return tester.window == handle; });
    if (hitTest) {
        m_hitTesters.push_back(HitTester{handle, std::move(hitTest)});
        Watch(window);
    }
}

// Activating again shows nothing at once; the next move over a tool starts the delay.
void CToolTipCtrl::Activate(bool activate)
{
    m_active = activate;
    if (!activate) {
        HideTip();
        m_hasCurrent = false;
    }
}

void CToolTipCtrl::SetDelayTime(UINT which, int ms)
{
    // Example: TTDT_AUTOMATIC with 800 gives 800, 160 and 8000 ms; with -1 it gives 500, 100 and
    // 5000. Unknown selectors change nothing.
    const int initial = ms < 0 ? kDefaultInitial : ms;
    switch (which) {
    case TTDT_AUTOMATIC:
        m_initial = initial;
        m_reshow = initial / 5;
        m_autoPop = initial * 10;
        break;
    case TTDT_INITIAL: m_initial = initial; break;
    case TTDT_RESHOW: m_reshow = ms < 0 ? kDefaultInitial / 5 : ms; break;
    case TTDT_AUTOPOP: m_autoPop = ms < 0 ? kDefaultInitial * 10 : ms; break;
    default: break;
    }
}

int CToolTipCtrl::GetDelayTime(UINT which) const
{
    switch (which) {
    case TTDT_RESHOW: return m_reshow;
    case TTDT_AUTOPOP: return m_autoPop;
    // TTDT_AUTOMATIC and unknown selectors read the initial delay.
    default: return m_initial;
    }
}

bool CToolTipCtrl::HitTestAt(plat::Wnd& window, POINT point, Current& found) const
{
    // A window with a hit test uses it alone: its answer decides and its fixed tools are not
    // consulted. Otherwise the first tool whose rectangle, or the current client rectangle for a
    // whole-window tool, contains the point wins.
    const HWND handle = window.GetSafeHwnd();
    for (const HitTester& tester : m_hitTesters) {
        if (tester.window != handle)
            continue;
        ToolHit hit;
        if (!tester.hitTest(point, hit))
            return false;
        // screenPoint is filled in later by OnMoveOver.
        found = Current{handle, hit.id, hit.rect, hit.text, {}};
        return true;
    }
    RECT client;
    window.GetClientRect(&client);
    for (const Tool& tool : m_tools) {
        if (tool.window == handle && (tool.wholeWindow ? client : tool.rect).Contains(point)) {
            found = Current{handle, tool.id, tool.wholeWindow ? client : tool.rect, tool.text, {}};
            return true;
        }
    }
    return false;
}

plat::Wnd* CToolTipCtrl::DisabledToolChildAt(plat::Wnd& parent, POINT point, POINT& childPoint) const
{
    // Only fixed tools count here, and only children that are disabled yet visible. The child's
    // screen rectangle moves into parent coordinates by its top-left corner, and childPoint is the
    // point relative to that corner: a child at (50, 30) and a point (60, 35) give (10, 5).
    for (const Tool& tool : m_tools) {
        plat::Wnd* child = plat::Wnd::FromHandle(tool.window);
        if (child == nullptr || child->GetParent() != &parent || child->IsWindowEnabled() || !child->IsWindowVisible())
            continue;
        RECT rect;
        child->GetWindowRect(&rect);
        POINT topLeft{rect.left, rect.top};
        parent.ScreenToClient(&topLeft);
        const RECT inParent{topLeft.x, topLeft.y, topLeft.x + rect.Width(), topLeft.y + rect.Height()};
        if (inParent.Contains(point)) {
            childPoint = POINT{point.x - topLeft.x, point.y - topLeft.y};
            return child;
        }
    }
    return nullptr;
}

void CToolTipCtrl::RelayEvent(plat::Wnd& window, UINT message, WPARAM flags, LPARAM point)
{
    OnMouseMessage(window, message, flags, point);
}

void CToolTipCtrl::OnMouseMessage(plat::Wnd& window, UINT message, WPARAM, LPARAM point)
{
    // Releases and other messages are ignored. A press suppresses only while there is a current
    // tool, so a press off any tool leaves the next tip free.
    if (message == WM_MOUSEMOVE) {
        OnMoveOver(window, PointFromParam(point));
    } else if (IsButtonDown(message)) {
        HideTip();
        m_suppressed = m_hasCurrent;
    } else if (message == WM_MOUSELEAVE && m_hasCurrent && m_current.window == window.GetSafeHwnd()) {
        HideTip();
        m_hasCurrent = false;
        m_suppressed = false;
    }
}

void CToolTipCtrl::OnMoveOver(plat::Wnd& window, POINT point)
{
    // Moves are ignored while inactive or before Create. When the window has no tool at the point,
    // the point is tried on a disabled child tool in that child's coordinates, and the child then
    // supplies the screen point.
    if (!m_active || !IsCreated())
        return;
    Current found;
    bool hit = HitTestAt(window, point, found);
    POINT childPoint{};
    plat::Wnd* source = &window;
    if (!hit) {
        if (plat::Wnd* child = DisabledToolChildAt(window, point, childPoint)) {
            source = child;
            point = childPoint;
            hit = HitTestAt(*child, point, found);
        }
    }
    // No tool: the current one is forgotten and suppression ends, so the next tool shows normally.
    if (!hit) {
        if (m_hasCurrent)
            HideTip();
        m_hasCurrent = false;
        m_suppressed = false;
        return;
    }
    found.screenPoint = point;
    source->ClientToScreen(&found.screenPoint);
    const bool sameTool = m_hasCurrent && found.window == m_current.window && found.id == m_current.id;
    if (sameTool) {
        // A tip that shows stays where it is; one still waiting waits for
        // the mouse to rest.
        if (!IsTipShown() && !m_suppressed) {
            m_current.screenPoint = found.screenPoint;
            m_current.text = found.text;
            // Restarting on each move makes the tip wait until the mouse rests; at least 1 ms so a
            // zero delay still goes through the timer.
            SetTimer(kShowTimer, UINT(std::max(m_initial, 1)));
        }
        return;
    }
    // Read before HideTip, which would make it false.
    const bool wasShown = IsTipShown();
    HideTip();
    m_current = found;
    m_hasCurrent = true;
    m_suppressed = false;
    // Moving from one tip to the next takes the short delay.
    const int delay = wasShown ? m_reshow : m_initial;
    if (delay <= 0)
        Show();
    else
        SetTimer(kShowTimer, UINT(delay));
}

void CToolTipCtrl::OnTimer(UINT id)
{
    // Killed first so each SetTimer fires once.
    KillTimer(id);
    if (id == kShowTimer) {
        Show();
    } else if (id == kPopTimer) {
        // A tip that timed out comes back only after the mouse left its tool.
        HideTip();
        m_suppressed = m_hasCurrent;
    }
}

void CToolTipCtrl::Show()
{
    KillTimer(kShowTimer);
    // Empty tool text never shows a tip.
    if (!m_active || !m_hasCurrent || m_suppressed || m_current.text.empty() || !IsCreated())
        return;
    // The text's extent, wrapped at the maximum width when there is one.
    plat::Bitmap probe(1, 1);
    plat::DC measure(probe);
    measure.SelectObject(*GetDefaultFont());
    // Without a maximum width the rectangle starts 1 px wide and DT_CALCRECT widens it to the
    // longest line; with one, lines wrap at m_maxWidth.
    RECT textRect{0, 0, m_maxWidth > 0 ? m_maxWidth : 1, 0};
    measure.DrawText(m_current.text, &textRect, DT_CALCRECT | DT_NOPREFIX | (m_maxWidth > 0 ? DT_WORDBREAK : 0));
    // Margin on both sides plus the 1 px frame OnPaint draws: text of 100 x 16 gives a tip of 110
    // x 26.
    const int width = textRect.Width() + 2 * kMargin + 2;
    const int height = textRect.Height() + 2 * kMargin + 2;
    // Below the mouse point, kept on the screen.
    const POINT at = m_current.screenPoint;
    RECT rect{at.x, at.y + kBelowPointer, at.x + width, at.y + kBelowPointer + height};
    const RECT work = GetWorkAreaNear(RECT{at.x, at.y, at.x + 1, at.y + 1});
    // Example: work area right edge 1920, point x 1900 and width 110 put the tip at left 1810; a
    // tip wider than the area starts at its left edge.
    if (rect.right > work.right)
        rect = RECT{std::max(work.right - width, work.left), rect.top, std::max(work.right - width, work.left) + width, rect.bottom};
    // Too low for the work area, the tip flips above the point and ends 2 px above it.
    if (rect.bottom > work.bottom)
        rect = RECT{rect.left, at.y - height - 2, rect.right, at.y - 2};
    MoveWindow(rect);
    // Set before Invalidate so the paint draws the new text; SW_SHOWNA shows the tip without
    // activating it.
    m_shownText = m_current.text;
    Invalidate();
    ShowWindow(SW_SHOWNA);
    // An auto-pop of zero or less keeps the tip until the mouse moves away or presses.
    if (m_autoPop > 0)
        SetTimer(kPopTimer, UINT(m_autoPop));
}

void CToolTipCtrl::HideTip()
{
    // It keeps m_current, so callers that want the tool forgotten clear m_hasCurrent themselves.
    KillTimer(kShowTimer);
    KillTimer(kPopTimer);
    if (IsWindowVisible())
        ShowWindow(SW_HIDE);
    m_shownText.clear();
}

void CToolTipCtrl::Pop()
{
    HideTip();
    m_suppressed = m_hasCurrent;
}

bool CToolTipCtrl::IsTipShown() const
{
    // A visible window with no text does not count as shown.
    return IsWindowVisible() && !m_shownText.empty();
}

bool CToolTipCtrl::OnEraseBkgnd(plat::DC&)
{
    return true;
}

void CToolTipCtrl::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_INFOBK));
    dc.FrameRect(client, plat::Brush(plat::GetSysColor(COLOR_WINDOWFRAME)));
    dc.SelectObject(*GetDefaultFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(plat::GetSysColor(COLOR_INFOTEXT));
    // The inset of 1 + kMargin on each side matches the size Show computed, so the measured text
    // fits.
    RECT text{client.left + 1 + kMargin, client.top + 1 + kMargin, client.right - 1 - kMargin, client.bottom - 1 - kMargin};
    dc.DrawText(m_shownText, &text, DT_NOPREFIX | (m_maxWidth > 0 ? DT_WORDBREAK : 0));
}
