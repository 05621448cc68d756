/*
 * Builds the frame's furniture and answers for the menu bar, tool bars and status bar. On
 * WM_CREATE a QMainWindow is made as a plain child filling the host widget, with an MDI area as
 * its centre. WM_SIZE keeps it filling the host, and WM_DESTROY drops every pointer kept in
 * FrameImpl, after which the methods that need the window return early. Menu items, accelerators
 * and tool-bar buttons all post WM_COMMAND with their command id to this window rather than acting
 * directly. g_mainWindow remembers the frame whose CreateFrame succeeded last and is cleared when
 * that frame goes.
 */
#include "platform/MainFrameWnd.h"

#include "platform/Menu.h"
#include "platform/qt/BitmapImpl.h"
#include "platform/qt/Convert.h"
#include "platform/qt/MainFrameImpl.h"
#include "platform/qt/MenuWidgets.h"
#include "platform/qt/WndImpl.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QKeySequence>
#include <QStatusBar>
#include <QToolBar>

#include <functional>

namespace plat {

namespace {

// This is only ever the last frame recorded; it is not set back to an earlier frame when cleared.
MainFrameWnd* g_mainWindow = nullptr;

} // namespace

MainFrameWnd::MainFrameWnd() : m_frame(std::make_unique<FrameImpl>()) {}

MainFrameWnd::~MainFrameWnd()
{
    // The check keeps the destruction of an older frame from clearing a newer main window.
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
}

bool MainFrameWnd::CreateFrame(const RECT& rect, const std::wstring& title)
{
    if (!Create(nullptr, 0, rect, 0, title))
        return false;
    // The frame is recorded only after Create succeeds, so a failed frame leaves the previous main
    // window in place.
    g_mainWindow = this;
    return true;
}

MainFrameWnd* MainFrameWnd::GetMainWindow()
{
    return g_mainWindow;
}

LRESULT MainFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The null check keeps a repeated WM_CREATE from building a second main window.
    if (message == WM_CREATE && m_frame->window == nullptr) {
        QWidget* host = GetImpl()->widget;
        auto* window = new QMainWindow(host);
        // A main window is a window of its own unless told otherwise; this
        // one is the inside of the frame's window.
        window->setWindowFlags(Qt::Widget);
        // As a window it filled its background itself; as a child it would
        // let the frame's window colour show between the panes.
        window->setAutoFillBackground(true);
        // Nested docks let panes be split into rows within a side.
        window->setDockOptions(QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);
        window->setGeometry(host->rect());
        QMdiArea* mdi = CreateMdiArea(*this, window);
        window->setCentralWidget(mdi);
        WatchPaneSeparators(*this, window);
        window->show();
        m_frame->window = window;
        m_frame->mdi = mdi;
    }
    if (message == WM_SIZE && m_frame->window != nullptr)
        m_frame->window->setGeometry(GetImpl()->widget->rect());
    // Only the pointers are dropped here. The Qt widgets are children of the host widget and are
    // not deleted at this point.
    if (message == WM_DESTROY) {
        if (g_mainWindow == this)
            g_mainWindow = nullptr;
        m_frame->window = nullptr;
        m_frame->mdi = nullptr;
        m_frame->panes.clear();
        m_frame->toolBars.clear();
        m_frame->statusPanes.clear();
    }
    // The base class handles every message after the frame's own steps.
    return Wnd::WindowProc(message, wParam, lParam);
}

// By default the state is left as given: enabled and unchecked.
void MainFrameWnd::UpdateCommandUI(UINT, CommandState&) {}

void MainFrameWnd::OnMdiClientKeyDown(UINT) {}

std::wstring MainFrameWnd::GetMessageString(UINT) { return {}; }

