/*
 * Implements Wnd over Qt: each created window owns a WndReceiver, a QObject on the application's
 * thread that takes posted messages, sent calls and timers, and, unless it is message-only, a
 * WndWidget that shows it. Messages reach WindowProc, which unpacks them into the On handlers;
 * what those leave goes to Default, which passes unhandled wheel turns up to the parent and
 * destroys the window on WM_CLOSE. Mouse capture is one global Wnd. Sends from other threads wait
 * for the UI thread while serving their own queue, and DestroyWindow tears down children first and
 * leaves deleting widget and receiver to the event loop.
 */
#include "platform/Wnd.h"

#include "core/CThreadMessageQueue.h"
#include "platform/DC.h"
#include "platform/MessageLoop.h"
#include "platform/SystemColors.h"
#include "platform/qt/BitmapImpl.h"
#include "platform/qt/Convert.h"
#include "platform/qt/ScreenFit.h"
#include "platform/qt/WndImpl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace plat {

namespace {

// A window belongs to the UI thread; other threads post or send it messages.
// Windows that outlive the window system (static ones at exit) are let go.
[[maybe_unused]] bool OnUiThread()
{
    // Without an application object every thread passes, so windows destroyed after the
    // application has gone do not trip the asserts.
    return QCoreApplication::instance() == nullptr || IsUiThread();
}

// The window holding the mouse capture, one for the whole program; set by SetCapture, cleared by
// ReleaseCapture or by that window's DestroyWindow.
Wnd* g_capture = nullptr;

// The windows that passed the wheel message being handled on to their
// parents, innermost first.
std::vector<const Wnd*> g_wheelPassedOn;

// Each coordinate is a signed 16-bit half of lParam: a low word of 0xFFFF gives x = -1.
POINT PointFromParam(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

} // namespace

Wnd::Wnd() : m_impl(std::make_unique<Impl>()) {}

Wnd::~Wnd()
{
    // Called from Wnd's destructor, the derived parts are already gone, so the handlers reached
    // from here are Wnd's own.
    Unregister();
    DestroyWindow();
}

bool Wnd::Create(Wnd* parent, UINT id, const RECT& rect, DWORD style, const std::wstring& title)
{
    assert(OnUiThread());
    // A window is created once; a second Create fails until DestroyWindow has run.
    if (IsCreated())
        return false;
    InitUi();
    QWidget* parentWidget = nullptr;
    // A parent without a widget, message-only or destroyed, cannot hold a child.
    if (parent != nullptr) {
        parentWidget = parent->m_impl->widget;
        if (parentWidget == nullptr)
            return false;
    }
    // The receiver comes first because Send returns 0 without one, so WM_CREATE below would never
    // reach OnCreate.
    if (!CreateMessageOnly())
        return false;
    m_impl->parent = parent;
    m_impl->id = id;
    auto* widget = new WndWidget(this, parentWidget);
    // Only a top-level WS_POPUP becomes a frameless tool window; a child keeps plain child flags.
    if (parentWidget == nullptr && (style & WS_POPUP))
        widget->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    widget->setWindowTitle(ToQString(title));
    // The rectangle is measured from the parent's client area, so it is shifted by the parent's
    // client offset.
    widget->setGeometry(ToQRect(rect).translated(ClientOffset(parent)));
    // Stored before WM_CREATE, so OnCreate already finds the widget.
    m_impl->widget = widget;
    // OnCreate answering -1 undoes the creation: DestroyWindow sends WM_DESTROY and lets go of
    // widget and receiver.
    if (SendMessage(WM_CREATE) == LRESULT(-1)) {
        DestroyWindow();
        return false;
    }
    if (style & WS_VISIBLE)
        widget->show();
    return true;
}

// Gives the window a receiver but no widget, so it takes messages and timers yet shows nothing;
// fails when a receiver already exists.
bool Wnd::CreateMessageOnly()
{
    if (m_impl->receiver.load() != nullptr)
        return false;
    InitUi();
    auto* receiver = new WndReceiver(this);
    // Moved to the application's thread, so its events and timers run there even when the window
    // is made on another thread.
    receiver->moveToThread(QCoreApplication::instance()->thread());
    // Held atomically, because Post and Send read it from other threads.
    m_impl->receiver = receiver;
    return true;
}

void Wnd::DestroyWindow()
{
    assert(OnUiThread());
    WndReceiver* receiver = m_impl->receiver.load();
    if (receiver == nullptr)
        return;
    // Sent straight to WindowProc before anything is torn down, so OnDestroy still sees widget and
    // children.
    WindowProc(WM_DESTROY, 0, 0);
    if (WndWidget* widget = m_impl->widget) {
        // Children go first, depth-first, each receiving its own WM_DESTROY while its owner
        // pointer still leads to it.
        for (QObject* child : widget->children())
            if (auto* childWidget = dynamic_cast<WndWidget*>(child); childWidget != nullptr && childWidget->owner)
                childWidget->owner->DestroyWindow();
        // With owner cleared, the lookups that skip null owners (GetDlgItem, FromHandle, the child
        // lists) no longer find this Wnd.
        widget->owner = nullptr;
        widget->hide();
        // The widget may be inside one of its own event handlers right now.
        widget->deleteLater();
        m_impl->widget = nullptr;
    }
    if (g_capture == this)
        g_capture = nullptr;
    // Stopped at the receiver, so no WM_TIMER arrives afterwards; both timer maps are emptied.
    for (auto& [qtId, id] : m_impl->timersByQtId)
        receiver->killTimer(qtId);
    m_impl->timersByQtId.clear();
    m_impl->qtIdsByTimer.clear();
    // Cleared before deletion, so IsCreated, Post and Send stop at once; a send from another
    // thread already queued finds owner null and completes with 0.
    m_impl->receiver = nullptr;
    receiver->owner = nullptr;
    receiver->deleteLater();
    // The overlay pointer is only forgotten, not freed.
    m_impl->backBuffer.Empty();
    m_impl->overlay = nullptr;
}

bool Wnd::IsCreated() const { return m_impl->receiver.load() != nullptr; }

// Queues the message from any thread and returns at once; false only when the window has no
// receiver. Qt owns the posted event.
bool Wnd::Post(UINT message, WPARAM wParam, LPARAM lParam)
{
    WndReceiver* receiver = m_impl->receiver.load();
    if (receiver == nullptr)
        return false;
    QCoreApplication::postEvent(receiver, new MessageEvent(message, wParam, lParam));
    return true;
}

namespace {

// The sender's side of a message sent from another thread. It completes when
// the handler ran, or when the UI thread dropped the call unrun (the window
// went away first), so that the sender never waits forever.
struct SentCall {
    std::mutex mutex;
    std::condition_variable done;
    // Finish keeps the first value, so the completer's late 0 cannot overwrite a result the
    // handler already set.
    bool finished = false;
    LRESULT result = 0;

