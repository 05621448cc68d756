// Where the document windows of the main frame's MDI area go: the window
// commands, new windows, windows restored from an icon, and the icons, which
// follow the area's size.

#include "platform/MainFrameWnd.h"

#include "platform/MdiArrangement.h"
#include "platform/qt/Convert.h"
#include "platform/qt/MainFrameImpl.h"
#include "platform/qt/WndImpl.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cstddef>

namespace plat {

namespace {

SIZE MdiAreaSize(const QMdiArea* mdi)
{
    return SIZE{mdi->viewport()->width(), mdi->viewport()->height()};
}

// The least size of every one of the windows: the largest of their
// minimum sizes, which their children's WM_GETMINMAXINFO answers set.
SIZE LeastSizeOf(const std::vector<QMdiSubWindow*>& windows)
{
    SIZE least{0, 0};
    for (const QMdiSubWindow* sub : windows) {
        least.cx = std::max(int(least.cx), sub->minimumWidth());
        least.cy = std::max(int(least.cy), sub->minimumHeight());
    }
    return least;
}

// One step of a cascade is a window's title bar with its frame, so that
// every title shows.
int CascadeStep(const QMdiSubWindow* sub)
{
    const QStyle* style = sub->style();
    return style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub) +
           style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
}

// How far overlapping tiles keep apart so that each one's title bar shows
// with its buttons: across, from the first of the buttons to the frame's
// right edge, and the frame's width to spare; down, a cascade's step.
SIZE TileStep(const QMdiSubWindow* sub)
{
    const QStyle* style = sub->style();
    QStyleOptionTitleBar option;
    option.initFrom(sub);
    option.rect = QRect(0, 0, sub->width(), style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub));
    option.titleBarFlags = sub->windowFlags();
    option.titleBarState = sub->windowState();
    option.subControls = QStyle::SC_All;
    int buttons = sub->width();
    for (const QStyle::SubControl button :
         {QStyle::SC_TitleBarMinButton, QStyle::SC_TitleBarNormalButton, QStyle::SC_TitleBarMaxButton,
          QStyle::SC_TitleBarCloseButton, QStyle::SC_TitleBarContextHelpButton, QStyle::SC_TitleBarShadeButton,
          QStyle::SC_TitleBarUnshadeButton}) {
        const QRect place = style->subControlRect(QStyle::CC_TitleBar, &option, button, sub);
        if (place.isValid())
            buttons = std::min(buttons, place.left());
    }
    return SIZE{sub->width() - buttons + style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub),
                CascadeStep(sub)};
}

// The document windows the window commands arrange: shown and not minimised.
std::vector<QMdiSubWindow*> ArrangedWindows(QMdiArea* mdi, QMdiArea::WindowOrder order)
{
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : mdi->subWindowList(order))
        if (!sub->isHidden() && !sub->isMinimized())
            windows.push_back(sub);
    return windows;
}

// The minimised windows, in the order they were made, and the place each
// takes in their rows: the largest one's size.
struct Icons {
    std::vector<QMdiSubWindow*> windows;
    SIZE place{0, 0};
};

Icons FindIcons(QMdiArea* mdi)
{
    Icons icons;
    for (QMdiSubWindow* sub : mdi->subWindowList(QMdiArea::CreationOrder))
        if (!sub->isHidden() && sub->isMinimized()) {
            icons.windows.push_back(sub);
            icons.place.cx = std::max(int(icons.place.cx), sub->width());
            icons.place.cy = std::max(int(icons.place.cy), sub->height());
        }
    return icons;
}

SIZE AreaAbove(SIZE area, const Icons& icons)
{
    return AreaAboveIcons(area, icons.place, icons.windows.size());
}

// The window commands put the windows inside the area, where its scroll bars
// are no longer needed: they arrange them from the area's origin, in the size
// it has without the bars.
SIZE ScrolledHome(QMdiArea* mdi)
{
    mdi->horizontalScrollBar()->setValue(0);
    mdi->verticalScrollBar()->setValue(0);
    const QSize size = mdi->maximumViewportSize();
    return SIZE{size.width(), size.height()};
}

// Lines the icons up from the bottom left, in front of the open windows: one
// that cannot be made as small as its share of the area reaches down to them.
void LineUp(QMdiArea* mdi, const Icons& icons)
{
    const std::vector<RECT> rects = IconRects(MdiAreaSize(mdi), icons.place, icons.windows.size());
    for (size_t i = 0; i < icons.windows.size(); ++i) {
        icons.windows[i]->move(rects[i].left, rects[i].top);
        icons.windows[i]->raise();
    }
}

