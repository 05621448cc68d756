#pragma once
// Inside the layer only: the Qt objects behind a plat::Wnd. The widget turns
// Qt events into the window's messages; the receiver takes posted messages
// and timers on the UI thread.

#include "platform/Bitmap.h"
#include "platform/Wnd.h"

#include <QEvent>
#include <QRegion>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <map>

namespace plat {

// A posted message on its way to the UI thread.
class MessageEvent : public QEvent {
public:
    MessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(static_cast<QEvent::Type>(Type())), message(message), wParam(wParam), lParam(lParam)
    {
    }
    static int Type();
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class WndWidget : public QWidget {
public:
    WndWidget(Wnd* owner, QWidget* parent);
    Wnd* owner;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

class WndReceiver : public QObject {
public:
    explicit WndReceiver(Wnd* owner) : owner(owner) {}
    Wnd* owner;

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
};

struct Wnd::Impl {
    QPointer<WndWidget> widget;
    std::atomic<WndReceiver*> receiver{nullptr};
    Wnd* parent = nullptr;
    UINT id = 0;
    bool trackLeave = false;
    UINT cursor = IDC_ARROW;
    DWORD exStyle = 0;
    // Width of the frame outside the client area on every side.
    int edge = 0;
    // A top-level window was brought inside its screen when first shown.
    bool placedOnScreen = false;
    Bitmap backBuffer;
    const Bitmap* overlay = nullptr;
    // A layered window's whole content, alpha and all.
    const Bitmap* layered = nullptr;
    std::map<int, UINT> timersByQtId;
    std::map<UINT, int> qtIdsByTimer;
    // The window's focus widget when it was disabled, given the focus back
    // when it is enabled (disabling takes the focus from every widget inside).
    QPointer<QWidget> focusBeforeDisable;
};

// The layer's access to a window's Qt objects.
inline Wnd::Impl* ImplOf(const Wnd& wnd)
{
    return wnd.m_impl.get();
}

UINT VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers);
// MK_... bits of a mouse event's buttons and modifiers.
UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
// Erases and paints the window into the bitmap, clipped to the region: the
// client area at its place in the window and then the frame outside it, or
// (client only) the client area alone at the bitmap's origin.
void PaintWindow(Wnd& wnd, Bitmap& target, const QRegion* region, bool clientOnly = false);
// Sends the message to every window (WM_SYSCOLORCHANGE, WM_SETTINGCHANGE).
void BroadcastToWindows(UINT message);
// Offset of a window's client area inside its widget.
QPoint ClientOffset(const Wnd* wnd);
Wnd* WndFromWidget(QWidget* widget);

} // namespace plat