    void Finish(LRESULT value)
    {
        std::lock_guard lock(mutex);
        if (!finished) {
            finished = true;
            result = value;
            done.notify_all();
        }
    }
};

// Finishes the call with 0 when the last holder lets go: if Qt drops the queued lambda unrun, its
// copy of the completer dies and releases the sender.
class SentCallCompleter {
public:
    explicit SentCallCompleter(std::shared_ptr<SentCall> call) : call(std::move(call)) {}
    SentCallCompleter(const SentCallCompleter&) = delete;
    SentCallCompleter& operator=(const SentCallCompleter&) = delete;
    ~SentCallCompleter() { call->Finish(0); }
    std::shared_ptr<SentCall> call;
};

} // namespace

LRESULT Wnd::Send(UINT message, WPARAM wParam, LPARAM lParam)
{
    WndReceiver* receiver = m_impl->receiver.load();
    if (receiver == nullptr)
        return 0;
    // On the receiver's thread the handler runs directly, nested in the caller.
    if (QThread::currentThread() == receiver->thread())
        return WindowProc(message, wParam, lParam);
    auto call = std::make_shared<SentCall>();
    auto completer = std::make_shared<SentCallCompleter>(call);
    QMetaObject::invokeMethod(
        receiver,
        [completer, receiver, message, wParam, lParam] {
            // The owner is read when the call runs, not when it was sent, so a window destroyed
            // meanwhile answers 0.
            Wnd* owner = receiver->owner;
            completer->call->Finish(owner != nullptr ? owner->WindowProc(message, wParam, lParam) : 0);
        },
        Qt::QueuedConnection);
    // After this only the queued lambda holds the completer; when it runs, Finish sets the real
    // result before the completer's 0 arrives and is ignored.
    completer.reset();
    // While it waits, the sending thread serves what is sent to it, so two
    // threads sending to each other do not lock up.
    std::unique_lock lock(call->mutex);
    while (!call->finished) {
        // Waking every 2 ms lets the loop serve calls sent to this thread, which bring no
        // notification of their own.
        call->done.wait_for(lock, std::chrono::milliseconds(2));
        if (!call->finished) {
            lock.unlock();
            CThreadMessageQueue::ServeWhileWaiting();
            lock.lock();
        }
    }
    return call->result;
}

LRESULT Wnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) { return Send(message, wParam, lParam); }
bool Wnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) { return Post(message, wParam, lParam); }

