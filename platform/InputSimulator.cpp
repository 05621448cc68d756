/*
 * Drives the Qt widgets behind the program's windows with synthetic mouse, wheel and key events,
 * each delivered at once through QApplication::sendEvent. Points arrive in a window's client
 * coordinates along with Windows-style MK_ flag sets; ClientOffset shifts them into the widget,
 * and helpers turn the flags and virtual keys into Qt buttons, modifiers and key codes. While each
 * event is sent, a SimulatedModifiers object built from the modifier flags is held. Some entry
 * points send to the window's widget itself; others find the innermost child under the point or
 * the top-level window under a screen point.
 */
#include "platform/InputSimulator.h"

#include "platform/KeyState.h"
#include "platform/MainFrameWnd.h"
#include "platform/WinMessages.h"
#include "platform/Wnd.h"
#include "platform/qt/Convert.h"
#include "platform/qt/WndImpl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

namespace plat {

namespace {

// Every button other than Right and Middle maps to the left button.
Qt::MouseButton ToQt(MouseButton button)
{
    switch (button) {
    case MouseButton::Right: return Qt::RightButton;
    case MouseButton::Middle: return Qt::MiddleButton;
    default: return Qt::LeftButton;
    }
}

// Only the Shift, Control and Alt flags become modifiers; button flags are ignored.
Qt::KeyboardModifiers Modifiers(UINT flags)
{
    Qt::KeyboardModifiers modifiers;
    if (flags & MK_SHIFT)
        modifiers |= Qt::ShiftModifier;
    if (flags & MK_CONTROL)
        modifiers |= Qt::ControlModifier;
    if (flags & MK_ALT)
        modifiers |= Qt::AltModifier;
    return modifiers;
}

// MK_LBUTTON together with MK_SHIFT gives only the left button; modifier flags are ignored here.
Qt::MouseButtons Buttons(UINT flags)
{
    Qt::MouseButtons buttons;
    if (flags & MK_LBUTTON)
        buttons |= Qt::LeftButton;
    if (flags & MK_RBUTTON)
        buttons |= Qt::RightButton;
    if (flags & MK_MBUTTON)
        buttons |= Qt::MiddleButton;
    return buttons;
}

// buttons is the state after the event: a press passes its own button and a release passes none.
// Nothing is sent when the window has no widget.
void SendMouse(Wnd& wnd, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, POINT point, UINT modifiers)
{
    QWidget* widget = ImplOf(wnd)->widget;
    if (widget == nullptr)
        return;
    // Client coordinates: inside the window's frame, when it has one.
    const QPointF local = QPointF(point.x, point.y) + ClientOffset(&wnd);
    // The global position comes from the widget's own mapping of the shifted point.
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, buttons, Modifiers(modifiers));
    // Mouse flag sets may carry button bits, so only the modifier bits are held.
    const SimulatedModifiers held(modifiers & (MK_SHIFT | MK_CONTROL | MK_ALT));
    QApplication::sendEvent(widget, &event);
}

// Letters, digits and F1 to F24 run in unbroken order in both key sets, so an offset maps them:
// 'C' gives Key_A + 2, which is Key_C.
int QtKey(UINT vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return Qt::Key_A + int(vk - 'A');
    if (vk >= '0' && vk <= '9')
        return Qt::Key_0 + int(vk - '0');
    if (vk >= VK_F1 && vk <= VK_F24)
        return Qt::Key_F1 + int(vk - VK_F1);
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_APPS: return Qt::Key_Menu;
    // The typed plus and minus, of the number pad or of the main keys.
    case VK_ADD:
    case 0xBB: return Qt::Key_Plus;
    case VK_SUBTRACT:
    case 0xBD: return Qt::Key_Minus;
    // Unmapped keys are still sent, with Key_unknown and the given text.
    default: return Qt::Key_unknown;
    }
}

