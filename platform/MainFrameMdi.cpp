// The document windows inside the main frame's MDI area.

#include "platform/MainFrameWnd.h"

#include "platform/MdiArrangement.h"
#include "platform/qt/Convert.h"
#include "platform/qt/MainFrameImpl.h"
#include "platform/qt/WndImpl.h"

#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>

namespace plat {

namespace {

QMdiSubWindow* FindSubWindow(QMdiArea* mdi, const Wnd* child)
{
    if (mdi == nullptr || child == nullptr)
        return nullptr;
    for (QMdiSubWindow* sub : mdi->subWindowList())
        if (WndFromWidget(sub->widget()) == child)
            return sub;
    return nullptr;
}

HWND HandleOf(QMdiSubWindow* sub)
{
    Wnd* child = sub != nullptr ? WndFromWidget(sub->widget()) : nullptr;
    return child != nullptr ? child->GetSafeHwnd() : nullptr;
}

// Tells the children of a change of the active child, in the platform's
// order: frames first, then the MDI activation to the losing and then to the
// gaining child.
void ReportActivation(MainFrameWnd::FrameImpl& frame, HWND activated)
{
    const HWND deactivated = frame.activeMdiChild;
    if (activated == deactivated)
        return;
    frame.activeMdiChild = activated;
    const auto from = reinterpret_cast<WPARAM>(deactivated);
    const auto to = reinterpret_cast<LPARAM>(activated);
    if (deactivated != nullptr)
        ::SendMessage(deactivated, WM_NCACTIVATE, 0, 0);
    if (activated != nullptr)
        ::SendMessage(activated, WM_NCACTIVATE, 1, 0);
    if (deactivated != nullptr)
        ::SendMessage(deactivated, WM_MDIACTIVATE, from, to);
    if (activated != nullptr)
        ::SendMessage(activated, WM_MDIACTIVATE, from, to);
}

void ApplySizeLimits(QMdiArea* mdi, QMdiSubWindow* sub, Wnd* child)
{
    MINMAXINFO info;
    const QSize area = mdi->viewport()->size();
    info.ptMaxSize = POINT{area.width(), area.height()};
    info.ptMaxTrackSize = POINT{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    child->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    sub->setMinimumSize(std::max(0, int(info.ptMinTrackSize.x)), std::max(0, int(info.ptMinTrackSize.y)));
    sub->setMaximumSize(std::clamp(int(info.ptMaxTrackSize.x), 0, QWIDGETSIZE_MAX),
                        std::clamp(int(info.ptMaxTrackSize.y), 0, QWIDGETSIZE_MAX));
}

SIZE AreaSize(QMdiArea* mdi)
{
    return SIZE{mdi->viewport()->width(), mdi->viewport()->height()};
}

// One step of a cascade is a window's title bar with its frame, so that
// every title shows.
int CascadeStep(const QMdiSubWindow* sub)
{
    const QStyle* style = sub->style();
    return style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub) +
           style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
}

class MdiClientKeys : public QObject {
public:
    MdiClientKeys(MainFrameWnd& frame, QMdiArea* mdi) : QObject(mdi), m_frame(frame) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A click on the empty background gives it the keyboard focus.
        if (event->type() == QEvent::MouseButtonPress) {
            if (auto* mdi = qobject_cast<QMdiArea*>(parent()))
                mdi->setFocus(Qt::MouseFocusReason);
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (const UINT vk = VirtualKeyFromQt(key->key(), key->modifiers()); vk != 0)
                m_frame.OnMdiClientKeyDown(vk);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    MainFrameWnd& m_frame;
};

} // namespace

void WatchMdiClientKeys(MainFrameWnd& frame, QMdiArea* mdi)
{
    auto* watch = new MdiClientKeys(frame, mdi);
    mdi->installEventFilter(watch);
    mdi->viewport()->installEventFilter(watch);
}

void MainFrameWnd::SetMdiBackground(COLORREF colour)
{
    if (m_frame->mdi != nullptr)
        m_frame->mdi->setBackground(QBrush(ToQColor(colour)));
}

bool MainFrameWnd::IsMdiClientFocused() const
{
    // The window's focus child, also while the window is not the active one.
    return m_frame->mdi != nullptr && m_frame->mdi->window()->focusWidget() == m_frame->mdi;
}

bool MainFrameWnd::AddMdiChild(Wnd* child, const std::wstring& title)
{
    if (m_frame->mdi == nullptr || child == nullptr || ImplOf(*child)->widget == nullptr)
        return false;
    if (!m_frame->mdiActivation) {
        FrameImpl* frame = m_frame.get();
        m_frame->mdiActivation =
            QObject::connect(m_frame->mdi, &QMdiArea::subWindowActivated, m_frame->mdi, [frame](QMdiSubWindow* sub) {
                // Null only means that the main window lost the focus; the
                // active child stays the same until another one is activated
                // or it goes away.
                if (frame->mdi != nullptr && sub != nullptr)
                    ReportActivation(*frame, HandleOf(sub));
            });
    }
    // Shown before it moves in: showing it inside would show and activate
    // its frame at once.
    QWidget* widget = ImplOf(*child)->widget;
    widget->show();
    QMdiSubWindow* sub = m_frame->mdi->addSubWindow(widget);
    // Hidden until shown: in an area that is not on screen yet (the frame not
    // shown) Qt would count the new frame as shown and reveal it with the area.
    sub->hide();
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setWindowTitle(ToQString(title));
    // Each new window one step further down and right, inside the area. An
    // area not on screen yet has no size to keep to: the window keeps its own.
    constexpr SIZE kNewWindowSize{640, 420};
    const SIZE area = m_frame->mdi->isVisible() ? AreaSize(m_frame->mdi) : kNewWindowSize;
    sub->setGeometry(ToQRect(NewWindowRect(area, kNewWindowSize, m_frame->newMdiChildren++, CascadeStep(sub))));
    ApplySizeLimits(m_frame->mdi, sub, child);
    return true;
}

void MainFrameWnd::RemoveMdiChild(Wnd* child)
{
    QMdiSubWindow* sub = FindSubWindow(m_frame->mdi, child);
    if (sub == nullptr)
        return;
    if (m_frame->activeMdiChild == child->GetSafeHwnd()) {
        // The most recently active other child takes over, as on the
        // original platform, while this one can still answer its state.
        QMdiSubWindow* next = nullptr;
        for (QMdiSubWindow* other : m_frame->mdi->subWindowList(QMdiArea::ActivationHistoryOrder))
            if (other != sub && !other->isHidden())
                next = other;
        if (next != nullptr)
            m_frame->mdi->setActiveSubWindow(next);
        ReportActivation(*m_frame, HandleOf(next));
    }
    // The child's widget belongs to its own window object.
    sub->setWidget(nullptr);
    if (QWidget* widget = ImplOf(*child)->widget)
        widget->setParent(GetImpl()->widget);
    m_frame->mdi->removeSubWindow(sub);
    sub->deleteLater();
}

void MainFrameWnd::SetMdiChildTitle(Wnd* child, const std::wstring& title)
{
    if (QMdiSubWindow* sub = FindSubWindow(m_frame->mdi, child))
        sub->setWindowTitle(ToQString(title));
}

std::wstring MainFrameWnd::GetMdiChildTitle(const Wnd* child) const
{
    QMdiSubWindow* sub = FindSubWindow(m_frame->mdi, child);
    return sub != nullptr ? ToWString(sub->windowTitle()) : std::wstring();
}

void MainFrameWnd::ActivateMdiChild(Wnd* child)
{
    QMdiSubWindow* sub = FindSubWindow(m_frame->mdi, child);
    if (sub == nullptr)
        return;
    if (sub->isMinimized())
        sub->showNormal();
    m_frame->mdi->setActiveSubWindow(sub);
    // Off screen the area may not activate anything; the child is told anyway.
    ReportActivation(*m_frame, child->GetSafeHwnd());
}

void MainFrameWnd::ShowMdiChild(Wnd* child, int command)
{
    QMdiSubWindow* sub = FindSubWindow(m_frame->mdi, child);
    if (sub == nullptr)
        return;
    switch (command) {
    case SW_SHOWMAXIMIZED: sub->showMaximized(); break;
    case SW_SHOWNORMAL: sub->showNormal(); break;
    default: sub->show(); break;
    }
    ActivateMdiChild(child);
}

int MainFrameWnd::GetMdiChildShowState(const Wnd* child) const
{
    QMdiSubWindow* sub = FindSubWindow(m_frame->mdi, child);
    if (sub == nullptr || sub->isHidden())
        return SW_HIDE;
    if (sub->isMinimized())
        return SW_SHOWMINIMIZED;
    return sub->isMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
}

RECT MainFrameWnd::GetMdiChildFrameRect(const Wnd* child) const
{
    QMdiSubWindow* sub = FindSubWindow(m_frame->mdi, child);
    return sub != nullptr ? ToRect(sub->geometry()) : RECT{};
}

SIZE MainFrameWnd::GetMdiAreaSize() const
{
    return m_frame->mdi != nullptr ? AreaSize(m_frame->mdi) : SIZE{};
}

void MainFrameWnd::RedrawMdiChild(Wnd* child)
{
    QMdiSubWindow* sub = FindSubWindow(m_frame->mdi, child);
    if (sub == nullptr || sub->widget() == nullptr)
        return;
    sub->widget()->update();
    for (QWidget* inside : sub->widget()->findChildren<QWidget*>())
        inside->update();
}

Wnd* MainFrameWnd::GetActiveMdiChild() const
{
    if (m_frame->mdi == nullptr)
        return nullptr;
    // The child last reported active, also while the main window is in the
    // background and the area shows none as active.
    for (QMdiSubWindow* sub : m_frame->mdi->subWindowList())
        if (m_frame->activeMdiChild != nullptr && HandleOf(sub) == m_frame->activeMdiChild)
            return WndFromWidget(sub->widget());
    QMdiSubWindow* sub = m_frame->mdi->activeSubWindow();
    if (sub == nullptr) {
        // Off screen nothing gets the activation; the topmost shown child
        // stands in.
        QList<QMdiSubWindow*> list = m_frame->mdi->subWindowList(QMdiArea::StackingOrder);
        for (auto it = list.rbegin(); it != list.rend() && sub == nullptr; ++it)
            if (!(*it)->isHidden())
                sub = *it;
        if (sub == nullptr)
            return nullptr;
    }
    return WndFromWidget(sub->widget());
}

std::vector<Wnd*> MainFrameWnd::GetMdiChildren() const
{
    std::vector<Wnd*> children;
    if (m_frame->mdi != nullptr)
        for (QMdiSubWindow* sub : m_frame->mdi->subWindowList())
            if (Wnd* child = WndFromWidget(sub->widget()))
                children.push_back(child);
    return children;
}


namespace {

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

SIZE AreaAbove(QMdiArea* mdi, const Icons& icons)
{
    return AreaAboveIcons(AreaSize(mdi), icons.place, icons.windows.size());
}

// Lines the icons up from the bottom left, in front of the open windows: one
// that cannot be made as small as its share of the area reaches down to them.
void LineUp(QMdiArea* mdi, const Icons& icons)
{
    const std::vector<RECT> rects = IconRects(AreaSize(mdi), icons.place, icons.windows.size());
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

} // namespace

void MainFrameWnd::CascadeMdiChildren()
{
    QMdiArea* mdi = m_frame->mdi;
    if (mdi == nullptr)
        return;
    // Bottom to top: the window in front stays in front, furthest down.
    const std::vector<QMdiSubWindow*> windows = ArrangedWindows(mdi, QMdiArea::StackingOrder);
    const Icons icons = FindIcons(mdi);
    if (!windows.empty()) {
        Arrange(windows, CascadeRects(AreaAbove(mdi, icons), windows.size(), CascadeStep(windows.front())));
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
    const std::vector<QMdiSubWindow*> windows = ArrangedWindows(mdi, QMdiArea::CreationOrder);
    const Icons icons = FindIcons(mdi);
    Arrange(windows, TileRects(AreaAbove(mdi, icons), windows.size(), horizontal));
    LineUp(mdi, icons);
}

void MainFrameWnd::ArrangeMdiIcons()
{
    if (m_frame->mdi != nullptr)
        LineUp(m_frame->mdi, FindIcons(m_frame->mdi));
}

} // namespace plat
