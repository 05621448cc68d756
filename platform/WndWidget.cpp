// The Qt side of windows: Qt events become the window's messages.

#include "platform/DC.h"
#include "platform/Wnd.h"
#include "platform/qt/BitmapImpl.h"
#include "platform/qt/DCImpl.h"
#include "platform/qt/ButtonMessage.h"
#include "platform/qt/WndImpl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>
#include <vector>

namespace plat {

// The id is registered once, through a function-local static. Posting code and WndReceiver::event
// compare against this same value.
int MessageEvent::Type()
{
    static const int type = QEvent::registerEventType();
    return type;
}

// Alt has no MK_ bit and is dropped. For example, the left button held with Shift gives MK_LBUTTON
// | MK_SHIFT.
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

namespace {

// A widget position as a point in the owner's client coordinates.
LPARAM PointParam(const Wnd* owner, QPointF position)
{
    // Fractional Qt positions are floored before the client-edge offset is subtracted. With a
    // 2-pixel edge, widget point (5.7, 3.2) becomes (3, 1); points over the frame come out
    // negative. A null owner means no offset.
    const QPoint offset = ClientOffset(owner);
    return MAKELPARAM(int(std::floor(position.x())) - offset.x(), int(std::floor(position.y())) - offset.y());
}

} // namespace

// Only widgets that still have an owner are collected, and the message is sent with zero wParam
// and lParam.
void BroadcastToWindows(UINT message)
{
    // By handle: a window that a handler destroys meanwhile is skipped.
    std::vector<HWND> windows;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* own = dynamic_cast<WndWidget*>(widget); own != nullptr && own->owner != nullptr)
            windows.push_back(own->owner->GetSafeHwnd());
    for (HWND window : windows)
        ::SendMessage(window, message, 0, 0);
}

// The same edge width applies on both axes; a null window has no offset.
QPoint ClientOffset(const Wnd* wnd)
{
    const int edge = wnd != nullptr ? ImplOf(*wnd)->edge : 0;
    return QPoint(edge, edge);
}

// Erase and paint go into the bitmap through a DC clipped to the client rectangle (intersected
// with region when one is given). The viewport origin is moved so handlers draw in client
// coordinates. With a 2-pixel edge and a 100x50 client, the client is the rectangle at (2, 2)
// sized 100x50. The inner scope ends that DC before the frame DC is created.
void PaintWindow(Wnd& wnd, Bitmap& target, const QRegion* region, bool clientOnly)
{
    const QPoint offset = clientOnly ? QPoint() : ClientOffset(&wnd);
    RECT clientRect;
    wnd.GetClientRect(&clientRect);
    const QRect client(offset, QSize(clientRect.Width(), clientRect.Height()));
    {
        DC dc(target);
        QRegion clip = region != nullptr ? *region & client : QRegion(client);
        dc.GetImpl()->state.clip = clip;
        dc.SetViewportOrg(offset.x(), offset.y());
        wnd.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&dc), 0);
        wnd.SendMessage(WM_PAINT, reinterpret_cast<WPARAM>(&dc), 0);
    }
    // The offset is null when clientOnly is set or the window has no edge; either way there is no
    // frame to paint.
    if (offset.isNull())
        return;
    DC frame(target);
    // Without a region, the frame clip is the whole bitmap minus the client rectangle.
    const QRegion whole = region != nullptr ? *region : QRegion(target.GetImpl()->image.rect());
    frame.GetImpl()->state.clip = whole - client;
    wnd.SendMessage(WM_NCPAINT, reinterpret_cast<WPARAM>(&frame), 0);
}


// Walks up the parent chain, so a plain Qt child inside a window resolves to the nearest window.
// It returns null when there is none.
Wnd* WndFromWidget(QWidget* widget)
{
    for (; widget != nullptr; widget = widget->parentWidget())
        if (auto* w = dynamic_cast<WndWidget*>(widget))
            return w->owner;
    return nullptr;
}

// Letters map to uppercase codes whatever the Shift state, so Key_C gives 'C'. Digits give '0' to
// '9', or the numpad codes when KeypadModifier is set. F1 to F24 are contiguous. Unmapped keys
// give 0, and the key handlers then send no key message.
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

