#pragma once
// The window message of a Qt mouse button event: one of the three messages
// given for the left, right and middle button, 0 for other buttons.

#include "core/WinTypes.h"

#include <Qt>

namespace plat {

inline UINT ButtonMessage(Qt::MouseButton button, UINT left, UINT right, UINT middle)
{
    switch (button) {
    case Qt::LeftButton: return left;
    case Qt::RightButton: return right;
    case Qt::MiddleButton: return middle;
    default: return 0;
    }
}

} // namespace plat
