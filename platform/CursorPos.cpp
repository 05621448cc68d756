/*
 * Reads and moves the mouse pointer through QCursor in screen coordinates, and answers Qt's
 * double-click interval in milliseconds.
 */
#include "platform/CursorPos.h"

#include <QCursor>
#include <QGuiApplication>
#include <QStyleHints>

namespace plat {

POINT GetCursorPos()
{
    const QPoint position = QCursor::pos();
    return POINT{position.x(), position.y()};
}

void SetCursorPos(POINT screen)
{
    QCursor::setPos(screen.x, screen.y);
}

UINT GetDoubleClickTime()
{
    return static_cast<UINT>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

} // namespace plat