void MainFrameWnd::SetMenu(const Menu* menu)
{
    if (m_frame->window == nullptr)
        return;
    QMenuBar* bar = m_frame->window->menuBar();
    // Clearing first makes a second call replace the menu rather than add to it.
    bar->clear();
    if (menu == nullptr)
        return;
    // Commands are posted, not sent, so they run after the menu has closed. Hovering shows the
    // command's prompt in pane 0, and closing a level clears it.
    auto connectAction = [this](QAction* action, UINT id) {
        QObject::connect(action, &QAction::triggered, [this, id] { PostMessage(WM_COMMAND, id, 0); });
        QObject::connect(action, &QAction::hovered, [this, id] { SetStatusText(0, GetMessageString(id)); });
    };
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        Menu* sub = menu->GetSubMenu(i);
        // Only items with a submenu become entries of the bar; top-level plain commands are
        // skipped.
        if (sub == nullptr)
            continue;
        QMenu* popup = bar->addMenu(ToQString(menu->GetMenuString(i)));
        FillQMenu(popup, *sub, connectAction);
        if (IsWindowMenu(popup))
            ListMdiChildrenIn(*this, popup);
        // Every level asks for its commands' states just before it opens.
        for (QMenu* level : MenuLevels(popup)) {
            QObject::connect(level, &QMenu::aboutToHide, [this] { SetStatusText(0, {}); });
            AskStatesBeforeShow(level, [this](UINT id, CommandState& state) { UpdateCommandUI(id, state); });
        }
    }
}

bool MainFrameWnd::AddAccelerator(const std::wstring& keys, UINT command)
{
    if (m_frame->window == nullptr)
        return false;
    QKeySequence sequence(ToQString(keys), QKeySequence::PortableText);
    // Text that parses to nothing or to an unknown first key is rejected.
    if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown)
        return false;
    // The shortcut belongs to the host widget, so it works wherever the focus lies in the frame's
    // window.
    auto* shortcut = new QShortcut(sequence, GetImpl()->widget);
    QObject::connect(shortcut, &QShortcut::activated, [this, command] { PostMessage(WM_COMMAND, command, 0); });
    return true;
}

bool MainFrameWnd::AddToolBar(UINT id, const std::wstring& title, const std::vector<ToolBarButton>& buttons)
{
    // A duplicate id is refused, and the bar already there is left unchanged.
    if (m_frame->window == nullptr || m_frame->toolBars.count(id) != 0)
        return false;
    auto* bar = new QToolBar(ToQString(title), m_frame->window);
    // QMainWindow's saved state tells bars apart by their object names, so each id gets its own
    // name.
    bar->setObjectName(QStringLiteral("ToolBar%1").arg(id));
    for (const ToolBarButton& button : buttons) {
        // An id of 0 gives a separator. Every other action carries its id as data, which is how
        // buttons are found and how their states are asked for.
        if (button.id == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* action = bar->addAction(ToQString(button.text));
        action->setData(button.id);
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
    // Adding the bar again moves it to the end of the top area. The neighbour plays no part.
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
    // isHidden reports an explicit hide, so a bar counts as visible even while the frame itself is
    // not shown.
    return it != m_frame->toolBars.end() && !it->second->isHidden();
}

void MainFrameWnd::SetStatusPanes(const std::vector<std::wstring>& indicators)
{
    if (m_frame->window == nullptr)
        return;
    QStatusBar* bar = m_frame->window->statusBar();
    // Deleting the labels takes them off the status bar. Pane 0 is always a fresh message label
    // that stretches, and the indicators follow on the right as permanent, disabled labels.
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
    // A pane number out of range is ignored.
    if (pane >= 0 && size_t(pane) < m_frame->statusPanes.size())
        m_frame->statusPanes[size_t(pane)]->setText(ToQString(text));
}

std::wstring MainFrameWnd::GetStatusText(int pane) const
{
    // A pane number out of range gives empty text.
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

int MainFrameWnd::GetShowState() const
{
    QWidget* host = GetImpl()->widget;
    // Without a host widget the frame counts as hidden.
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
    // While the window is maximised or minimised, its normal geometry is the rectangle it will
    // return to.
    return ToRect(host->isMaximized() || host->isMinimized() ? host->normalGeometry() : host->geometry());
}

void MainFrameWnd::DeliverPostedMessages()
{
    // Only events of the posted-message type for this window's receiver are delivered. With no
    // receiver nothing happens.
    if (WndReceiver* receiver = GetImpl()->receiver.load())
        QCoreApplication::sendPostedEvents(receiver, MessageEvent::Type());
}

bool MainFrameWnd::Grab(Bitmap& target) const
{
    // The furniture covers the whole window.
    if (m_frame->window == nullptr)
        return false;
    // The main window holds all of the furniture, so grabbing it gives the whole frame. Its image
    // is converted to the premultiplied format before it replaces the bitmap's image.
    QImage image = m_frame->window->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!target.Create(image.width(), image.height()))
        return false;
    target.GetImpl()->image = image;
    return true;
}

} // namespace plat
