/*
 * Watches a window's mouse input through Qt event filters. Each observer is a filter object made a
 * child of the window's widget and named after its key, so StopObservingMouse finds it by name and
 * it goes with the widget. The filter turns mouse events into a message, flags and a client point,
 * calls the observer and always lets the event go on to the widget.
 */
#include "platform/MouseObserver.h"

#include "platform/qt/ButtonMessage.h"
#include "platform/qt/WndImpl.h"

#include <QMouseEvent>

#include <cmath>

namespace plat {

namespace {

QString ObserverName(const void* key)
{
    // The key's address, as a number, tells observers apart; being direct children of one widget
    // keeps windows apart.
    return QStringLiteral("MouseObserver-%1").arg(reinterpret_cast<quintptr>(key));
}

class MouseObserverFilter : public QObject {
public:
    MouseObserverFilter(WndWidget* widget, MouseObserver observer) : QObject(widget), m_widget(widget), m_observer(std::move(observer))
    {
        widget->installEventFilter(this);
    }

    // Removal may come from inside the observer: the filter stops at once
    // and goes when the event has been handled.
    void Retire()
    {
        m_widget->removeEventFilter(this);
        // Clearing the name keeps a filter awaiting deletion from being found and retired again by
        // a later call for the same key.
        setObjectName(QString());
        m_observer = nullptr;
        deleteLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A widget no longer attached to a window (owner null) or a retired filter reports
        // nothing.
        if (watched != m_widget || m_widget->owner == nullptr || !m_observer)
            return false;
        UINT message = 0;
        WPARAM flags = 0;
        LPARAM point = 0;
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            message = event->type() == QEvent::MouseMove ? WM_MOUSEMOVE
                      : event->type() == QEvent::MouseButtonRelease
                          ? ButtonMessage(mouse->button(), WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP)
                          : ButtonMessage(mouse->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
            flags = MouseFlags(mouse->buttons(), mouse->modifiers());
            const QPoint offset = ClientOffset(m_widget->owner);
            // Widget positions become client points by flooring and subtracting the client offset:
            // (12.7, 30.2) with offset (2, 20) gives (10, 10), packed x low and y high.
            point = MAKELPARAM(int(std::floor(mouse->position().x())) - offset.x(),
                               int(std::floor(mouse->position().y())) - offset.y());
            break;
        }
        // Leaving reports no flags and point 0.
        case QEvent::Leave: message = WM_MOUSELEAVE; break;
        default: break;
        }
        if (message != 0) {
            // The observer may remove itself; keep it alive for this call.
            const MouseObserver observer = m_observer;
            observer(*m_widget->owner, message, flags, point);
        }
        // Returning false lets the widget handle the event as usual.
        return false;
    }

private:
    WndWidget* m_widget;
    MouseObserver m_observer;
};

} // namespace

void ObserveMouse(Wnd& window, const void* key, MouseObserver observer)
{
    StopObservingMouse(window, key);
    auto* widget = static_cast<WndWidget*>(ImplOf(window)->widget.data());
    if (widget == nullptr)
        return;
    (new MouseObserverFilter(widget, std::move(observer)))->setObjectName(ObserverName(key));
}

void StopObservingMouse(Wnd& window, const void* key)
{
    QWidget* widget = ImplOf(window)->widget;
    if (widget == nullptr)
        return;
    // Only the observers carry these names.
    for (QObject* old : widget->findChildren<QObject*>(ObserverName(key), Qt::FindDirectChildrenOnly))
        static_cast<MouseObserverFilter*>(old)->Retire();
}

} // namespace plat