// The innermost visible child under the point (the widget's coordinates),
// the topmost of siblings first; the widget itself when none covers it.
QWidget* InnermostAt(QWidget* widget, QPoint point)
{
    const QObjectList& children = widget->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* child = qobject_cast<QWidget*>(*it);
        // Separate windows, hidden widgets and widgets that let mouse events through are skipped,
        // and the point is rebased into the child before descending.
        if (child != nullptr && !child->isWindow() && child->isVisible() && child->geometry().contains(point) &&
            !child->testAttribute(Qt::WA_TransparentForMouseEvents))
            return InnermostAt(child, point - child->pos());
    }
    return widget;
}

// The shown top-level window at the screen point; tool windows (floating
// panes) stand above the others. The screen's own bounds do not matter: the
// offscreen screen is smaller than a main window may be.
QWidget* TopLevelAt(QPoint global)
{
    QWidget* found = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || !top->frameGeometry().contains(global))
            continue;
        // The first match wins unless a later tool window replaces a non-tool one, so a floating
        // pane over a main window is picked.
        if (found == nullptr || (top->windowType() == Qt::Tool && found->windowType() != Qt::Tool))
            found = top;
    }
    return found;
}

// Sends a press and then a release with the same key, text and modifiers, and holds the modifier
// state across both.
void SendKey(QWidget* widget, UINT virtualKey, const std::wstring& text, UINT modifiers)
{
    const int key = QtKey(virtualKey);
    QKeyEvent press(QEvent::KeyPress, key, Modifiers(modifiers), ToQString(text));
    const SimulatedModifiers held(modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Modifiers(modifiers), ToQString(text));
    QApplication::sendEvent(widget, &release);
}

} // namespace

void SimulateMouseDown(Wnd& wnd, MouseButton button, POINT point, UINT modifiers)
{
    // A press reports its own button as held.
    SendMouse(wnd, QEvent::MouseButtonPress, ToQt(button), ToQt(button), point, modifiers);
}

void SimulateMouseUp(Wnd& wnd, MouseButton button, POINT point, UINT modifiers)
{
    // After a release no button is reported as held.
    SendMouse(wnd, QEvent::MouseButtonRelease, ToQt(button), Qt::NoButton, point, modifiers);
}

void SimulateClick(Wnd& wnd, MouseButton button, POINT point, UINT modifiers)
{
    SimulateMouseDown(wnd, button, point, modifiers);
    SimulateMouseUp(wnd, button, point, modifiers);
}

void SimulateDoubleClick(Wnd& wnd, MouseButton button, POINT point, UINT modifiers)
{
    // Produces the sequence press, release, double-click, release, which is the order Qt delivers
    // for a real double click.
    SimulateClick(wnd, button, point, modifiers);
    SendMouse(wnd, QEvent::MouseButtonDblClick, ToQt(button), ToQt(button), point, modifiers);
    SimulateMouseUp(wnd, button, point, modifiers);
}

// Unlike SimulateDoubleClick, this sends to the innermost child under the point, with positions
// mapped into that child, so embedded widgets get the events directly.
void SimulateDoubleClickInside(Wnd& wnd, POINT point, UINT modifiers)
{
    QWidget* host = ImplOf(wnd)->widget;
    if (host == nullptr)
        return;
    const QPoint local = QPoint(point.x, point.y) + ClientOffset(&wnd);
    QWidget* target = InnermostAt(host, local);
    // The global point is fixed once, and each event maps it back into the target.
    const QPointF global(host->mapToGlobal(local));
    const SimulatedModifiers held(modifiers & (MK_SHIFT | MK_CONTROL | MK_ALT));
    auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, target->mapFromGlobal(global), global, Qt::LeftButton, buttons, Modifiers(modifiers));
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
}

void SimulateMouseMove(Wnd& wnd, POINT point, UINT buttons)
{
    // One flag set gives both the held buttons and the modifiers: MK_LBUTTON with MK_CONTROL moves
    // with the left button down and Control held.
    SendMouse(wnd, QEvent::MouseMove, Qt::NoButton, Buttons(buttons), point, buttons);
}

