#pragma once
// Inside the layer only: the Qt furniture behind a plat::MainFrameWnd.

#include "platform/MainFrameWnd.h"

#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>

#include <cstddef>
#include <map>
#include <vector>

namespace plat {

struct MainFrameWnd::FrameImpl {
    QMainWindow* window = nullptr;
    QMdiArea* mdi = nullptr;
    std::map<UINT, QDockWidget*> panes;
    std::map<UINT, QToolBar*> toolBars;
    std::vector<QLabel*> statusPanes;
    // The child last told it is active; a handle, so that a child destroyed
    // meanwhile is never reached.
    HWND activeMdiChild = nullptr;
    // The new windows placed so far: the next one goes one step further.
    size_t newMdiChildren = 0;
    QMetaObject::Connection mdiActivation;

    FrameImpl() = default;
    FrameImpl(const FrameImpl&) = delete;
    FrameImpl& operator=(const FrameImpl&) = delete;
    // The MDI area outlives the frame object while the window is torn down.
    ~FrameImpl() { QObject::disconnect(mdiActivation); }
};

// The frame's MDI area: it passes its key presses to the frame's
// OnMdiClientKeyDown, and lines its icons up again (LineUpMdiIcons) whenever
// its size changes.
QMdiArea* CreateMdiArea(MainFrameWnd& frame, QWidget* parent);
// Puts a new document window, still hidden, at the place of the index-th new
// window (NewWindowRect) in the part of the area above the icons.
void PlaceNewMdiChild(QMdiArea* mdi, QMdiSubWindow* sub, size_t index);
// From now on the window, restored from an icon or from its maximised state,
// is fitted into the part of the area above the icons (FitRect), and the
// icons are lined up again whenever it is minimised or restored.
void KeepRestoredMdiChildInside(QMdiSubWindow* sub);
// The minimised windows lined up along the area's bottom edge in front of
// the other windows, as ArrangeMdiIcons does, unless a maximised window
// covers the area.
void LineUpMdiIcons(QMdiArea* mdi);
// Tells the frame of the end of every drag of a separator between panes.
void WatchPaneSeparators(MainFrameWnd& frame, QMainWindow* window);
// Whether the menu is the window menu: it holds one of the window commands.
bool IsWindowMenu(const QMenu* menu);
// The menu lists the frame's document windows below its own items each time it opens.
void ListMdiChildrenIn(MainFrameWnd& frame, QMenu* menu);
// Tells the frame of the start and the drop of the pane's caption drags.
void WatchPaneDrags(MainFrameWnd& frame, QMainWindow* window, QDockWidget* pane, UINT id);
// Ends a caption drag of one of the window's panes that runs, as cancelled;
// called before the panes are docked, floated, shown or hidden anew.
void CancelPaneDrag(QMainWindow* window);

} // namespace plat