Wnd* Wnd::GetParent() const { return m_impl->parent; }
UINT Wnd::GetDlgCtrlID() const { return m_impl->id; }

Wnd* Wnd::GetDlgItem(UINT id) const
{
    if (m_impl->widget == nullptr)
        return nullptr;
    // Direct children only, first match wins when ids repeat; unlike GetChildWindows, top-level
    // widgets parented here are searched too.
    for (QObject* child : m_impl->widget->children())
        if (auto* widget = dynamic_cast<WndWidget*>(child); widget != nullptr && widget->owner != nullptr &&
                                                              widget->owner->GetDlgCtrlID() == id)
            return widget->owner;
    return nullptr;
}

bool Wnd::ShowWindow(int command)
{
    assert(OnUiThread());
    QWidget* widget = m_impl->widget;
    if (widget == nullptr)
        return false;
    // The answer is the earlier visibility, not whether the call succeeded.
    const bool wasVisible = widget->isVisible();
    // A framed window first shown normally comes up inside its screen; a
    // maximised one fills it anyway, and pop-ups place themselves.
    const bool normal = command != SW_HIDE && command != SW_SHOWMINIMIZED && command != SW_SHOWMAXIMIZED;
    // placedOnScreen makes the fit happen once, on the first normal show of a framed top-level
    // window; later shows keep where the user put it.
    if (normal && !m_impl->placedOnScreen && widget->isWindow() && !(widget->windowFlags() & Qt::FramelessWindowHint)) {
        m_impl->placedOnScreen = true;
        FitWindowIntoScreen(widget);
    }
    switch (command) {
    case SW_HIDE: widget->hide(); break;
    case SW_SHOWMINIMIZED: widget->showMinimized(); break;
    case SW_SHOWMAXIMIZED: widget->showMaximized(); break;
    // A maximised or minimised window comes back to its normal size.
    case SW_SHOWNORMAL: widget->showNormal(); break;
    // SW_SHOW, SW_SHOWNOACTIVATE, SW_SHOWNA and any unknown command all become a plain show.
    default: widget->show(); break;
    }
    return wasVisible;
}

bool Wnd::IsWindowVisible() const
{
    return m_impl->widget != nullptr && m_impl->widget->isVisible();
}

void Wnd::MoveWindow(const RECT& rect, bool repaint)
{
    assert(OnUiThread());
    if (QWidget* widget = m_impl->widget) {
        // A child's rectangle is in its parent's client coordinates.
        widget->setGeometry(ToQRect(rect).translated(ClientOffset(m_impl->parent)));
        if (repaint)
            widget->update();
    }
}

