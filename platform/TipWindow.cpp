/*
 * Makes a window a keyless pop-up and, when it is top-level, lets mouse input pass through it.
 */
#include "platform/TipWindow.h"

#include "platform/KeylessPopup.h"
#include "platform/qt/WndImpl.h"

namespace plat {

void MakeTipWindow(Wnd& popup)
{
    MakeKeylessPopup(popup);
    if (QWidget* widget = ImplOf(popup)->widget; widget != nullptr && widget->isWindow())
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace plat
