#pragma once
// For tests only: the Qt widget behind a window, for the few checks that
// must send Qt events or look at Qt's own frames. The program reaches its
// windows through plat::Wnd alone.

#include "platform/qt/WndImpl.h"

namespace plat::test {

inline QWidget* WidgetOf(const Wnd& wnd)
{
    return ImplOf(wnd)->widget;
}

} // namespace plat::test
