#include "platform/qt/ScreenFit.h"

#include "platform/MdiArrangement.h"
#include "platform/Monitor.h"
#include "platform/qt/Convert.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace plat {

namespace {

// Brings the window, within the frame of these margins, inside the work area.
void FitFrame(QWidget* window, const QMargins& margins)
{
    const QRect frame = window->geometry().marginsAdded(margins);
    const RECT area = GetMonitorRect(ToPoint(frame.center()), true);
    if (area.Width() <= 0 || area.Height() <= 0 || ToQRect(area).contains(frame))
        return;
    const bool resizable = window->minimumSize() != window->maximumSize();
    const SIZE least = resizable ? SIZE{0, 0} : SIZE{frame.width(), frame.height()};
    const QRect fitted = ToQRect(FitRect(SIZE{area.Width(), area.Height()},
                                         ToRect(frame.translated(-area.left, -area.top)), least))
                             .translated(area.left, area.top);
    const QSize inside = fitted.marginsRemoved(margins).size();
    window->setMinimumSize(std::min(window->minimumWidth(), inside.width()),
                           std::min(window->minimumHeight(), inside.height()));
    window->resize(inside);
    // Placed by its frame: the title bar lies where it is put.
    window->move(fitted.topLeft());
}

// A window system that puts its frame around a window only when it shows
// it (a window manager of X11) tells its size once the window is first
// exposed: the window is fitted again then, once.
class FirstExposure : public QObject {
public:
    FirstExposure(QWidget* widget, QWindow* window) : QObject(window), m_widget(widget) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose) {
            watched->removeEventFilter(this);
            QWidget* widget = m_widget;
            // After the exposure's own handling.
            QTimer::singleShot(0, widget, [widget] {
                if (widget->windowHandle() != nullptr)
                    FitFrame(widget, widget->windowHandle()->frameMargins());
            });
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_widget;
};

} // namespace

void FitWindowIntoScreen(QWidget* window)
{
    // The native window, made now rather than when shown, knows the frame
    // the window system puts around it where the system tells beforehand.
    window->winId();
    QWindow* handle = window->windowHandle();
    const QMargins margins = handle != nullptr ? handle->frameMargins() : QMargins();
    FitFrame(window, margins);
    if (handle != nullptr && margins.isNull())
        handle->installEventFilter(new FirstExposure(window, handle));
}

} // namespace plat
