/*
 * Renders a window's widget, children included, into an image and places it in a bitmap of the
 * same size.
 */
#include "platform/WindowGrab.h"

#include "platform/Bitmap.h"
#include "platform/Wnd.h"
#include "platform/qt/BitmapImpl.h"
#include "platform/qt/WndImpl.h"

namespace plat {

bool GrabWindow(const Wnd& wnd, Bitmap& target)
{
    QWidget* widget = ImplOf(wnd)->widget;
    if (widget == nullptr)
        return false;
    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The grab replaces the image Create made.
    if (!target.Create(image.width(), image.height()))
        return false;
    target.GetImpl()->image = image;
    return true;
}

} // namespace plat
