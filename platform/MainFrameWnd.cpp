#include "platform/MainFrameWnd.h"

#include "platform/DC.h"
#include "platform/Menu.h"
#include "platform/PaneCaption.h"
#include "platform/qt/BitmapImpl.h"
#include "platform/qt/Convert.h"
#include "platform/qt/WndImpl.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QKeySequence>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <functional>
#include <map>

namespace plat {

struct MainFrameWnd::FrameImpl {
    QMainWindow* window = nullptr;
    QMdiArea* mdi = nullptr;
    std::map<UINT, QDockWidget*> panes;
    std::map<UINT, QToolBar*> toolBars;
    std::vector<QLabel*> statusPanes;
};

namespace {

// The title bar of a pane whose caption its owner draws. Presses outside the
// caption buttons are left to the pane, which drags or floats itself.
class PaneTitleBar : public QWidget {
public:
    PaneTitleBar(PaneCaption* caption, QWidget* parent) : QWidget(parent), m_caption(caption)
    {
        setMouseTracking(true);
    }
    QSize sizeHint() const override { return QSize(40, m_caption->GetCaptionHeight()); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        Bitmap buffer;
        if (!buffer.Create(std::max(1, width()), std::max(1, height())))
            return;
        {
            DC dc(buffer);
            m_caption->PaintCaption(dc, Rect());
        }
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), buffer.GetImpl()->image);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressed = event->button() == Qt::LeftButton ? HitTest(event) : HTCLIENT;
        Track(event);
        if (m_pressed == HTCLIENT)
            event->ignore();
    }
    void leaveEvent(QEvent*) override
    {
        if (m_caption->OnCaptionMouse(POINT{-1, -1}, Rect(), false, false))
            update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        UINT pressed = m_pressed;
        m_pressed = HTCLIENT;
        if (pressed == HTCLIENT || event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        Track(event);
        if (HitTest(event) == pressed)
            m_caption->OnCaptionButton(pressed, Flags(event->modifiers()));
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        Track(event);
        if (m_pressed == HTCLIENT)
            event->ignore();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || HitTest(event) != HTCLIENT || !m_caption->OnCaptionDoubleClick())
            event->ignore();
    }

private:
    RECT Rect() const { return RECT{0, 0, width(), height()}; }
    void Track(QMouseEvent* event)
    {
        const bool down = (event->buttons() & Qt::LeftButton) != 0;
        if (m_caption->OnCaptionMouse(ToPoint(event->position().toPoint()), Rect(), true, down))
            update();
    }
    UINT HitTest(QMouseEvent* event) const
    {
        return m_caption->HitTestCaption(ToPoint(event->position().toPoint()), Rect());
    }
    static UINT Flags(Qt::KeyboardModifiers modifiers)
    {
        return (modifiers & Qt::ControlModifier ? MK_CONTROL : 0) | (modifiers & Qt::ShiftModifier ? MK_SHIFT : 0);
    }

    PaneCaption* m_caption;
    UINT m_pressed = HTCLIENT;
};

// Keys typed into a pane belong to the pane: the frame's keys must not take
// them. Claiming the override makes Qt deliver them as plain key presses.
class PaneKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

Qt::DockWidgetArea ToArea(DockSide side)
{
    switch (side) {
    case DockSide::Top: return Qt::TopDockWidgetArea;
    case DockSide::Right: return Qt::RightDockWidgetArea;
    case DockSide::Bottom: return Qt::BottomDockWidgetArea;
    default: return Qt::LeftDockWidgetArea;
    }
}

DockSide FromArea(Qt::DockWidgetArea area)
{
    switch (area) {
    case Qt::TopDockWidgetArea: return DockSide::Top;
    case Qt::RightDockWidgetArea: return DockSide::Right;
    case Qt::BottomDockWidgetArea: return DockSide::Bottom;
    default: return DockSide::Left;
    }
}

} // namespace

MainFrameWnd::MainFrameWnd() : m_frame(std::make_unique<FrameImpl>()) {}

MainFrameWnd::~MainFrameWnd() = default;

bool MainFrameWnd::CreateFrame(const RECT& rect, const std::wstring& title)
{
    return Create(nullptr, 0, rect, 0, title);
}