void Wnd::MoveWindow(int x, int y, int width, int height, bool repaint)
{
    // Width and height become right and bottom: (10, 20, 100, 50) gives {10, 20, 110, 70}.
    MoveWindow(RECT{x, y, x + width, y + height}, repaint);
}

void Wnd::GetClientRect(RECT* rect) const
{
    if (rect == nullptr)
        return;
    QWidget* widget = m_impl->widget;
    // The edge lies on every side: edge 2 takes 4 from each dimension, so a 100×50 widget gives
    // {0, 0, 96, 46}, clamped at 0.
    const int frame = 2 * m_impl->edge;
    *rect = widget != nullptr ? RECT{0, 0, std::max(0, widget->width() - frame), std::max(0, widget->height() - frame)}
                              : RECT{};
}

// Screen coordinates of the whole widget, edge included, unlike GetClientRect.
void Wnd::GetWindowRect(RECT* rect) const
{
    if (rect == nullptr)
        return;
    QWidget* widget = m_impl->widget;
    if (widget == nullptr) {
        *rect = RECT{};
        return;
    }
    QPoint topLeft = widget->mapToGlobal(QPoint(0, 0));
    *rect = RECT{topLeft.x(), topLeft.y(), topLeft.x() + widget->width(), topLeft.y() + widget->height()};
}

// Adding the client offset gives widget coordinates that Qt maps to the screen; ScreenToClient
// reverses both steps.
void Wnd::ClientToScreen(POINT* point) const
{
    if (point != nullptr && m_impl->widget != nullptr)
        *point = ToPoint(m_impl->widget->mapToGlobal(ToQPoint(*point) + ClientOffset(this)));
}

void Wnd::ScreenToClient(POINT* point) const
{
    if (point != nullptr && m_impl->widget != nullptr)
        *point = ToPoint(m_impl->widget->mapFromGlobal(ToQPoint(*point)) - ClientOffset(this));
}

void Wnd::SetWindowText(const std::wstring& text)
{
    if (QWidget* widget = m_impl->widget)
        widget->setWindowTitle(ToQString(text));
}

std::wstring Wnd::GetWindowText() const
{
    return m_impl->widget != nullptr ? ToWString(m_impl->widget->windowTitle()) : std::wstring();
}

// The id is stored even without a widget, so GetCursor still answers it; any id not listed unsets
// the cursor, and Qt then uses the parent's.
void Wnd::SetCursor(UINT cursorId)
{
    m_impl->cursor = cursorId;
    QWidget* widget = m_impl->widget;
    if (widget == nullptr)
        return;
    switch (cursorId) {
    case IDC_IBEAM: widget->setCursor(Qt::IBeamCursor); break;
    case IDC_WAIT: widget->setCursor(Qt::WaitCursor); break;
    case IDC_CROSS: widget->setCursor(Qt::CrossCursor); break;
    case IDC_SIZENWSE: widget->setCursor(Qt::SizeFDiagCursor); break;
    case IDC_SIZENESW: widget->setCursor(Qt::SizeBDiagCursor); break;
    case IDC_SIZEWE: widget->setCursor(Qt::SizeHorCursor); break;
    case IDC_SIZENS: widget->setCursor(Qt::SizeVerCursor); break;
    case IDC_SIZEALL: widget->setCursor(Qt::SizeAllCursor); break;
    case IDC_NO: widget->setCursor(Qt::ForbiddenCursor); break;
    case IDC_HAND: widget->setCursor(Qt::PointingHandCursor); break;
    default: widget->unsetCursor(); break;
    }
}

UINT Wnd::GetCursor() const { return m_impl->cursor; }

