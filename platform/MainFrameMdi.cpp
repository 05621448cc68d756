// The document windows inside the main frame's MDI area.

#include "platform/MainFrameWnd.h"

#include "platform/qt/Convert.h"
#include "platform/qt/MainFrameImpl.h"
#include "platform/qt/WndImpl.h"

#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QScrollBar>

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

// The area lines its icons up again after it has handled its new size or a
// scroll itself: it moves them to its bottom edge, but behind the open windows.
class MdiClient : public QMdiArea {
public:
    using QMdiArea::QMdiArea;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QMdiArea::resizeEvent(event);
        LineUpMdiIcons(this);
    }
    void scrollContentsBy(int dx, int dy) override
    {
        QMdiArea::scrollContentsBy(dx, dy);
        LineUpMdiIcons(this);
    }
};

// How far to scroll one way so that the span [start, end) comes into the
// room [0, room): all of it where it fits, else its end or its start.
int ScrollToShow(int start, int end, int room, bool keepEnd)
{
    if (end - start > room)
        return keepEnd ? end - room : start;
    if (start < 0)
        return start;
    return end > room ? end - room : 0;
}

// Scrolls the area so that the window lies in sight: all of it where it
// fits, else its title bar with the buttons at its right end.
void ScrollIntoView(QMdiArea* mdi, const QMdiSubWindow* sub)
{
    const QRect frame = sub->geometry();
    const QSize room = mdi->viewport()->size();
    QScrollBar* across = mdi->horizontalScrollBar();
    QScrollBar* down = mdi->verticalScrollBar();
    across->setValue(across->value() + ScrollToShow(frame.left(), frame.left() + frame.width(), room.width(), true));
    down->setValue(down->value() + ScrollToShow(frame.top(), frame.top() + frame.height(), room.height(), false));
}

} // namespace

QMdiArea* CreateMdiArea(MainFrameWnd& frame, QWidget* parent)
{
    auto* mdi = new MdiClient(parent);
    // Windows that lie past the area's edges, as after it shrank, can be
    // scrolled to.
    mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* watch = new MdiClientKeys(frame, mdi);
    mdi->installEventFilter(watch);
    mdi->viewport()->installEventFilter(watch);
    return mdi;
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
    ApplySizeLimits(m_frame->mdi, sub, child);
    // Each new window one step further down and right, above the icons.
    PlaceNewMdiChild(m_frame->mdi, sub, m_frame->newMdiChildren++);
    KeepRestoredMdiChildInside(sub);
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
    if (!sub->isMaximized())
        ScrollIntoView(m_frame->mdi, sub);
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
    // Showing a window restacks the others, and may take an older one in
    // front of the icons.
    LineUpMdiIcons(m_frame->mdi);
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
    if (m_frame->mdi == nullptr)
        return SIZE{};
    return SIZE{m_frame->mdi->viewport()->width(), m_frame->mdi->viewport()->height()};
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

} // namespace plat