LRESULT MainFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE && m_frame->window == nullptr) {
        QWidget* host = GetImpl()->widget;
        auto* window = new QMainWindow(host, Qt::Widget);
        window->setDockOptions(QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);
        window->setGeometry(host->rect());
        auto* mdi = new QMdiArea(window);
        window->setCentralWidget(mdi);
        window->show();
        m_frame->window = window;
        m_frame->mdi = mdi;
    }
    if (message == WM_SIZE && m_frame->window != nullptr)
        m_frame->window->setGeometry(GetImpl()->widget->rect());
    if (message == WM_DESTROY) {
        m_frame->window = nullptr;
        m_frame->mdi = nullptr;
        m_frame->panes.clear();
        m_frame->toolBars.clear();
        m_frame->statusPanes.clear();
    }
    return Wnd::WindowProc(message, wParam, lParam);
}

void MainFrameWnd::UpdateCommandUI(UINT, CommandState&) {}

std::wstring MainFrameWnd::GetMessageString(UINT) { return {}; }

namespace {

void FillMenu(QMenu* target, const Menu& source,
              const std::function<void(QAction*, UINT)>& connectAction)
{
    for (int i = 0; i < source.GetMenuItemCount(); ++i) {
        MenuItemInfo info;
        source.GetMenuItemInfo(i, info);
        if (info.type & MFT_SEPARATOR) {
            target->addSeparator();
            continue;
        }
        if (Menu* sub = source.GetSubMenu(i)) {
            QMenu* popup = target->addMenu(ToQString(info.text));
            FillMenu(popup, *sub, connectAction);
            continue;
        }
        QAction* action = target->addAction(ToQString(info.text));
        connectAction(action, info.id);
    }
}

} // namespace

void MainFrameWnd::SetMenu(const Menu* menu)
{
    if (m_frame->window == nullptr)
        return;
    QMenuBar* bar = m_frame->window->menuBar();
    bar->clear();
    if (menu == nullptr)
        return;
    auto connectAction = [this](QAction* action, UINT id) {
        action->setData(QVariant::fromValue(id));
        QObject::connect(action, &QAction::triggered, [this, id] { PostMessage(WM_COMMAND, id, 0); });
        QObject::connect(action, &QAction::hovered, [this, id] { SetStatusText(0, GetMessageString(id)); });
    };
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        Menu* sub = menu->GetSubMenu(i);
        if (sub == nullptr)
            continue;
        QMenu* popup = bar->addMenu(ToQString(menu->GetMenuString(i)));
        FillMenu(popup, *sub, connectAction);
        // Every level asks for its commands' states just before it opens.
        std::vector<QMenu*> levels{popup};
        for (QMenu* nested : popup->findChildren<QMenu*>())
            levels.push_back(nested);
        for (QMenu* level : levels) {
            QObject::connect(level, &QMenu::aboutToHide, [this] { SetStatusText(0, {}); });
            QObject::connect(level, &QMenu::aboutToShow, [this, level] {
                for (QAction* action : level->actions()) {
                    if (action->isSeparator() || action->menu() != nullptr)
                        continue;
                    CommandState state;
                    UpdateCommandUI(action->data().toUInt(), state);
                    action->setEnabled(state.enabled);
                    action->setCheckable(state.checked || state.radio);
                    action->setChecked(state.checked || state.radio);
                }
            });
        }
    }
}

bool MainFrameWnd::AddAccelerator(const std::wstring& keys, UINT command)
{
    if (m_frame->window == nullptr)
        return false;
    QKeySequence sequence(ToQString(keys), QKeySequence::PortableText);
    if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown)
        return false;
    auto* shortcut = new QShortcut(sequence, GetImpl()->widget);
    QObject::connect(shortcut, &QShortcut::activated, [this, command] { PostMessage(WM_COMMAND, command, 0); });
    return true;
}