void Arrange(const std::vector<QMdiSubWindow*>& windows, const std::vector<RECT>& rects)
{
    for (size_t i = 0; i < windows.size() && i < rects.size(); ++i) {
        if (windows[i]->isMaximized())
            windows[i]->showNormal();
        windows[i]->setGeometry(ToQRect(rects[i]));
    }
}

bool AnyMaximized(QMdiArea* mdi)
{
    const QList<QMdiSubWindow*> windows = mdi->subWindowList();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QMdiSubWindow* sub) { return !sub->isHidden() && sub->isMaximized(); });
}

} // namespace

void PlaceNewMdiChild(QMdiArea* mdi, QMdiSubWindow* sub, size_t index)
{
    // An area not on screen yet has no size to keep to: the window keeps its own.
    constexpr SIZE kNewWindowSize{640, 420};
    const SIZE area = mdi->isVisible() ? AreaAbove(MdiAreaSize(mdi), FindIcons(mdi)) : kNewWindowSize;
    sub->setGeometry(ToQRect(NewWindowRect(area, kNewWindowSize, index, CascadeStep(sub), LeastSizeOf({sub}))));
}

void KeepRestoredMdiChildInside(QMdiSubWindow* sub)
{
    // The area's own handler of the change, connected when the window was
    // added, has lined the icons up by now, but behind the open windows.
    const auto changed = [sub](Qt::WindowStates before, Qt::WindowStates now) {
        constexpr Qt::WindowStates kSizes = Qt::WindowMinimized | Qt::WindowMaximized;
        QMdiArea* mdi = sub->mdiArea();
        if (mdi == nullptr || (before & kSizes) == (now & kSizes))
            return;
        const Icons icons = FindIcons(mdi);
        if ((now & kSizes) == 0) {
            const RECT fitted =
                FitRect(AreaAbove(MdiAreaSize(mdi), icons), ToRect(sub->geometry()), LeastSizeOf({sub}));
            sub->setGeometry(ToQRect(fitted));
        }
        if (!AnyMaximized(mdi))
            LineUp(mdi, icons);
    };
    QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub, changed);
}

void LineUpMdiIcons(QMdiArea* mdi)
{
    // Behind a maximised window the icons stay hidden, as it covers the area.
    if (!AnyMaximized(mdi))
        LineUp(mdi, FindIcons(mdi));
}

void MainFrameWnd::CascadeMdiChildren()
{
    QMdiArea* mdi = m_frame->mdi;
    if (mdi == nullptr)
        return;
    // Bottom to top: the window in front stays in front, furthest down.
    const std::vector<QMdiSubWindow*> windows = ArrangedWindows(mdi, QMdiArea::StackingOrder);
    const Icons icons = FindIcons(mdi);
    const SIZE area = ScrolledHome(mdi);
    if (!windows.empty()) {
        Arrange(windows, CascadeRects(AreaAbove(area, icons), windows.size(), CascadeStep(windows.front()),
                                      LeastSizeOf(windows)));
        for (QMdiSubWindow* sub : windows)
            sub->raise();
    }
    LineUp(mdi, icons);
}

void MainFrameWnd::TileMdiChildren(bool horizontal)
{
    QMdiArea* mdi = m_frame->mdi;
    if (mdi == nullptr)
        return;
    std::vector<QMdiSubWindow*> windows = ArrangedWindows(mdi, QMdiArea::CreationOrder);
    const Icons icons = FindIcons(mdi);
    const SIZE step = windows.empty() ? SIZE{0, 0} : TileStep(windows.front());
    const std::vector<RECT> tiles =
        TileRects(AreaAbove(ScrolledHome(mdi), icons), windows.size(), horizontal, LeastSizeOf(windows), step);
    const std::vector<size_t> stacking = TileStackingOrder(tiles, horizontal);
    // The area brings its active window to the front whenever it is
    // activated again, as after the menu: where the windows overlap, that
    // one takes the tile that comes to the front last.
    const Wnd* activeChild = GetActiveMdiChild();
    const auto active = std::find_if(windows.begin(), windows.end(), [activeChild](const QMdiSubWindow* sub) {
        return activeChild != nullptr && WndFromWidget(sub->widget()) == activeChild;
    });
    if (!stacking.empty() && active != windows.end()) {
        QMdiSubWindow* sub = *active;
        windows.erase(active);
        windows.insert(windows.begin() + std::ptrdiff_t(stacking.back()), sub);
    }
    Arrange(windows, tiles);
    for (size_t i : stacking)
        windows[i]->raise();
    LineUp(mdi, icons);
}

void MainFrameWnd::ArrangeMdiIcons()
{
    if (m_frame->mdi != nullptr)
        LineUp(m_frame->mdi, FindIcons(m_frame->mdi));
}

} // namespace plat
