/*
 * Makes a top-level widget frameless and translucent so per-pixel alpha shows; UpdateLayeredWindow
 * stores the image pointer in the window's data and requests a repaint.
 */
#include "platform/LayeredWindow.h"

#include "platform/Wnd.h"
#include "platform/qt/WndImpl.h"

namespace plat {

void MakeLayeredWindow(Wnd& wnd)
{
    QWidget* widget = ImplOf(wnd)->widget;
    if (widget == nullptr || !widget->isWindow())
        return;
    widget->setWindowFlags(widget->windowFlags() | Qt::FramelessWindowHint);
    widget->setAttribute(Qt::WA_TranslucentBackground);
    widget->setAttribute(Qt::WA_NoSystemBackground);
}

void UpdateLayeredWindow(Wnd& wnd, const Bitmap* image)
{
    ImplOf(wnd)->layered = image;
    if (QWidget* widget = ImplOf(wnd)->widget)
        widget->update();
}

} // namespace plat
