// Caption drags of docked and floating panes: the frame hears their start
// and their drop; Ctrl floats the pane at once and it follows the mouse to
// where the button is released, Escape puts the arrangement of the drag's
// start back. Panes arranged anew meanwhile end the drag first, as cancelled.

#include "platform/MainFrameWnd.h"

#include "platform/qt/Convert.h"
#include "platform/qt/MainFrameImpl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace plat {

namespace {

class PaneDragWatch;
// The caption drag that runs now: the mouse drives one at a time.
PaneDragWatch* g_running = nullptr;

class PaneDragWatch : public QObject {
public:
    PaneDragWatch(MainFrameWnd& frame, QMainWindow* window, QDockWidget* pane, UINT id)
        : QObject(pane), m_frame(frame), m_window(window), m_pane(pane), m_id(id)
    {
    }
    ~PaneDragWatch() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        if (g_running == this)
            g_running = nullptr;
    }
    PaneDragWatch(const PaneDragWatch&) = delete;
    PaneDragWatch& operator=(const PaneDragWatch&) = delete;

    QMainWindow* Window() const { return m_window; }

    // Qt's own drag keeps the main window's layout as it found it at the
    // start and takes it up again at the drop; it must end before the panes
    // are arranged anew, or the drop works on places that are gone.
    void Cancel()
    {
        if (m_pending) {
            m_pending = false;
            Stopped();
        } else if (m_dragging) {
            End(Ending::Cancel);
        } else if (m_following) {
            m_window->restoreState(m_snapshot);
            StopFollowing(true);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_following)
            return Follow(event);
        if (m_pending)
            return WaitForMove(watched, event);
        if (m_dragging && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_Control) {
                End(key == Qt::Key_Escape ? Ending::Cancel : Ending::Float);
                return true;
            }
            return false;
        }
        if (watched != m_pane)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: return OnPress(static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove:
            if (m_dragging)
                m_last = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            return false;
        case QEvent::MouseButtonRelease:
            if (!m_dragging || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
                return false;
            m_last = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            Finish(event);
            return true;
        default: return false;
        }
    }

private:
    enum class Ending { Drop, Cancel, Float };

    bool OnPress(QMouseEvent* mouse)
    {
        const QWidget* title = m_pane->titleBarWidget();
        if (mouse->button() != Qt::LeftButton || title == nullptr ||
            !title->geometry().contains(mouse->position().toPoint()))
            return false;
        m_last = mouse->globalPosition().toPoint();
        m_pressedAt = m_last;
        m_offset = mouse->position().toPoint();
        m_snapshot = m_window->saveState();
        QCoreApplication::instance()->installEventFilter(this);
        g_running = this;
        if (mouse->modifiers() & Qt::ControlModifier) {
            // Held from the start: the pane floats where it is and Qt's
            // docking drag never begins.
            m_frame.OnPaneDragStarted(m_id);
            FloatAndFollow();
            return true;
        }
        // A click is no drag: it begins once the mouse moved as far as the
        // pane's own drag needs.
        m_pending = true;
        return false;
    }

    bool WaitForMove(QObject* watched, QEvent* event)
    {
        if (watched != m_pane)
            return false;
        if (event->type() == QEvent::MouseButtonRelease) {
            m_pending = false;
            Stopped();
            return false;
        }
        if (event->type() != QEvent::MouseMove)
            return false;
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if ((at - m_pressedAt).manhattanLength() <= QApplication::startDragDistance())
            return false;
        m_pending = false;
        m_last = at;
        m_frame.OnPaneDragStarted(m_id);
        m_dragging = true;
        m_ending = Ending::Drop;
        return false;
    }

    // The floating pane goes with the mouse until the button is released;
    // Escape puts it back where the drag began.
    bool Follow(QEvent* event)
    {
        switch (event->type()) {
        case QEvent::MouseMove:
            m_last = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            m_pane->move(m_last - m_offset);
            return true;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
                return false;
            m_last = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            m_pane->move(m_last - m_offset);
            StopFollowing(false);
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
                return false;
            m_window->restoreState(m_snapshot);
            StopFollowing(true);
            return true;
        default: return false;
        }
    }

    void StopFollowing(bool cancelled)
    {
        m_following = false;
        Stopped();
        m_frame.OnPaneDropped(m_id, cancelled);
    }

    // Ends the pane's own drag with a release where the mouse is.
    void End(Ending ending)
    {
        m_ending = ending;
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(m_pane->mapFromGlobal(m_last)), QPointF(m_last),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        Finish(&release);
    }

    void Finish(QEvent* release)
    {
        m_dragging = false;
        static_cast<QObject*>(m_pane)->event(release);
        if (m_ending == Ending::Float) {
            // The button is still down: the pane now floats with the mouse.
            FloatAndFollow();
            return;
        }
        Stopped();
        if (m_ending == Ending::Cancel)
            m_window->restoreState(m_snapshot);
        m_frame.OnPaneDropped(m_id, m_ending == Ending::Cancel);
    }

    void Stopped()
    {
        QCoreApplication::instance()->removeEventFilter(this);
        g_running = nullptr;
    }

    void FloatAndFollow()
    {
        m_pane->setFloating(true);
        m_pane->move(m_last - m_offset);
        m_pane->show();
        m_following = true;
    }

    MainFrameWnd& m_frame;
    QMainWindow* m_window;
    QDockWidget* m_pane;
    UINT m_id;
    bool m_pending = false;
    bool m_dragging = false;
    bool m_following = false;
    Ending m_ending = Ending::Drop;
    QPoint m_last;
    QPoint m_pressedAt;
    QPoint m_offset;
    QByteArray m_snapshot;
};

} // namespace

void WatchPaneDrags(MainFrameWnd& frame, QMainWindow* window, QDockWidget* pane, UINT id)
{
    pane->installEventFilter(new PaneDragWatch(frame, window, pane, id));
}

void CancelPaneDrag(QMainWindow* window)
{
    if (g_running != nullptr && g_running->Window() == window)
        g_running->Cancel();
}

void MainFrameWnd::OnPaneDragStarted(UINT) {}

void MainFrameWnd::OnPaneDropped(UINT, bool) {}

} // namespace plat
