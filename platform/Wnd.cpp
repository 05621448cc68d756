#include "platform/Wnd.h"

#include "core/CThreadMessageQueue.h"
#include "platform/DC.h"
#include "platform/MessageLoop.h"
#include "platform/SystemColors.h"
#include "platform/qt/BitmapImpl.h"
#include "platform/qt/Convert.h"
#include "platform/qt/DCImpl.h"
#include "platform/qt/WndImpl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QWheelEvent>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace plat {

namespace {

// A posted message on its way to the UI thread.
class MessageEvent : public QEvent {
public:
    MessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(static_cast<QEvent::Type>(Type())), message(message), wParam(wParam), lParam(lParam)
    {
    }
    static int Type()
    {
        static const int type = QEvent::registerEventType();
        return type;
    }
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

Wnd* g_capture = nullptr;

UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    UINT flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

LPARAM PointParam(QPointF position)
{
    return MAKELPARAM(int(std::floor(position.x())), int(std::floor(position.y())));
}

POINT PointFromParam(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

void PaintWindow(Wnd& wnd, Bitmap& target, const QRegion* region)
{
    DC dc(target);
    if (region != nullptr)
        dc.GetImpl()->state.clip = *region;
    wnd.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&dc), 0);
    wnd.SendMessage(WM_PAINT, reinterpret_cast<WPARAM>(&dc), 0);
}

} // namespace

Wnd* WndFromWidget(QWidget* widget)
{
    for (; widget != nullptr; widget = widget->parentWidget())
        if (auto* w = dynamic_cast<WndWidget*>(widget))
            return w->owner;
    return nullptr;
}

UINT VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return UINT('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (modifiers & Qt::KeypadModifier) ? VK_NUMPAD0 + UINT(key - Qt::Key_0) : UINT('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + UINT(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return (modifiers & Qt::KeypadModifier) ? VK_ADD : 0xBB;
    case Qt::Key_Minus: return (modifiers & Qt::KeypadModifier) ? VK_SUBTRACT : 0xBD;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Period: return (modifiers & Qt::KeypadModifier) ? VK_DECIMAL : 0xBE;
    case Qt::Key_Slash: return VK_DIVIDE;
    default: return 0;
    }
}

WndWidget::WndWidget(Wnd* owner, QWidget* parent) : QWidget(parent), owner(owner)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Every pixel comes from the window's own back buffer.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool WndWidget::event(QEvent* event)
{
    // Tab belongs to the window, not to Qt's focus chain.
    if (event->type() == QEvent::KeyPress && owner != nullptr) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void WndWidget::paintEvent(QPaintEvent* event)
{
    if (owner == nullptr)
        return;
    Bitmap& buffer = owner->GetImpl()->backBuffer;
    const double ratio = devicePixelRatioF();
    const int width = std::max(1, int(std::ceil(this->width() * ratio)));
    const int height = std::max(1, int(std::ceil(this->height() * ratio)));
    if (buffer.Width() != width || buffer.Height() != height || buffer.GetDevicePixelRatio() != ratio) {
        buffer.Create(width, height);
        buffer.SetDevicePixelRatio(ratio);
    }
    QRegion region = event->region();
    PaintWindow(*owner, buffer, &region);
    buffer.GetImpl()->EndPainter();
    QPainter painter(this);
    painter.setClipRegion(region);
    painter.drawImage(QPoint(0, 0), buffer.GetImpl()->image);
    if (const Bitmap* overlay = owner->GetImpl()->overlay; overlay != nullptr && !overlay->IsEmpty())
        painter.drawImage(QPoint(0, 0), overlay->GetImpl()->image);
}

void WndWidget::resizeEvent(QResizeEvent*)
{
    if (owner != nullptr)
        owner->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(width(), height()));
}

namespace {

UINT ButtonMessage(Qt::MouseButton button, UINT left, UINT right, UINT middle)
{
    switch (button) {
    case Qt::LeftButton: return left;
    case Qt::RightButton: return right;
    case Qt::MiddleButton: return middle;
    default: return 0;
    }
}

} // namespace

void WndWidget::mousePressEvent(QMouseEvent* event)
{
    UINT message = ButtonMessage(event->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
    if (owner != nullptr && message != 0)
        owner->SendMessage(message, MouseFlags(event->buttons(), event->modifiers()), PointParam(event->position()));
}

void WndWidget::mouseReleaseEvent(QMouseEvent* event)
{
    UINT message = ButtonMessage(event->button(), WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP);
    if (owner != nullptr && message != 0)
        owner->SendMessage(message, MouseFlags(event->buttons(), event->modifiers()), PointParam(event->position()));
}

void WndWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    UINT message = ButtonMessage(event->button(), WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK);
    if (owner != nullptr && message != 0)
        owner->SendMessage(message, MouseFlags(event->buttons(), event->modifiers()), PointParam(event->position()));
}

void WndWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (owner != nullptr)
        owner->SendMessage(WM_MOUSEMOVE, MouseFlags(event->buttons(), event->modifiers()), PointParam(event->position()));
}

void WndWidget::wheelEvent(QWheelEvent* event)
{
    if (owner == nullptr)
        return;
    const int delta = event->angleDelta().y();
    const WPARAM wParam = (WPARAM(WORD(short(delta))) << 16) | MouseFlags(event->buttons(), event->modifiers());
    owner->SendMessage(WM_MOUSEWHEEL, wParam, PointParam(event->globalPosition()));
}

void WndWidget::leaveEvent(QEvent*)
{
    if (owner != nullptr && owner->GetImpl()->trackLeave) {
        owner->GetImpl()->trackLeave = false;
        owner->SendMessage(WM_MOUSELEAVE);
    }
}

void WndWidget::keyPressEvent(QKeyEvent* event)
{
    if (owner == nullptr)
        return;
    Wnd* self = owner;
    const UINT vk = VirtualKeyFromQt(event->key(), event->modifiers());
    const LPARAM flags = 1 | (event->isAutoRepeat() ? LPARAM(1) << 30 : 0);
    if (vk != 0)
        self->SendMessage(WM_KEYDOWN, vk, flags);
    // The characters follow the key-down, as translation delivers them.
    const QString text = event->text();
    for (QChar ch : text)
        if (owner != nullptr && (ch.isPrint() || ch.unicode() == '\r' || ch.unicode() == '\b' ||
                                 ch.unicode() == 0x1B || ch.unicode() == '\t'))
            self->SendMessage(WM_CHAR, ch.unicode(), flags);
}

void WndWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (owner == nullptr)
        return;
    const UINT vk = VirtualKeyFromQt(event->key(), event->modifiers());
    if (vk != 0)
        owner->SendMessage(WM_KEYUP, vk, LPARAM(1) | (LPARAM(3) << 30));
}

void WndWidget::focusInEvent(QFocusEvent*)
{
    if (owner != nullptr)
        owner->SendMessage(WM_SETFOCUS);
}

void WndWidget::focusOutEvent(QFocusEvent*)
{
    if (owner != nullptr)
        owner->SendMessage(WM_KILLFOCUS);
}

void WndWidget::closeEvent(QCloseEvent* event)
{
    // Closing is the window's decision (WM_CLOSE); Qt must not hide it.
    event->ignore();
    if (owner != nullptr)
        owner->PostMessage(WM_CLOSE);
}

bool WndReceiver::event(QEvent* event)
{
    if (event->type() != MessageEvent::Type())
        return QObject::event(event);
    auto* message = static_cast<MessageEvent*>(event);
    owner->WindowProc(message->message, message->wParam, message->lParam);
    return true;
}

void WndReceiver::timerEvent(QTimerEvent* event)
{
    auto& timers = owner->GetImpl()->timersByQtId;
    auto it = timers.find(event->timerId());
    if (it != timers.end())
        owner->SendMessage(WM_TIMER, it->second, 0);
}

Wnd::Wnd() : m_impl(std::make_unique<Impl>()) {}

Wnd::~Wnd()
{
    Unregister();
    DestroyWindow();
}

bool Wnd::Create(Wnd* parent, UINT id, const RECT& rect, DWORD style, const std::wstring& title)
{
    if (IsCreated())
        return false;
    InitUi();
    QWidget* parentWidget = nullptr;
    if (parent != nullptr) {
        parentWidget = parent->m_impl->widget;
        if (parentWidget == nullptr)
            return false;
    }
    if (!CreateMessageOnly())
        return false;
    m_impl->parent = parent;
    m_impl->id = id;
    auto* widget = new WndWidget(this, parentWidget);
    if (parentWidget == nullptr && (style & WS_POPUP))
        widget->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    widget->setWindowTitle(ToQString(title));
    widget->setGeometry(ToQRect(rect));
    m_impl->widget = widget;
    if (SendMessage(WM_CREATE) == LRESULT(-1)) {
        DestroyWindow();
        return false;
    }
    if (style & WS_VISIBLE)
        widget->show();
    return true;
}

bool Wnd::CreateMessageOnly()
{
    if (m_impl->receiver.load() != nullptr)
        return false;
    InitUi();
    auto* receiver = new WndReceiver(this);
    receiver->moveToThread(QCoreApplication::instance()->thread());
    m_impl->receiver = receiver;
    return true;
}

