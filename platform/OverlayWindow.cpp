#include "platform/OverlayWindow.h"

#include "platform/Wnd.h"
#include "platform/qt/WndImpl.h"

namespace plat {

void MakeOverlayWindow(Wnd& wnd, Wnd* owner)
{
    QWidget* widget = ImplOf(wnd)->widget;
    if (widget == nullptr || !widget->isWindow())
        return;
    const Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                  Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput;
    // A window with a parent widget and window flags stays a window of its
    // own that belongs to the parent's.
    QWidget* ownerWidget = owner != nullptr ? ImplOf(*owner)->widget : nullptr;
    if (ownerWidget != nullptr)
        widget->setParent(ownerWidget->window(), flags);
    else
        widget->setWindowFlags(flags);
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
