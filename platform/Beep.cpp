/*
 * Sends warning beeps to the installed handler if one is set, and otherwise to the Qt application
 * beep.
 */
#include "platform/Beep.h"

#include <QApplication>

namespace plat {

namespace {

BeepHandler& Handler()
{
    static BeepHandler handler;
    return handler;
}

} // namespace

void MessageBeep(UINT type)
{
    if (Handler())
        Handler()(type);
    else
        QApplication::beep();
}

BeepHandler SetBeepHandler(BeepHandler handler)
{
    BeepHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

} // namespace plat