// Mouse tracking makes moves arrive with no button held. StrongFocus lets both clicking and
// tabbing give the widget keyboard focus.
WndWidget::WndWidget(Wnd* owner, QWidget* parent) : QWidget(parent), owner(owner)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Every pixel comes from the window's own back buffer.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool WndWidget::event(QEvent* event)
{
    // Every widget hears of a new style itself; colours and fonts are
    // announced once by the application (BroadcastToWindows).
    if (event->type() == QEvent::StyleChange && owner != nullptr)
        owner->SendMessage(WM_SETTINGCHANGE);
    // Tab belongs to the window, not to Qt's focus chain.
    if (event->type() == QEvent::KeyPress && owner != nullptr) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true keeps QWidget::event from using Tab for focus navigation; keyPressEvent
        // turns it into VK_TAB and a tab character.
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
    // A layered image replaces all other painting. Source composition copies its alpha instead of
    // blending it with what was there.
    if (const Bitmap* layered = ImplOf(*owner)->layered; layered != nullptr && !layered->IsEmpty()) {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), layered->GetImpl()->image);
        return;
    }
    Bitmap& buffer = ImplOf(*owner)->backBuffer;
    const double ratio = devicePixelRatioF();
    // The buffer is sized in device pixels and is at least 1x1. A 100x50 widget at ratio 1.5 needs
    // 150x75. It is recreated only when the size or the ratio changes.
    const int width = std::max(1, int(std::ceil(this->width() * ratio)));
    const int height = std::max(1, int(std::ceil(this->height() * ratio)));
    if (buffer.Width() != width || buffer.Height() != height || buffer.GetDevicePixelRatio() != ratio) {
        buffer.Create(width, height);
        buffer.SetDevicePixelRatio(ratio);
    }
    QRegion region = event->region();
    PaintWindow(*owner, buffer, &region);
    // Ends the buffer's shared painter before its image is drawn onto the widget.
    buffer.GetImpl()->EndPainter();
    QPainter painter(this);
    painter.setClipRegion(region);
    painter.drawImage(QPoint(0, 0), buffer.GetImpl()->image);
    // The overlay is drawn after the window's painting, at the client origin, inside the same
    // clip.
    if (const Bitmap* overlay = ImplOf(*owner)->overlay; overlay != nullptr && !overlay->IsEmpty())
        painter.drawImage(ClientOffset(owner), overlay->GetImpl()->image);
}

void WndWidget::resizeEvent(QResizeEvent*)
{
    if (owner == nullptr)
        return;
    RECT client;
    owner->GetClientRect(&client);
    // The size sent is the client size, which is the widget less the edge on each side; the type
    // is always SIZE_RESTORED.
    owner->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
}

void WndWidget::mousePressEvent(QMouseEvent* event)
{
    // Buttons other than left, right and middle map to 0 and send nothing. buttons() already
    // includes the button being pressed.
    UINT message = ButtonMessage(event->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
    if (owner != nullptr && message != 0)
        owner->SendMessage(message, MouseFlags(event->buttons(), event->modifiers()), PointParam(owner, event->position()));
}

void WndWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // On release, buttons() no longer contains the released button.
    UINT message = ButtonMessage(event->button(), WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP);
    if (owner != nullptr && message != 0)
        owner->SendMessage(message, MouseFlags(event->buttons(), event->modifiers()), PointParam(owner, event->position()));
}

void WndWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    UINT message = ButtonMessage(event->button(), WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK);
    if (owner != nullptr && message != 0)
        owner->SendMessage(message, MouseFlags(event->buttons(), event->modifiers()), PointParam(owner, event->position()));
}

void WndWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (owner != nullptr)
        owner->SendMessage(WM_MOUSEMOVE, MouseFlags(event->buttons(), event->modifiers()), PointParam(owner, event->position()));
}

void WndWidget::wheelEvent(QWheelEvent* event)
{
    if (owner == nullptr)
        return;
    const int delta = event->angleDelta().y();
    // Only the vertical delta is used. It goes into the high word as a signed 16-bit value, so
    // -120 is stored as 0xFF88, and the flags fill the low word.
    const WPARAM wParam = (WPARAM(WORD(short(delta))) << 16) | MouseFlags(event->buttons(), event->modifiers());
    // Without an owner, PointParam applies no offset, so the point stays in screen coordinates.
    owner->SendMessage(WM_MOUSEWHEEL, wParam, PointParam(nullptr, event->globalPosition()));
}

void WndWidget::leaveEvent(QEvent*)
{
    if (owner != nullptr && ImplOf(*owner)->trackLeave) {
        // The flag is cleared before sending, so each request yields a single WM_MOUSELEAVE and a
        // handler may arm tracking again.
        ImplOf(*owner)->trackLeave = false;
        owner->SendMessage(WM_MOUSELEAVE);
    }
}

void WndWidget::keyPressEvent(QKeyEvent* event)
{
    if (owner == nullptr)
        return;
    Wnd* self = owner;
    const UINT vk = VirtualKeyFromQt(event->key(), event->modifiers());
    // The repeat count is 1, and bit 30 is set for auto-repeat.
    const LPARAM flags = 1 | (event->isAutoRepeat() ? LPARAM(1) << 30 : 0);
    if (vk != 0)
        self->SendMessage(WM_KEYDOWN, vk, flags);
    // The characters follow the key-down, as translation delivers them.
    const QString text = event->text();
    // owner is checked again before each character, so no further characters go out once the
    // widget has lost its owner during a handler.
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
    // A message posted just before its window was destroyed finds no owner.
    if (owner == nullptr)
        return true;
    auto* message = static_cast<MessageEvent*>(event);
    // A posted message goes straight to WindowProc, and its result is discarded because no caller
    // waits for it.
    owner->WindowProc(message->message, message->wParam, message->lParam);
    return true;
}

void WndReceiver::timerEvent(QTimerEvent* event)
{
    if (owner == nullptr)
        return;
    auto& timers = ImplOf(*owner)->timersByQtId;
    // Maps the Qt timer id back to the window's own timer id; ids not found there send nothing.
    auto it = timers.find(event->timerId());
    if (it != timers.end())
        owner->SendMessage(WM_TIMER, it->second, 0);
}

} // namespace plat
