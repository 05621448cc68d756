/*
 * Finds screen rectangles for a point or for the whole desktop. GetMonitorRect picks the screen
 * whose geometry lies nearest the point by squared distance, falling back to the primary screen,
 * and both functions start the window system first so the screens can be read.
 */
#include "platform/Monitor.h"

#include "platform/MessageLoop.h"
#include "platform/qt/Convert.h"

#include <QGuiApplication>
#include <QScreen>

#include <climits>

namespace plat {

namespace {

// Squared distance from the point to the rectangle, 0 inside it.
long long DistanceSquared(const QRect& rect, const QPoint& point)
{
    // right() and bottom() are the last pixels inside, so a point at x = 2000 is 81 from a
    // 1920-wide screen at 0.
    const long long dx = point.x() < rect.left() ? rect.left() - point.x()
        : point.x() > rect.right()               ? point.x() - rect.right()
                                                 : 0;
    const long long dy = point.y() < rect.top() ? rect.top() - point.y()
        : point.y() > rect.bottom()             ? point.y() - rect.bottom()
                                                : 0;
    return dx * dx + dy * dy;
}

} // namespace

RECT GetMonitorRect(POINT point, bool workArea)
{
    InitUi();
    const QPoint at = ToQPoint(point);
    QScreen* nearest = QGuiApplication::primaryScreen();
    long long best = LLONG_MAX;
    for (QScreen* screen : QGuiApplication::screens()) {
        const long long distance = DistanceSquared(screen->geometry(), at);
        // Strict less-than keeps the earlier of screens at equal distance, such as overlapping
        // screens both holding the point.
        if (distance < best) {
            best = distance;
            nearest = screen;
        }
    }
    if (!nearest)
        return RECT{};
    return ToRect(workArea ? nearest->availableGeometry() : nearest->geometry());
}

RECT GetVirtualScreenRect()
{
    InitUi();
    QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? ToRect(primary->virtualGeometry()) : RECT{};
}

} // namespace plat
