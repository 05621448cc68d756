#pragma once
// Inside the layer only: the Qt furniture behind a plat::MainFrameWnd.

#include "platform/MainFrameWnd.h"

#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QToolBar>

#include <map>
#include <vector>

namespace plat {

struct MainFrameWnd::FrameImpl {
    QMainWindow* window = nullptr;
    QMdiArea* mdi = nullptr;
    std::map<UINT, QDockWidget*> panes;
    std::map<UINT, QToolBar*> toolBars;
    std::vector<QLabel*> statusPanes;
};

} // namespace plat
