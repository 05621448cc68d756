// The document windows inside the main frame's MDI area.

#include "platform/MainFrameWnd.h"

#include "platform/qt/Convert.h"
#include "platform/qt/MainFrameImpl.h"
#include "platform/qt/WndImpl.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace plat {

bool MainFrameWnd::AddMdiChild(Wnd* child, const std::wstring& title)
{
    if (m_frame->mdi == nullptr || child == nullptr || child->GetImpl()->widget == nullptr)
        return false;
    QMdiSubWindow* sub = m_frame->mdi->addSubWindow(child->GetImpl()->widget);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setWindowTitle(ToQString(title));
    sub->resize(640, 420);
    sub->show();
    child->GetImpl()->widget->show();
    m_frame->mdi->setActiveSubWindow(sub);
    return true;
}

namespace {

QMdiSubWindow* FindSubWindow(QMdiArea* mdi, Wnd* child)
{
    if (mdi == nullptr || child == nullptr)
        return nullptr;
    for (QMdiSubWindow* sub : mdi->subWindowList())
        if (WndFromWidget(sub->widget()) == child)
            return sub;
    return nullptr;
}

} // namespace

void MainFrameWnd::RemoveMdiChild(Wnd* child)
{
    if (QMdiSubWindow* sub = FindSubWindow(m_frame->mdi, child)) {
        // The child's widget belongs to its own window object.
        sub->setWidget(nullptr);
        if (QWidget* widget = child->GetImpl()->widget)
            widget->setParent(GetImpl()->widget);
        m_frame->mdi->removeSubWindow(sub);
        sub->deleteLater();
    }
}

void MainFrameWnd::SetMdiChildTitle(Wnd* child, const std::wstring& title)
{
    if (QMdiSubWindow* sub = FindSubWindow(m_frame->mdi, child))
        sub->setWindowTitle(ToQString(title));
}

void MainFrameWnd::ActivateMdiChild(Wnd* child)
{
    if (QMdiSubWindow* sub = FindSubWindow(m_frame->mdi, child)) {
        if (sub->isMinimized())
            sub->showNormal();
        m_frame->mdi->setActiveSubWindow(sub);
    }
}

Wnd* MainFrameWnd::GetActiveMdiChild() const
{
    if (m_frame->mdi == nullptr)
        return nullptr;
    QMdiSubWindow* sub = m_frame->mdi->activeSubWindow();
    if (sub == nullptr) {
        // Off screen nothing gets the activation; the topmost child stands in.
        QList<QMdiSubWindow*> list = m_frame->mdi->subWindowList(QMdiArea::StackingOrder);
        if (list.isEmpty())
            return nullptr;
        sub = list.back();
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


void MainFrameWnd::CascadeMdiChildren()
{
    if (m_frame->mdi != nullptr)
        m_frame->mdi->cascadeSubWindows();
}

void MainFrameWnd::TileMdiChildren()
{
    if (m_frame->mdi != nullptr)
        m_frame->mdi->tileSubWindows();
}

} // namespace plat
