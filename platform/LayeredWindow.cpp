#include "platform/LayeredWindow.h"

#include "platform/Wnd.h"
#include "platform/qt/WndImpl.h"

namespace plat {

void MakeLayeredWindow(Wnd& wnd)
{
    QWidget* widget = wnd.GetImpl()->widget;
    if (widget == nullptr || !widget->isWindow())
        return;
    widget->setWindowFlags(widget->windowFlags() | Qt::FramelessWindowHint);
    widget->setAttribute(Qt::WA_TranslucentBackground);
    widget->setAttribute(Qt::WA_NoSystemBackground);
}

void UpdateLayeredWindow(Wnd& wnd, const Bitmap* image)
{
    wnd.GetImpl()->layered = image;
    if (QWidget* widget = wnd.GetImpl()->widget)
        widget->update();
}

} // namespace plat
