#include "platform/TipWindow.h"

#include "platform/qt/WndImpl.h"

namespace plat {

void MakeTipWindow(Wnd& popup)
{
    QWidget* widget = ImplOf(popup)->widget;
    if (widget == nullptr || !widget->isWindow())
        return;
    widget->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->setFocusPolicy(Qt::NoFocus);
}

} // namespace plat
