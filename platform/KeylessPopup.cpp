#include "platform/KeylessPopup.h"

#include "platform/qt/WndImpl.h"

namespace plat {

void MakeKeylessPopup(Wnd& popup)
{
    QWidget* widget = ImplOf(popup)->widget;
    if (widget == nullptr || !widget->isWindow())
        return;
    // A tool-tip window is never activated by the window system.
    widget->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    widget->setFocusPolicy(Qt::NoFocus);
}

} // namespace plat