void Wnd::DestroyWindow()
{
    WndReceiver* receiver = m_impl->receiver.load();
    if (receiver == nullptr)
        return;
    WindowProc(WM_DESTROY, 0, 0);
    if (WndWidget* widget = m_impl->widget) {
        for (QObject* child : widget->children())
            if (auto* childWidget = dynamic_cast<WndWidget*>(child); childWidget != nullptr && childWidget->owner)
                childWidget->owner->DestroyWindow();
        widget->owner = nullptr;
        widget->hide();
        // The widget may be inside one of its own event handlers right now.
        widget->deleteLater();
        m_impl->widget = nullptr;
    }
    if (g_capture == this)
        g_capture = nullptr;
    for (auto& [qtId, id] : m_impl->timersByQtId)
        receiver->killTimer(qtId);
    m_impl->timersByQtId.clear();
    m_impl->qtIdsByTimer.clear();
    m_impl->receiver = nullptr;
    receiver->owner = nullptr;
    receiver->deleteLater();
    m_impl->backBuffer.Empty();
    m_impl->overlay = nullptr;
}

bool Wnd::IsCreated() const { return m_impl->receiver.load() != nullptr; }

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
    if (QThread::currentThread() == receiver->thread())
        return WindowProc(message, wParam, lParam);
    auto call = std::make_shared<SentCall>();
    auto completer = std::make_shared<SentCallCompleter>(call);
    QMetaObject::invokeMethod(
        receiver,
        [completer, receiver, message, wParam, lParam] {
            Wnd* owner = receiver->owner;
            completer->call->Finish(owner != nullptr ? owner->WindowProc(message, wParam, lParam) : 0);
        },
        Qt::QueuedConnection);
    completer.reset();
    // While it waits, the sending thread serves what is sent to it, so two
    // threads sending to each other do not lock up.
    std::unique_lock lock(call->mutex);
    while (!call->finished) {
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
    for (QObject* child : m_impl->widget->children())
        if (auto* widget = dynamic_cast<WndWidget*>(child); widget != nullptr && widget->owner != nullptr &&
                                                              widget->owner->GetDlgCtrlID() == id)
            return widget->owner;
    return nullptr;
}

bool Wnd::ShowWindow(int command)
{
    QWidget* widget = m_impl->widget;
    if (widget == nullptr)
        return false;
    const bool wasVisible = widget->isVisible();
    switch (command) {
    case SW_HIDE: widget->hide(); break;
    case SW_SHOWMINIMIZED: widget->showMinimized(); break;
    case SW_SHOWMAXIMIZED: widget->showMaximized(); break;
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
    if (QWidget* widget = m_impl->widget) {
        widget->setGeometry(ToQRect(rect));
        if (repaint)
            widget->update();
    }
}

void Wnd::MoveWindow(int x, int y, int width, int height, bool repaint)
{
    MoveWindow(RECT{x, y, x + width, y + height}, repaint);
}

void Wnd::GetClientRect(RECT* rect) const
{
    if (rect == nullptr)
        return;
    QWidget* widget = m_impl->widget;
    *rect = widget != nullptr ? RECT{0, 0, widget->width(), widget->height()} : RECT{};
}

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

void Wnd::ClientToScreen(POINT* point) const
{
    if (point != nullptr && m_impl->widget != nullptr)
        *point = ToPoint(m_impl->widget->mapToGlobal(ToQPoint(*point)));
}

void Wnd::ScreenToClient(POINT* point) const
{
    if (point != nullptr && m_impl->widget != nullptr)
        *point = ToPoint(m_impl->widget->mapFromGlobal(ToQPoint(*point)));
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
    if (QWidget* widget = m_impl->widget)
        widget->setEnabled(enable);
}

bool Wnd::IsWindowEnabled() const { return m_impl->widget != nullptr && m_impl->widget->isEnabled(); }

void Wnd::Invalidate(bool) { InvalidateRect(nullptr); }

void Wnd::InvalidateRect(const RECT* rect, bool)
{
    if (QWidget* widget = m_impl->widget) {
        if (rect == nullptr)
            widget->update();
        else
            widget->update(ToQRect(*rect));
    }
}

void Wnd::UpdateWindow()
{
    if (QWidget* widget = m_impl->widget)
        if (widget->isVisible())
            widget->repaint();
}

bool Wnd::PrintClient(Bitmap& target)
{
    QWidget* widget = m_impl->widget;
    if (widget == nullptr || !target.Create(std::max(1, widget->width()), std::max(1, widget->height())))
        return false;
    PaintWindow(*this, target, nullptr);
    target.GetImpl()->EndPainter();
    return true;
}

void Wnd::SetOverlay(const Bitmap* image)
{
    m_impl->overlay = image;
    if (QWidget* widget = m_impl->widget)
        widget->update();
}

UINT Wnd::SetTimer(UINT id, UINT elapseMs)
{
    WndReceiver* receiver = m_impl->receiver.load();
    if (receiver == nullptr)
        return 0;
    KillTimer(id);
    const int qtId = receiver->startTimer(int(std::max(1u, elapseMs)), Qt::PreciseTimer);
    if (qtId == 0)
        return 0;
    m_impl->timersByQtId[qtId] = id;
    m_impl->qtIdsByTimer[id] = qtId;
    return id;
}

bool Wnd::KillTimer(UINT id)
{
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
    if (previous == this)
        return previous;
    g_capture = this;
    if (previous != nullptr)
        previous->SendMessage(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(GetSafeHwnd()));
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
    g_capture = nullptr;
    if (QWidget* widget = previous->m_impl->widget)
        widget->releaseMouse();
    previous->SendMessage(WM_CAPTURECHANGED, 0, 0);
}

Wnd* Wnd::GetCapture() { return g_capture; }

Wnd* Wnd::SetFocus()
{
    Wnd* previous = GetFocus();
    if (QWidget* widget = m_impl->widget) {
        widget->window()->activateWindow();
        widget->setFocus(Qt::OtherFocusReason);
    }
    return previous;
}

Wnd* Wnd::GetFocus()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? WndFromWidget(QApplication::focusWidget())
                                                                     : nullptr;
}

