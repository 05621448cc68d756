/*
 * Reads and sets frame properties of a Wnd through the Qt widget behind it: its child Wnds, the
 * maximised state, the minimum size and a mask built from rectangles. Each function does nothing,
 * or answers empty, zero or false, when the window has no widget.
 */
#include "platform/WindowFrame.h"

#include "platform/Wnd.h"
#include "platform/qt/Convert.h"
#include "platform/qt/WndImpl.h"

namespace plat {

std::vector<Wnd*> GetChildWindows(const Wnd& parent)
{
    // Only direct Qt children that are WndWidgets with a live owner count, in Qt's child order.
    std::vector<Wnd*> children;
    QWidget* widget = ImplOf(parent)->widget;
    if (widget == nullptr)
        return children;
    // Windows the parent owns are not its children.
    for (QObject* child : widget->children())
        if (auto* childWidget = dynamic_cast<WndWidget*>(child);
            childWidget != nullptr && childWidget->owner != nullptr && !childWidget->isWindow())
            children.push_back(childWidget->owner);
    return children;
}

bool IsZoomed(const Wnd& window)
{
    QWidget* widget = ImplOf(window)->widget;
    return widget != nullptr && widget->isMaximized();
}

void SetMinTrackSize(Wnd& window, SIZE size)
{
    if (QWidget* widget = ImplOf(window)->widget)
        widget->setMinimumSize(size.cx, size.cy);
}

SIZE GetMinTrackSize(const Wnd& window)
{
    QWidget* widget = ImplOf(window)->widget;
    return widget != nullptr ? SIZE{widget->minimumWidth(), widget->minimumHeight()} : SIZE{0, 0};
}

void SetWindowRegion(Wnd& window, const std::vector<RECT>& rectangles)
{
    QWidget* widget = ImplOf(window)->widget;
    if (widget == nullptr)
        return;
    // An empty list clears the mask, showing the whole widget again.
    if (rectangles.empty()) {
        widget->clearMask();
        return;
    }
    QRegion region;
    for (const RECT& rect : rectangles)
        region += ToQRect(rect);
    widget->setMask(region);
}

} // namespace plat