void Wnd::EnableWindow(bool enable)
{
    QWidget* widget = m_impl->widget;
    if (widget == nullptr)
        return;
    // A disabled window takes no input, so it cannot keep the mouse either:
    // the capture it or a window inside it holds is cancelled, or every
    // other window (a dialog opened over it) would be left without the mouse.
    if (!enable && g_capture != nullptr && g_capture->m_impl->widget != nullptr &&
        (g_capture->m_impl->widget == widget || widget->isAncestorOf(g_capture->m_impl->widget)))
        ReleaseCapture();
    // Only a top-level widget going from enabled to disabled saves its focused descendant; a child
    // saves nothing.
    if (!enable && widget->isEnabled())
        m_impl->focusBeforeDisable = widget->window() == widget ? widget->focusWidget() : nullptr;
    widget->setEnabled(enable);
    // The keys go back where they were once the window is active again.
    if (enable && m_impl->focusBeforeDisable != nullptr) {
        // The saved widget gets the focus back only if it is still enabled and visible within this
        // window; either way it is forgotten.
        if (m_impl->focusBeforeDisable->isEnabled() && m_impl->focusBeforeDisable->isVisibleTo(widget))
            m_impl->focusBeforeDisable->setFocus(Qt::OtherFocusReason);
        m_impl->focusBeforeDisable = nullptr;
    }
}

bool Wnd::IsWindowEnabled() const { return m_impl->widget != nullptr && m_impl->widget->isEnabled(); }

// The erase flag is ignored in both; Qt merges the requests into a later paint.
void Wnd::Invalidate(bool) { InvalidateRect(nullptr); }

void Wnd::InvalidateRect(const RECT* rect, bool)
{
    assert(OnUiThread());
    if (QWidget* widget = m_impl->widget) {
        // Null repaints the whole widget, frame included; a rectangle is in client coordinates and
        // shifts by the client offset.
        if (rect == nullptr)
            widget->update();
        else
            widget->update(ToQRect(*rect).translated(ClientOffset(this)));
    }
}

// Paints at once instead of queuing; a hidden window skips it.
void Wnd::UpdateWindow()
{
    if (QWidget* widget = m_impl->widget)
        if (widget->isVisible())
            widget->repaint();
}

bool Wnd::PrintClient(Bitmap& target)
{
    RECT client;
    GetClientRect(&client);
    // At least 1×1, so a window shrunk to nothing still gets a valid bitmap.
    if (m_impl->widget == nullptr || !target.Create(std::max(1, client.Width()), std::max(1, client.Height())))
        return false;
    PaintWindow(*this, target, nullptr, true);
    target.GetImpl()->EndPainter();
    return true;
}

// Like PrintClient, but sized to the whole widget with its edge.
bool Wnd::PrintWindow(Bitmap& target)
{
    QWidget* widget = m_impl->widget;
    if (widget == nullptr || !target.Create(std::max(1, widget->width()), std::max(1, widget->height())))
        return false;
    PaintWindow(*this, target, nullptr);
    target.GetImpl()->EndPainter();
    return true;
}

void Wnd::ModifyStyleEx(DWORD remove, DWORD add)
{
    m_impl->exStyle = (m_impl->exStyle & ~remove) | add;
    // Only WS_EX_CLIENTEDGE changes the layout: adding it gives shift 2, moving every child widget
    // by (2, 2) so its client position holds; removing it gives -2. Other bits are only stored.
    const int edge = (m_impl->exStyle & WS_EX_CLIENTEDGE) != 0 ? 2 : 0;
    const int shift = edge - m_impl->edge;
    if (shift == 0)
        return;
    m_impl->edge = edge;
    // The children keep their place in the client area.
    if (QWidget* widget = m_impl->widget) {
        for (QObject* child : widget->children())
            if (auto* childWidget = dynamic_cast<WndWidget*>(child))
                childWidget->move(childWidget->pos() + QPoint(shift, shift));
        widget->update();
    }
}

DWORD Wnd::GetExStyle() const { return m_impl->exStyle; }

