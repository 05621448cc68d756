#include "platform/ForegroundWindow.h"

#include "platform/qt/WndImpl.h"

namespace plat {

void SetForegroundWindow(Wnd& window)
{
    // Activation asks the window manager to bring the window forward; a
    // raise() of our own would restack the host of the frame's docking
    // window above the frame itself where no window manager runs.
    if (QWidget* widget = ImplOf(window)->widget)
        widget->window()->activateWindow();
}

} // namespace plat
