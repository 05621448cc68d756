#pragma once
// The modifier keys as the input currently being handled left them.

#include "core/WinTypes.h"

namespace plat {

// MK_SHIFT and MK_CONTROL bits of the keys held down.
UINT GetKeyModifiers();

} // namespace plat
