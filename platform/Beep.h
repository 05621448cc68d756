#pragma once
// The system's warning sound for an input the program refuses. Tests
// install a handler to hear it instead.

#include "core/WinTypes.h"

#include <functional>

namespace plat {

// The sound of a message-box icon type (MB_ICONEXCLAMATION, ...).
void MessageBeep(UINT type);

using BeepHandler = std::function<void(UINT type)>;
// Answers the previous handler; an empty one restores the sound.
BeepHandler SetBeepHandler(BeepHandler handler);

} // namespace plat
