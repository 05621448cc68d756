/*
 * Replaces the Button colour in the application palette with the given colour, and does nothing
 * unless a QApplication is running.
 */
#include "platform/DesktopColors.h"

#include "platform/qt/Convert.h"

#include <QApplication>
#include <QPalette>

namespace plat {

void SetButtonFaceColor(COLORREF colour)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Button, ToQColor(colour));
    QApplication::setPalette(palette);
}

} // namespace plat
