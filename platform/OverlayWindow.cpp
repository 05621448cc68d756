#include "platform/OverlayWindow.h"

#include "platform/Wnd.h"
#include "platform/qt/WndImpl.h"

namespace plat {

void MakeOverlayWindow(Wnd& wnd)
{
    QWidget* widget = ImplOf(wnd)->widget;
    if (widget == nullptr || !widget->isWindow())
        return;
    widget->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    widget->setFocusPolicy(Qt::NoFocus);
}

void ShowOverlayWindow(Wnd& wnd)
{
    QWidget* widget = ImplOf(wnd)->widget;
    if (widget == nullptr)
        return;
    widget->show();
    widget->raise();
}

} // namespace plat