void Wnd::SetOverlay(const Bitmap* image)
{
    m_impl->overlay = image;
    if (QWidget* widget = m_impl->widget)
        widget->update();
}

UINT Wnd::SetTimer(UINT id, UINT elapseMs)
{
    assert(OnUiThread());
    WndReceiver* receiver = m_impl->receiver.load();
    if (receiver == nullptr)
        return 0;
    // Setting an id that already runs restarts it with the new interval.
    KillTimer(id);
    // An interval of 0 becomes 1 ms; when Qt cannot start the timer it returns 0, and so does
    // SetTimer.
    const int qtId = receiver->startTimer(int(std::max(1u, elapseMs)), Qt::PreciseTimer);
    if (qtId == 0)
        return 0;
    // Qt's id leads to the caller's for incoming timer events, and the reverse map serves
    // KillTimer.
    m_impl->timersByQtId[qtId] = id;
    m_impl->qtIdsByTimer[id] = qtId;
    return id;
}

bool Wnd::KillTimer(UINT id)
{
    assert(OnUiThread());
    auto it = m_impl->qtIdsByTimer.find(id);
    if (it == m_impl->qtIdsByTimer.end())
        return false;
    if (WndReceiver* receiver = m_impl->receiver.load())
        receiver->killTimer(it->second);
    m_impl->timersByQtId.erase(it->second);
    m_impl->qtIdsByTimer.erase(it);
    return true;
}

Wnd* Wnd::SetCapture()
{
    Wnd* previous = g_capture;
    // Taking the capture again sends nothing.
    if (previous == this)
        return previous;
    g_capture = this;
    // The loser is told with the new holder's handle after g_capture already names it, so
    // WindowProc hands the new Wnd to its OnCaptureChanged.
    if (previous != nullptr)
        previous->SendMessage(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(GetSafeHwnd()));
    // Only a visible widget grabs Qt's mouse; a hidden one holds the capture in g_capture alone.
    if (QWidget* widget = m_impl->widget)
        if (widget->isVisible())
            widget->grabMouse();
    return previous;
}

void Wnd::ReleaseCapture()
{
    Wnd* previous = g_capture;
    if (previous == nullptr)
        return;
    // Cleared before the message, so the holder's OnCaptureChanged gets null.
    g_capture = nullptr;
    if (QWidget* widget = previous->m_impl->widget)
        widget->releaseMouse();
    previous->SendMessage(WM_CAPTURECHANGED, 0, 0);
}

Wnd* Wnd::GetCapture() { return g_capture; }

// Activates the top-level window, then focuses the widget; returns what GetFocus found before.
Wnd* Wnd::SetFocus()
{
    Wnd* previous = GetFocus();
    if (QWidget* widget = m_impl->widget) {
        widget->window()->activateWindow();
        widget->setFocus(Qt::OtherFocusReason);
    }
    return previous;
}

// Null when the application has no widgets and so no focus widget.
Wnd* Wnd::GetFocus()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? WndFromWidget(QApplication::focusWidget())
                                                                     : nullptr;
}

// A linear search of all the application's widgets by handle; null for a null handle or without a
// QApplication.
Wnd* Wnd::FromHandle(HWND handle)
{
    if (handle == nullptr || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* own = dynamic_cast<WndWidget*>(widget); own != nullptr && own->owner != nullptr &&
                                                           own->owner->GetSafeHwnd() == handle)
            return own->owner;
    return nullptr;
}

// True while the parent handles a wheel turn this window passed on, so the parent can tell the
// turn came from this child.
bool Wnd::HasPassedOnWheel() const
{
    return std::find(g_wheelPassedOn.begin(), g_wheelPassedOn.end(), this) != g_wheelPassedOn.end();
}

void Wnd::TrackMouseLeave() { m_impl->trackLeave = true; }

