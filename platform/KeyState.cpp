#include "platform/KeyState.h"

#include "platform/WinMessages.h"

#include <QGuiApplication>

namespace plat {

namespace {

// -1 until input is first simulated; from then on the key state is the
// simulated user's alone (nothing held between events), since Qt keeps the
// modifiers of the last event it delivered. Input is the UI thread's.
int g_simulated = -1;

} // namespace

UINT GetKeyModifiers()
{
    if (g_simulated >= 0)
        return UINT(g_simulated);
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    return (modifiers & Qt::ShiftModifier ? MK_SHIFT : 0) | (modifiers & Qt::ControlModifier ? MK_CONTROL : 0)
           | (modifiers & Qt::AltModifier ? MK_ALT : 0);
}

bool IsKeyDown(UINT virtualKey)
{
    const UINT modifiers = GetKeyModifiers();
    switch (virtualKey) {
    case VK_SHIFT: return (modifiers & MK_SHIFT) != 0;
    case VK_CONTROL: return (modifiers & MK_CONTROL) != 0;
    case VK_MENU: return (modifiers & MK_ALT) != 0;
    default: return false;
    }
}

SimulatedModifiers::SimulatedModifiers(UINT modifiers) : m_previous(g_simulated) { g_simulated = int(modifiers); }

SimulatedModifiers::~SimulatedModifiers() { g_simulated = m_previous < 0 ? 0 : m_previous; }

} // namespace plat
