#include "platform/CursorPos.h"

#include <QCursor>

namespace plat {

POINT GetCursorPos()
{
    const QPoint position = QCursor::pos();
    return POINT{position.x(), position.y()};
}

} // namespace plat