LRESULT Wnd::NotifyParent(NMHDR& header)
{
    // Filled in even without a parent, which then answers 0.
    header.hwndFrom = GetSafeHwnd();
    header.idFrom = m_impl->id;
    if (m_impl->parent == nullptr)
        return 0;
    // Sent, not posted: lParam points at the header, which may live on the caller's stack.
    return m_impl->parent->SendMessage(WM_NOTIFY, m_impl->id, reinterpret_cast<LPARAM>(&header));
}

// Only the code comes from the caller; sender and id are added by NotifyParent(header).
LRESULT Wnd::NotifyParent(UINT code)
{
    NMHDR header;
    header.code = code;
    return NotifyParent(header);
}

LRESULT Wnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: return OnCreate();
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_ERASEBKGND:
        // wParam carries the DC; without one nothing is erased and 0 is returned.
        return wParam != 0 && OnEraseBkgnd(*reinterpret_cast<DC*>(wParam)) ? 1 : 0;
    case WM_PAINT:
        // Without a DC the message asks for an immediate paint through UpdateWindow.
        if (wParam != 0)
            OnPaint(*reinterpret_cast<DC*>(wParam));
        else
            UpdateWindow();
        return 0;
    case WM_NCPAINT:
        if (wParam != 0)
            OnNcPaint(*reinterpret_cast<DC*>(wParam));
        return 0;
    // Width is lParam's low word, height its high word: 0x00320064 gives cx 100, cy 50.
    case WM_SIZE: OnSize(UINT(wParam), LOWORD(WPARAM(lParam)), HIWORD(WPARAM(lParam))); return 0;
    case WM_TIMER: OnTimer(UINT(wParam)); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(UINT(wParam), PointFromParam(lParam)); return 0;
    case WM_LBUTTONUP: OnLButtonUp(UINT(wParam), PointFromParam(lParam)); return 0;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(UINT(wParam), PointFromParam(lParam)); return 0;
    case WM_RBUTTONDOWN: OnRButtonDown(UINT(wParam), PointFromParam(lParam)); return 0;
    case WM_RBUTTONUP: OnRButtonUp(UINT(wParam), PointFromParam(lParam)); return 0;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(UINT(wParam), PointFromParam(lParam)); return 0;
    case WM_MBUTTONDOWN: OnMButtonDown(UINT(wParam), PointFromParam(lParam)); return 0;
    case WM_MBUTTONUP: OnMButtonUp(UINT(wParam), PointFromParam(lParam)); return 0;
    case WM_MOUSEMOVE: OnMouseMove(UINT(wParam), PointFromParam(lParam)); return 0;
    case WM_MOUSEWHEEL:
        // The delta is the signed high word of wParam: 0xFF88 gives -120, one WHEEL_DELTA
        // backwards.
        return OnMouseWheel(LOWORD(wParam), short(HIWORD(wParam)), PointFromParam(lParam)) ? 1 : 0;
    case WM_MOUSELEAVE: OnMouseLeave(); return 0;
    case WM_CAPTURECHANGED: {
        Wnd* next = nullptr;
        // lParam holds the new holder's handle; it maps to a Wnd only when it matches g_capture,
        // otherwise OnCaptureChanged gets null.
        if (g_capture != nullptr && reinterpret_cast<HWND>(lParam) == g_capture->GetSafeHwnd())
            next = g_capture;
        OnCaptureChanged(next);
        return 0;
    }
    // The low word of lParam is the repeat count and the high word the flags, as Windows packs key
    // messages.
    case WM_KEYDOWN: OnKeyDown(UINT(wParam), UINT(lParam & 0xFFFF), UINT(lParam >> 16)); return 0;
    case WM_KEYUP: OnKeyUp(UINT(wParam), UINT(lParam & 0xFFFF), UINT(lParam >> 16)); return 0;
    case WM_CHAR: OnChar(UINT(wParam), UINT(lParam & 0xFFFF), UINT(lParam >> 16)); return 0;
    // The other window is not tracked, so both focus handlers always get null.
    case WM_SETFOCUS: OnSetFocus(nullptr); return 0;
    case WM_KILLFOCUS: OnKillFocus(nullptr); return 0;
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (lParam != 0 && OnNotify(wParam, reinterpret_cast<NMHDR*>(lParam), &result))
            return result;
        return 0;
    }
    // Either way a command answers 0, since Default gives 0 for it.
    case WM_COMMAND: return OnCommand(wParam, lParam) ? 0 : Default(message, wParam, lParam);
    default: return Default(message, wParam, lParam);
    }
}