void SimulateDrag(Wnd& wnd, POINT from, POINT to, UINT modifiers, UINT keyBeforeRelease)
{
    QWidget* host = ImplOf(wnd)->widget;
    if (host == nullptr)
        return;
    const QPoint start = QPoint(from.x, from.y) + ClientOffset(&wnd);
    // The target is fixed at the start point and receives every event, even when the path leaves
    // it.
    QWidget* target = InnermostAt(host, start);
    const SimulatedModifiers held(modifiers & (MK_SHIFT | MK_CONTROL | MK_ALT));
    auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, POINT point) {
        const QPoint global = host->mapToGlobal(QPoint(point.x, point.y) + ClientOffset(&wnd));
        const QPointF local = target->mapFromGlobal(QPointF(global));
        QMouseEvent event(type, local, QPointF(global), button, buttons, Modifiers(modifiers));
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
    // Four moves at quarter steps with integer division: from (0,0) to (10,0) they land at x = 2,
    // 5, 7 and 10.
    constexpr int kSteps = 4;
    for (int step = 1; step <= kSteps; ++step) {
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton,
             POINT{from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps});
        // The user's moves come one event-loop turn apart; widgets act on
        // them in that turn (a separator moves on a zero timer).
        QCoreApplication::processEvents();
    }
    // A nonzero key is sent while the button is still down, to the focus widget or, when nothing
    // has focus, to the drag target.
    if (keyBeforeRelease != 0)
        SendKey(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : target, keyBeforeRelease, {},
                modifiers);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, to);
}

void SimulateWheel(Wnd& wnd, POINT point, int delta, UINT modifiers)
{
    QWidget* widget = ImplOf(wnd)->widget;
    if (widget == nullptr)
        return;
    // Client coordinates: inside the window's frame, when it has one.
    const QPointF local = QPointF(point.x, point.y) + ClientOffset(&wnd);
    // Only a vertical angle delta is given and the pixel delta is empty; 120 is one standard wheel
    // step upwards.
    QWheelEvent event(local, widget->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Modifiers(modifiers), Qt::NoScrollPhase, false);
    const SimulatedModifiers held(modifiers);
    QApplication::sendEvent(widget, &event);
}

// Returns false when no window lies under the point or the window found has no window handle.
bool SimulateWheelAtScreen(POINT screen, int delta, UINT modifiers)
{
    const QPoint global(screen.x, screen.y);
    // An open popup takes the wheel wherever the point lies.
    QWidget* top = QApplication::activePopupWidget();
    if (top == nullptr)
        top = TopLevelAt(global);
    QWindow* window = top != nullptr ? top->windowHandle() : nullptr;
    if (window == nullptr)
        return false;
    // The top window's own handling picks the widget and blocks what a modal
    // window covers.
    const QPointF local = window->mapFromGlobal(QPointF(global));
    QWheelEvent event(local, QPointF(global), QPoint(), QPoint(0, delta), Qt::NoButton, Modifiers(modifiers),
                      Qt::NoScrollPhase, false);
    const SimulatedModifiers held(modifiers);
    QApplication::sendEvent(window, &event);
    return true;
}

void SimulateMouseLeave(Wnd& wnd)
{
    // A bare Leave event with no position; nothing is sent when the window has no widget.
    if (QWidget* widget = ImplOf(wnd)->widget) {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(widget, &event);
    }
}

void SimulateKey(Wnd& wnd, UINT virtualKey, const std::wstring& text, UINT modifiers)
{
    // A window whose focus goes to an inner widget gets its keys there too.
    if (QWidget* widget = ImplOf(wnd)->widget)
        SendKey(widget->focusProxy() != nullptr ? widget->focusProxy() : widget, virtualKey, text, modifiers);
}

void SimulateMdiClientKey(MainFrameWnd& frame, UINT virtualKey, const std::wstring& text, UINT modifiers)
{
    QWidget* host = ImplOf(frame)->widget;
    // Uses the first QMdiArea found under the frame's widget and sends nothing when there is none;
    // focus moves to it before the key is sent.
    if (auto* mdi = host != nullptr ? host->findChild<QMdiArea*>() : nullptr) {
        mdi->setFocus();
        SendKey(mdi, virtualKey, text, modifiers);
    }
}

} // namespace plat
