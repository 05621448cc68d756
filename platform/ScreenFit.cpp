#include "platform/qt/ScreenFit.h"

#include "platform/MdiArrangement.h"
#include "platform/Monitor.h"
#include "platform/qt/Convert.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace plat {

void FitWindowIntoScreen(QWidget* window)
{
    const RECT area = GetMonitorRect(ToPoint(window->geometry().center()), true);
    if (area.Width() <= 0 || area.Height() <= 0 || ToQRect(area).contains(window->geometry()))
        return;
    // The native window, made now rather than when shown, knows the frame
    // the window system puts around it where the system tells beforehand.
    window->winId();
    const QMargins margins = window->windowHandle() != nullptr ? window->windowHandle()->frameMargins() : QMargins();
    const QRect frame = window->geometry().marginsAdded(margins);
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

} // namespace plat