LRESULT Wnd::Default(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEWHEEL: {
        // An unhandled turn goes up to the parent, from a child window only:
        // a top-level window (a dialog, a pop-up) is the end of its chain.
        if (m_impl->parent == nullptr || m_impl->widget == nullptr || m_impl->widget->isWindow())
            return 0;
        // The list works as a stack: nested pass-ons push innermost first and pop in reverse.
        g_wheelPassedOn.push_back(this);
        // The parent's answer becomes this window's, so a turn handled anywhere up the chain
        // counts as handled.
        const LRESULT handled = m_impl->parent->SendMessage(message, wParam, lParam);
        g_wheelPassedOn.pop_back();
        return handled;
    }
    // A WM_CLOSE that reaches Default destroys the window.
    case WM_CLOSE: DestroyWindow(); return 0;
    default: return 0;
    }
}

void Wnd::OnPaint(DC&) {}

// Draws the sunken 2-pixel edge around the whole widget; without WS_EX_CLIENTEDGE nothing is
// drawn.
void Wnd::OnNcPaint(DC& dc)
{
    if (m_impl->widget == nullptr || m_impl->edge == 0)
        return;
    RECT window{0, 0, m_impl->widget->width(), m_impl->widget->height()};
    dc.DrawEdge(&window, EDGE_SUNKEN, BF_RECT);
}

// Fills only the DC's clip box with the window colour and reports the background as erased.
bool Wnd::OnEraseBkgnd(DC& dc)
{
    RECT box;
    dc.GetClipBox(&box);
    dc.FillSolidRect(box, GetSysColor(COLOR_WINDOW));
    return true;
}

void Wnd::OnSize(UINT, int, int) {}
void Wnd::OnTimer(UINT) {}
void Wnd::OnLButtonDown(UINT, POINT) {}
void Wnd::OnLButtonUp(UINT, POINT) {}
void Wnd::OnLButtonDblClk(UINT, POINT) {}
void Wnd::OnRButtonDown(UINT, POINT) {}
void Wnd::OnRButtonUp(UINT, POINT) {}
void Wnd::OnRButtonDblClk(UINT, POINT) {}
void Wnd::OnMButtonDown(UINT, POINT) {}
void Wnd::OnMButtonUp(UINT, POINT) {}
void Wnd::OnMouseMove(UINT, POINT) {}

bool Wnd::OnMouseWheel(UINT flags, short delta, POINT point)
{
    // Packs the arguments back into WM_MOUSEWHEEL's form so Default can pass the turn to the
    // parent: delta -120 with MK_SHIFT gives wParam 0xFF880004.
    return Default(WM_MOUSEWHEEL, (WPARAM(WORD(delta)) << 16) | flags, MAKELPARAM(point.x, point.y)) != 0;
}

void Wnd::OnMouseLeave() {}
void Wnd::OnCaptureChanged(Wnd*) {}
void Wnd::OnKeyDown(UINT, UINT, UINT) {}
void Wnd::OnKeyUp(UINT, UINT, UINT) {}
void Wnd::OnChar(UINT, UINT, UINT) {}
void Wnd::OnSetFocus(Wnd*) {}
void Wnd::OnKillFocus(Wnd*) {}
// Unhandled by default: WM_NOTIFY then answers 0, and WM_COMMAND goes on to Default.
bool Wnd::OnNotify(WPARAM, NMHDR*, LRESULT*) { return false; }
bool Wnd::OnCommand(WPARAM, LPARAM) { return false; }

} // namespace plat
