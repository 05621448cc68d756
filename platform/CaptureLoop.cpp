/*
 * Runs a nested Qt event loop during a drag. An application-wide event filter turns mouse and key
 * events into Win32-style messages and asks the caller's filter whether to deliver them, drop them
 * or end. The loop and the filter object share one ended flag; the loop also stops when the window
 * loses the capture or a quit is pending.
 */
#include "platform/CaptureLoop.h"

#include "platform/MessageLoop.h"
#include "platform/Wnd.h"
#include "platform/qt/ButtonMessage.h"
#include "platform/qt/WndImpl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>

namespace plat {

namespace {

// Maps a Qt mouse event to its WM_ message by event type and button; any other type gives 0.
UINT MouseMessage(const QMouseEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseMove: return WM_MOUSEMOVE;
    case QEvent::MouseButtonPress: return ButtonMessage(event.button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
    case QEvent::MouseButtonRelease: return ButtonMessage(event.button(), WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP);
    case QEvent::MouseButtonDblClick:
        return ButtonMessage(event.button(), WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK);
    default: return 0;
    }
}

// Only the held buttons, Shift and Control are reported; Alt has no MK_ flag.
WPARAM MouseFlags(const QMouseEvent& event)
{
    WPARAM flags = 0;
    if (event.buttons() & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (event.buttons() & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (event.buttons() & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (event.modifiers() & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (event.modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// Holds references to the caller's window, filter and ended flag, so it lives only on
// RunCaptureLoop's stack while it is installed.
class CaptureLoopFilter : public QObject {
public:
    CaptureLoopFilter(const Wnd& capture, const std::function<CaptureLoopAction(const CaptureLoopMessage&)>& filter,
                      bool& ended)
        : m_capture(capture), m_filter(filter), m_ended(ended)
    {
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Real input reaches the platform window first and is then forwarded
        // to the widget; only the widget's copy counts. Once the window lost
        // the capture (released, or destroyed by an event of this turn) the
        // filter, which belongs to it, is not asked again.
        if (m_ended || !object->isWidgetType() || Wnd::GetCapture() != &m_capture)
            return false;
        CaptureLoopMessage message;
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const auto& mouse = *static_cast<QMouseEvent*>(event);
            message.message = MouseMessage(mouse);
            message.wParam = MouseFlags(mouse);
            const QPointF global = mouse.globalPosition();
            // Floor keeps fractional and negative positions in the pixel that holds them.
            message.screenPoint = POINT{int(std::floor(global.x())), int(std::floor(global.y()))};
            break;
        }
        case QEvent::ShortcutOverride:
            // Keys belong to the loop: no menu or window shortcut fires
            // meanwhile, the key press itself comes next.
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto& key = *static_cast<QKeyEvent*>(event);
            message.message = event->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
            message.wParam = VirtualKeyFromQt(key.key(), key.modifiers());
            break;
        }
        default: return false;
        }
        // A message of 0 is not reported to the caller, and the event passes on untouched.
        if (message.message == 0)
            return false;
        // Returning true stops Qt from delivering the event; End also sets the shared flag, so
        // later events pass through and the loop exits.
        switch (m_filter(message)) {
        case CaptureLoopAction::Dispatch: return false;
        case CaptureLoopAction::Swallow: return true;
        case CaptureLoopAction::End: m_ended = true; return true;
        }
        return false;
    }

private:
    const Wnd& m_capture;
    const std::function<CaptureLoopAction(const CaptureLoopMessage&)>& m_filter;
    bool& m_ended;
};

} // namespace

bool RunCaptureLoop(const Wnd& capture, const std::function<CaptureLoopAction(const CaptureLoopMessage&)>& filter)
{
    InitUi();
    bool ended = false;
    CaptureLoopFilter eventFilter(capture, filter, ended);
    // Installed on the application, the filter sees every object's events before their targets do.
    QCoreApplication::instance()->installEventFilter(&eventFilter);
    // WaitForMoreEvents blocks between events, so the loop does not spin; each pass checks the
    // flag, the capture and a pending quit again.
    while (!ended && Wnd::GetCapture() == &capture && !IsQuitPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Removed before the filter on the stack is destroyed at return.
    QCoreApplication::instance()->removeEventFilter(&eventFilter);
    return !IsQuitPending();
}

} // namespace plat
