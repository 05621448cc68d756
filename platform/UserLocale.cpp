/*
 * Returns the name of Qt's system locale as a wide string.
 */
#include "platform/UserLocale.h"

#include <QLocale>

namespace plat {

std::wstring GetUserLocaleName()
{
    return QLocale::system().name().toStdWString();
}

} // namespace plat
