// Dockable panes of the main frame: docking, floating, captions drawn by
// their owners, sizes and the saved arrangement.

#include "platform/MainFrameWnd.h"

#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/PaneCaption.h"
#include "platform/PaneFrameObserver.h"
#include "platform/qt/BitmapImpl.h"
#include "platform/qt/Convert.h"
#include "platform/qt/MainFrameImpl.h"
#include "platform/qt/WndImpl.h"

#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <vector>

namespace plat {

namespace {


// The title bar of a pane whose caption its owner draws. Presses outside the
// caption buttons are left to the pane, which drags or floats itself.
class PaneTitleBar : public QWidget {
public:
    PaneTitleBar(PaneCaption* caption, QWidget* parent) : QWidget(parent), m_caption(caption)
    {
        setMouseTracking(true);
    }
    QSize sizeHint() const override
    {
        const int height = m_caption->GetCaptionHeight();
        const int length = m_caption->GetCaptionLength();
        return m_caption->IsCaptionVertical() ? QSize(height, length) : QSize(length, height);
    }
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

public:
    PaneCaption* Caption() const { return m_caption; }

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

// Whether the control with the focus in a pane keeps the key from the frame's
// keys: the typed characters and the moving keys where it answers for them
// (WM_GETDLGCODE), and the keys no frame key uses. Keys with Ctrl or Alt and
// the function keys reach the frame's keys from every pane.
bool ControlKeepsKey(const QKeyEvent& key)
{
    if ((key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0 ||
        (key.key() >= Qt::Key_F1 && key.key() <= Qt::Key_F35))
        return false;
    Wnd* control = nullptr;
    for (QWidget* widget = QApplication::focusWidget(); widget != nullptr && control == nullptr;
         widget = widget->parentWidget())
        control = WndFromWidget(widget);
    const UINT virtualKey = VirtualKeyFromQt(key.key(), key.modifiers());
    const LRESULT wants = control != nullptr ? control->SendMessage(WM_GETDLGCODE, virtualKey, 0) : 0;
    if ((wants & DLGC_WANTALLKEYS) != 0)
        return true;
    switch (key.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return (wants & DLGC_WANTARROWS) != 0;
    default: break;
    }
    if (!key.text().isEmpty() && key.text().at(0).isPrint())
        return (wants & DLGC_WANTCHARS) != 0;
    return true;
}

// Keys typed into a pane go to the frame's keys unless the focused control
// keeps them; claiming the override makes Qt deliver them as plain key
// presses to the control.
class PaneKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride && ControlKeepsKey(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The frame of a floating pane as its observer sees it: presses on the
// caption or the sizing edges, moves, size changes and activation.
class FloatingFrameFilter : public QObject {
public:
    FloatingFrameFilter(QDockWidget* pane, PaneFrameObserver* observer) : QObject(pane), m_pane(pane), m_observer(observer)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The event's kind is looked at first: the pane also hears of its
        // children leaving while it is being destroyed, when it no longer
        // answers as a pane.
        if (!IsFrameEvent(event->type()) || watched != m_pane || !m_pane->isFloating())
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (auto* mouse = static_cast<QMouseEvent*>(event); mouse->button() == Qt::LeftButton)
                m_observer->OnFrameButtonDown(HitTest(mouse->position().toPoint()));
            break;
        case QEvent::Move: m_observer->OnFrameMoved(); break;
        case QEvent::Resize: m_observer->OnFrameSized(); break;
        case QEvent::WindowActivate: m_observer->OnFrameActivated(true); break;
        case QEvent::WindowDeactivate: m_observer->OnFrameActivated(false); break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool IsFrameEvent(QEvent::Type type)
    {
        return type == QEvent::MouseButtonPress || type == QEvent::Move || type == QEvent::Resize ||
               type == QEvent::WindowActivate || type == QEvent::WindowDeactivate;
    }
    UINT HitTest(QPoint point) const
    {
        const int border = std::max(4, m_pane->style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth, nullptr, m_pane));
        const bool left = point.x() < border;
        const bool right = point.x() >= m_pane->width() - border;
        const bool top = point.y() < border;
        const bool bottom = point.y() >= m_pane->height() - border;
        if (top)
            return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (bottom)
            return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
        const QWidget* title = m_pane->titleBarWidget();
        const int titleHeight = title != nullptr ? title->geometry().bottom() + 1 : 0;
        return point.y() < titleHeight ? HTCAPTION : HTCLIENT;
    }

    QDockWidget* m_pane;
    PaneFrameObserver* m_observer;
};

// Alt pressed in a floating pane gives the focus to the main window first,
// so the frame's menu answers the key as it would in the main window. The
// filter watches the whole application: the key goes to the focused child.
class FloatingPaneAltFilter : public QObject {
public:
    FloatingPaneAltFilter(QDockWidget* pane, Wnd* frame) : QObject(pane), m_pane(pane), m_frame(frame)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Alt ||
            !m_pane->isFloating())
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && (widget == m_pane || m_pane->isAncestorOf(widget)))
            m_frame->SetFocus();
        return false;
    }

private:
    QDockWidget* m_pane;
    Wnd* m_frame;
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

bool MainFrameWnd::AddDockPane(Wnd* content, UINT id, const std::wstring& title)
{
    if (m_frame->window == nullptr || content == nullptr || ImplOf(*content)->widget == nullptr ||
        m_frame->panes.count(id) != 0)
        return false;
    auto* pane = new QDockWidget(ToQString(title), m_frame->window);
    pane->setObjectName(QStringLiteral("Pane%1").arg(id));
    pane->installEventFilter(new PaneKeyFilter(pane));
    WatchPaneDrags(*this, m_frame->window, pane, id);
    new FloatingPaneAltFilter(pane, this);
    pane->setWidget(ImplOf(*content)->widget);
    ImplOf(*content)->widget->show();
    m_frame->window->addDockWidget(Qt::LeftDockWidgetArea, pane);
    pane->hide();
    // A pane that moves to another side or floats may turn its caption, and
    // its owner hears where it is now.
    auto moved = [this, id, pane] {
        if (auto* title = dynamic_cast<PaneTitleBar*>(pane->titleBarWidget()))
            title->Caption()->OnPaneSideChanged(GetPaneSide(id));
        UpdatePaneCaption(id);
    };
    QObject::connect(pane, &QDockWidget::dockLocationChanged, pane, moved);
    QObject::connect(pane, &QDockWidget::topLevelChanged, pane, moved);
    m_frame->panes[id] = pane;
    return true;
}

void MainFrameWnd::DockPane(UINT id, DockSide side)
{
    auto it = m_frame->panes.find(id);
    if (it == m_frame->panes.end())
        return;
    CancelPaneDrag(m_frame->window);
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
    CancelPaneDrag(m_frame->window);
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
    CancelPaneDrag(m_frame->window);
    it->second->setFloating(true);
    it->second->move(ToQPoint(topLeft));
}

void MainFrameWnd::ShowPane(UINT id, bool show)
{
    auto it = m_frame->panes.find(id);
    if (it == m_frame->panes.end())
        return;
    if (it->second->isHidden() == show)
        CancelPaneDrag(m_frame->window);
    // Hidden with the focus inside, the pane would pass the focus on to the
    // next control of the window, perhaps inside a document window that the
    // MDI area would then make the active one: the active one takes it.
    QWidget* focus = QApplication::focusWidget();
    if (!show && focus != nullptr && it->second->isAncestorOf(focus)) {
        if (Wnd* child = GetActiveMdiChild())
            child->SetFocus();
        else
            focus->clearFocus();
    }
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
    if (caption != nullptr)
        caption->OnPaneSideChanged(GetPaneSide(id));
}

RECT MainFrameWnd::GetPaneFrameRect(UINT id) const
{
    auto it = m_frame->panes.find(id);
    if (it == m_frame->panes.end())
        return RECT{};
    const QDockWidget* pane = it->second;
    // A docked pane may have a native window of its own whose position the
    // window system does not know: its place is taken through the frame.
    const QWidget* host = GetImpl()->widget;
    const QRect frame = pane->isWindow() ? pane->frameGeometry()
                                         : QRect(host->mapToGlobal(pane->mapTo(host, QPoint(0, 0))), pane->size());
    return RECT{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1};
}

void MainFrameWnd::SetPaneMinimumSize(UINT id, SIZE size)
{
    if (auto it = m_frame->panes.find(id); it != m_frame->panes.end())
        it->second->setMinimumSize(size.cx, size.cy);
}

void MainFrameWnd::UpdatePaneCaption(UINT id)
{
    auto it = m_frame->panes.find(id);
    if (it == m_frame->panes.end() || it->second->titleBarWidget() == nullptr)
        return;
    QDockWidget* pane = it->second;
    // The owner decides the caption's direction; the pane lays it out along
    // its side when it runs vertically.
    auto* title = static_cast<PaneTitleBar*>(pane->titleBarWidget());
    const bool vertical = title->Caption()->IsCaptionVertical();
    if (vertical != pane->features().testFlag(QDockWidget::DockWidgetVerticalTitleBar)) {
        pane->setFeatures(pane->features() ^ QDockWidget::DockWidgetVerticalTitleBar);
        title->updateGeometry();
        if (pane->layout() != nullptr)
            pane->layout()->activate();
    }
    title->update();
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
    // The panes have their sizes when the call returns, not at the next layout pass.
    m_frame->window->layout()->activate();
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
    CancelPaneDrag(m_frame->window);
    return m_frame->window->restoreState(
        QByteArray(reinterpret_cast<const char*>(layout.data()), qsizetype(layout.size())));
}

} // namespace plat

namespace plat {

void MainFrameWnd::SetPaneFrameObserver(UINT id, PaneFrameObserver* observer)
{
    auto it = m_frame->panes.find(id);
    if (it == m_frame->panes.end())
        return;
    std::vector<FloatingFrameFilter*> previous;
    for (QObject* child : it->second->children())
        if (auto* filter = dynamic_cast<FloatingFrameFilter*>(child))
            previous.push_back(filter);
    for (FloatingFrameFilter* filter : previous) {
        it->second->removeEventFilter(filter);
        delete filter;
    }
    if (observer != nullptr)
        it->second->installEventFilter(new FloatingFrameFilter(it->second, observer));
}

} // namespace plat
