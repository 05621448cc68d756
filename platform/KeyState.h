#pragma once
// The modifier keys as the input currently being handled left them.

#include "core/WinTypes.h"

namespace plat {

// MK_SHIFT, MK_CONTROL and MK_ALT bits of the keys held down.
UINT GetKeyModifiers();
// Whether VK_SHIFT, VK_CONTROL or VK_MENU is held down.
bool IsKeyDown(UINT virtualKey);

// Synthesised input holds its modifiers while it is delivered, so that a
// window asking for the key state sees what the simulated user holds; after
// it, the simulated user holds nothing.
class SimulatedModifiers {
public:
    explicit SimulatedModifiers(UINT modifiers);
    ~SimulatedModifiers();
    SimulatedModifiers(const SimulatedModifiers&) = delete;
    SimulatedModifiers& operator=(const SimulatedModifiers&) = delete;

private:
    int m_previous;
};

} // namespace plat
