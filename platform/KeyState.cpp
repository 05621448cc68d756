#include "platform/KeyState.h"

#include "platform/WinMessages.h"

#include <QGuiApplication>

namespace plat {

UINT GetKeyModifiers()
{
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    return (modifiers & Qt::ShiftModifier ? MK_SHIFT : 0) | (modifiers & Qt::ControlModifier ? MK_CONTROL : 0);
}

} // namespace plat