bool MainFrameWnd::AddToolBar(UINT id, const std::wstring& title, const std::vector<ToolBarButton>& buttons)
{
    if (m_frame->window == nullptr || m_frame->toolBars.count(id) != 0)
        return false;
    auto* bar = new QToolBar(ToQString(title), m_frame->window);
    bar->setObjectName(QStringLiteral("ToolBar%1").arg(id));
    for (const ToolBarButton& button : buttons) {
        if (button.id == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* action = bar->addAction(ToQString(button.text));
        UINT command = button.id;
        QObject::connect(action, &QAction::triggered, [this, command] { PostMessage(WM_COMMAND, command, 0); });
    }
    m_frame->window->addToolBar(Qt::TopToolBarArea, bar);
    m_frame->toolBars[id] = bar;
    return true;
}

void MainFrameWnd::DockToolBar(UINT id, UINT neighbour)
{
    auto it = m_frame->toolBars.find(id);
    if (it == m_frame->toolBars.end())
        return;
    m_frame->window->addToolBar(Qt::TopToolBarArea, it->second);
    (void)neighbour; // a later tool bar is added behind the earlier ones in the same row
}

void MainFrameWnd::ShowToolBar(UINT id, bool show)
{
    if (auto it = m_frame->toolBars.find(id); it != m_frame->toolBars.end())
        it->second->setVisible(show);
}

bool MainFrameWnd::IsToolBarVisible(UINT id) const
{
    auto it = m_frame->toolBars.find(id);
    return it != m_frame->toolBars.end() && !it->second->isHidden();
}

void MainFrameWnd::SetStatusPanes(const std::vector<std::wstring>& indicators)
{
    if (m_frame->window == nullptr)
        return;
    QStatusBar* bar = m_frame->window->statusBar();
    for (QLabel* label : m_frame->statusPanes)
        delete label;
    m_frame->statusPanes.clear();
    auto* message = new QLabel(bar);
    bar->addWidget(message, 1);
    m_frame->statusPanes.push_back(message);
    for (const std::wstring& indicator : indicators) {
        auto* label = new QLabel(ToQString(indicator), bar);
        label->setEnabled(false);
        bar->addPermanentWidget(label);
        m_frame->statusPanes.push_back(label);
    }
}

void MainFrameWnd::SetStatusText(int pane, const std::wstring& text)
{
    if (pane >= 0 && size_t(pane) < m_frame->statusPanes.size())
        m_frame->statusPanes[size_t(pane)]->setText(ToQString(text));
}

std::wstring MainFrameWnd::GetStatusText(int pane) const
{
    if (pane < 0 || size_t(pane) >= m_frame->statusPanes.size())
        return {};
    return ToWString(m_frame->statusPanes[size_t(pane)]->text());
}

RECT MainFrameWnd::GetStatusBarRect() const
{
    if (m_frame->window == nullptr || m_frame->window->statusBar()->isHidden())
        return RECT{};
    QStatusBar* bar = m_frame->window->statusBar();
    return ToRect(QRect(bar->mapTo(GetImpl()->widget, QPoint(0, 0)), bar->size()));
}

void MainFrameWnd::ShowStatusBar(bool show)
{
    if (m_frame->window != nullptr)
        m_frame->window->statusBar()->setVisible(show);
}

bool MainFrameWnd::IsStatusBarVisible() const
{
    return m_frame->window != nullptr && !m_frame->window->statusBar()->isHidden();
}

bool MainFrameWnd::AddDockPane(Wnd* content, UINT id, const std::wstring& title)
{
    if (m_frame->window == nullptr || content == nullptr || content->GetImpl()->widget == nullptr ||
        m_frame->panes.count(id) != 0)
        return false;
    auto* pane = new QDockWidget(ToQString(title), m_frame->window);
    pane->setObjectName(QStringLiteral("Pane%1").arg(id));
    pane->installEventFilter(new PaneKeyFilter(pane));
    pane->setWidget(content->GetImpl()->widget);
    content->GetImpl()->widget->show();
    m_frame->window->addDockWidget(Qt::LeftDockWidgetArea, pane);
    pane->hide();
    m_frame->panes[id] = pane;
    return true;
}

void MainFrameWnd::DockPane(UINT id, DockSide side)
{
    auto it = m_frame->panes.find(id);
    if (it == m_frame->panes.end())
        return;
    if (side == DockSide::Floating) {
        it->second->setFloating(true);
        return;
    }
    it->second->setFloating(false);
    m_frame->window->addDockWidget(ToArea(side), it->second);
}

void MainFrameWnd::DockPaneBeside(UINT id, UINT neighbour)
{
    auto it = m_frame->panes.find(id);
    auto other = m_frame->panes.find(neighbour);
    if (it == m_frame->panes.end() || other == m_frame->panes.end())
        return;
    Qt::DockWidgetArea area = m_frame->window->dockWidgetArea(other->second);
    bool horizontalRow = area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
    it->second->setFloating(false);
    m_frame->window->addDockWidget(area, it->second);
    m_frame->window->splitDockWidget(other->second, it->second, horizontalRow ? Qt::Horizontal : Qt::Vertical);
}

void MainFrameWnd::FloatPane(UINT id, POINT topLeft)
{
    auto it = m_frame->panes.find(id);
    if (it == m_frame->panes.end())
        return;
    it->second->setFloating(true);
    it->second->move(ToQPoint(topLeft));
}

void MainFrameWnd::ShowPane(UINT id, bool show)
{
    if (auto it = m_frame->panes.find(id); it != m_frame->panes.end())
        it->second->setVisible(show);
}

bool MainFrameWnd::IsPaneVisible(UINT id) const
{
    auto it = m_frame->panes.find(id);
    return it != m_frame->panes.end() && !it->second->isHidden();
}

DockSide MainFrameWnd::GetPaneSide(UINT id) const
{
    auto it = m_frame->panes.find(id);
    if (it == m_frame->panes.end() || it->second->isFloating())
        return DockSide::Floating;
    return FromArea(m_frame->window->dockWidgetArea(it->second));
}

std::vector<UINT> MainFrameWnd::GetPanesAt(DockSide side) const
{
    std::vector<std::pair<int, UINT>> found;
    if (m_frame->window == nullptr)
        return {};
    // Positions are only known once pending layout requests have run.
    m_frame->window->layout()->activate();
    for (const auto& [id, pane] : m_frame->panes) {
        if (pane->isFloating() || FromArea(m_frame->window->dockWidgetArea(pane)) != side)
            continue;
        bool horizontalRow = side == DockSide::Top || side == DockSide::Bottom;
        found.emplace_back(horizontalRow ? pane->x() : pane->y(), id);
    }
    std::stable_sort(found.begin(), found.end());
    std::vector<UINT> ids;
    for (const auto& entry : found)
        ids.push_back(entry.second);
    return ids;
}

void MainFrameWnd::SetPaneTitle(UINT id, const std::wstring& title)
{
    if (auto it = m_frame->panes.find(id); it != m_frame->panes.end())
        it->second->setWindowTitle(ToQString(title));
}

void MainFrameWnd::SetPaneCaption(UINT id, PaneCaption* caption)
{
    auto it = m_frame->panes.find(id);
    if (it == m_frame->panes.end())
        return;
    QWidget* old = it->second->titleBarWidget();
    it->second->setTitleBarWidget(caption != nullptr ? new PaneTitleBar(caption, it->second) : nullptr);
    delete old;
}

void MainFrameWnd::UpdatePaneCaption(UINT id)
{
    auto it = m_frame->panes.find(id);
    if (it != m_frame->panes.end() && it->second->titleBarWidget() != nullptr)
        it->second->titleBarWidget()->update();
}

void MainFrameWnd::ResizePanes(const std::vector<UINT>& ids, const std::vector<int>& sizes, bool horizontal)
{
    if (m_frame->window == nullptr || ids.size() != sizes.size())
        return;
    QList<QDockWidget*> panes;
    QList<int> extents;
    for (size_t i = 0; i < ids.size(); ++i) {
        auto it = m_frame->panes.find(ids[i]);
        if (it == m_frame->panes.end())
            return;
        panes.append(it->second);
        extents.append(sizes[i]);
    }
    m_frame->window->resizeDocks(panes, extents, horizontal ? Qt::Horizontal : Qt::Vertical);
}

std::vector<BYTE> MainFrameWnd::SaveLayout() const
{
    if (m_frame->window == nullptr)
        return {};
    QByteArray state = m_frame->window->saveState();
    return std::vector<BYTE>(state.begin(), state.end());
}

bool MainFrameWnd::RestoreLayout(const std::vector<BYTE>& layout)
{
    if (m_frame->window == nullptr || layout.empty())
        return false;
    return m_frame->window->restoreState(
        QByteArray(reinterpret_cast<const char*>(layout.data()), qsizetype(layout.size())));
}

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

int MainFrameWnd::GetShowState() const
{
    QWidget* host = GetImpl()->widget;
    if (host == nullptr)
        return SW_HIDE;
    if (host->isMinimized())
        return SW_SHOWMINIMIZED;
    return host->isMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
}

RECT MainFrameWnd::GetNormalRect() const
{
    QWidget* host = GetImpl()->widget;
    if (host == nullptr)
        return RECT{};
    return ToRect(host->isMaximized() || host->isMinimized() ? host->normalGeometry() : host->geometry());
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

void MainFrameWnd::DeliverPostedMessages()
{
    if (WndReceiver* receiver = GetImpl()->receiver.load())
        QCoreApplication::sendPostedEvents(receiver, MessageEvent::Type());
}

bool MainFrameWnd::Grab(Bitmap& target) const
{
    // The furniture covers the whole window.
    if (m_frame->window == nullptr)
        return false;
    QImage image = m_frame->window->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!target.Create(image.width(), image.height()))
        return false;
    target.GetImpl()->image = image;
    return true;
}

} // namespace plat