void Wnd::TrackMouseLeave() { m_impl->trackLeave = true; }

LRESULT Wnd::NotifyParent(NMHDR& header)
{
    header.hwndFrom = GetSafeHwnd();
    header.idFrom = m_impl->id;
    if (m_impl->parent == nullptr)
        return 0;
    return m_impl->parent->SendMessage(WM_NOTIFY, m_impl->id, reinterpret_cast<LPARAM>(&header));
}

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
        return wParam != 0 && OnEraseBkgnd(*reinterpret_cast<DC*>(wParam)) ? 1 : 0;
    case WM_PAINT:
        if (wParam != 0)
            OnPaint(*reinterpret_cast<DC*>(wParam));
        else
            UpdateWindow();
        return 0;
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
        return OnMouseWheel(LOWORD(wParam), short(HIWORD(wParam)), PointFromParam(lParam)) ? 1 : 0;
    case WM_MOUSELEAVE: OnMouseLeave(); return 0;
    case WM_CAPTURECHANGED: {
        Wnd* next = nullptr;
        if (g_capture != nullptr && reinterpret_cast<HWND>(lParam) == g_capture->GetSafeHwnd())
            next = g_capture;
        OnCaptureChanged(next);
        return 0;
    }
    case WM_KEYDOWN: OnKeyDown(UINT(wParam), UINT(lParam & 0xFFFF), UINT(lParam >> 16)); return 0;
    case WM_KEYUP: OnKeyUp(UINT(wParam), UINT(lParam & 0xFFFF), UINT(lParam >> 16)); return 0;
    case WM_CHAR: OnChar(UINT(wParam), UINT(lParam & 0xFFFF), UINT(lParam >> 16)); return 0;
    case WM_SETFOCUS: OnSetFocus(nullptr); return 0;
    case WM_KILLFOCUS: OnKillFocus(nullptr); return 0;
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (lParam != 0 && OnNotify(wParam, reinterpret_cast<NMHDR*>(lParam), &result))
            return result;
        return 0;
    }
    case WM_COMMAND: return OnCommand(wParam, lParam) ? 0 : Default(message, wParam, lParam);
    default: return Default(message, wParam, lParam);
    }
}

LRESULT Wnd::Default(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEWHEEL:
        // Unhandled wheel turns go up to the parent.
        return m_impl->parent != nullptr ? m_impl->parent->SendMessage(message, wParam, lParam) : 0;
    case WM_CLOSE: DestroyWindow(); return 0;
    default: return 0;
    }
}

void Wnd::OnPaint(DC&) {}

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
    return Default(WM_MOUSEWHEEL, (WPARAM(WORD(delta)) << 16) | flags, MAKELPARAM(point.x, point.y)) != 0;
}

void Wnd::OnMouseLeave() {}
void Wnd::OnCaptureChanged(Wnd*) {}
void Wnd::OnKeyDown(UINT, UINT, UINT) {}
void Wnd::OnKeyUp(UINT, UINT, UINT) {}
void Wnd::OnChar(UINT, UINT, UINT) {}
void Wnd::OnSetFocus(Wnd*) {}
void Wnd::OnKillFocus(Wnd*) {}
bool Wnd::OnNotify(WPARAM, NMHDR*, LRESULT*) { return false; }
bool Wnd::OnCommand(WPARAM, LPARAM) { return false; }

} // namespace plat
