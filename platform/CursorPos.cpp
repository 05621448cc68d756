#include "platform/CursorPos.h"

#include <QCursor>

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

} // namespace plat
