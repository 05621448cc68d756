#include "platform/ForegroundWindow.h"

#include "platform/qt/WndImpl.h"

namespace plat {

void SetForegroundWindow(Wnd& window)
{
    if (QWidget* widget = ImplOf(window)->widget) {
        widget->window()->raise();
        widget->window()->activateWindow();
    }
}

} // namespace plat
