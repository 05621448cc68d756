// The rows of docked panes: which panes share a row, arranging a side's rows
// anew, pane size limits and the end of a separator drag.

#include "platform/MainFrameWnd.h"

#include "platform/qt/Convert.h"
#include "platform/qt/MainFrameImpl.h"
#include "platform/qt/WndImpl.h"

#include <QApplication>
#include <QDockWidget>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <map>

namespace plat {

namespace {

Qt::DockWidgetArea AreaOf(DockSide side)
{
    switch (side) {
    case DockSide::Top: return Qt::TopDockWidgetArea;
    case DockSide::Right: return Qt::RightDockWidgetArea;
    case DockSide::Bottom: return Qt::BottomDockWidgetArea;
    default: return Qt::LeftDockWidgetArea;
    }
}

bool IsHorizontalSide(DockSide side) { return side == DockSide::Top || side == DockSide::Bottom; }

// Keeps the keyboard focus in a control of the panes while they are taken out
// of their dock and put back. Hidden for that moment, the pane would pass the
// focus on to the next control of the window, perhaps inside a document
// window, which the MDI area would then make the active one.
class PaneFocusKeeper {
public:
    explicit PaneFocusKeeper(const std::vector<std::vector<QDockWidget*>>& panes)
    {
        QWidget* focus = QApplication::focusWidget();
        for (const auto& row : panes)
            for (QDockWidget* pane : row)
                if (focus != nullptr && pane->isAncestorOf(focus))
                    m_focus = focus;
        if (m_focus != nullptr)
            m_focus->clearFocus();
    }
    ~PaneFocusKeeper()
    {
        if (m_focus != nullptr && m_focus->isVisible())
            m_focus->setFocus(Qt::OtherFocusReason);
    }
    PaneFocusKeeper(const PaneFocusKeeper&) = delete;
    PaneFocusKeeper& operator=(const PaneFocusKeeper&) = delete;

private:
    QPointer<QWidget> m_focus;
};

// A press on the main window itself (not on a pane or the MDI area) can only
// grab a separator; its release ends the separator drag.
class SeparatorWatch : public QObject {
public:
    SeparatorWatch(MainFrameWnd& frame, QMainWindow* window) : QObject(window), m_frame(frame), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            m_pressed = mouse->button() == Qt::LeftButton;
            m_from = mouse->position().toPoint();
            if (m_pressed)
                m_frame.OnPaneSeparatorPressed(ClientPoint(m_from));
        } else if (event->type() == QEvent::MouseButtonRelease && m_pressed) {
            m_pressed = false;
            const QPoint to = static_cast<QMouseEvent*>(event)->position().toPoint();
            // The release first moves the separator to its final place.
            static_cast<QObject*>(m_window)->event(event);
            m_window->layout()->activate();
            m_frame.OnPaneSeparatorDragged(ClientPoint(m_from), ClientPoint(to));
            return true;
        }
        return false;
    }

private:
    POINT ClientPoint(QPoint point) const
    {
        return ToPoint(m_window->mapTo(m_window->parentWidget(), point) - ClientOffset(&m_frame));
    }

    MainFrameWnd& m_frame;
    QMainWindow* m_window;
    bool m_pressed = false;
    QPoint m_from;
};

} // namespace

void WatchPaneSeparators(MainFrameWnd& frame, QMainWindow* window)
{
    window->installEventFilter(new SeparatorWatch(frame, window));
}

void MainFrameWnd::OnPaneSeparatorPressed(POINT) {}

void MainFrameWnd::OnPaneSeparatorDragged(POINT, POINT) {}

std::vector<std::vector<UINT>> MainFrameWnd::GetPaneRows(DockSide side) const
{
    if (m_frame->window == nullptr || side == DockSide::Floating)
        return {};
    m_frame->window->layout()->activate();
    const bool horizontal = IsHorizontalSide(side);
    // Panes of a row share their offset across the side.
    std::map<int, std::vector<std::pair<int, UINT>>> rows;
    for (const auto& [id, pane] : m_frame->panes) {
        if (pane->isFloating() || pane->isHidden() || m_frame->window->dockWidgetArea(pane) != AreaOf(side))
            continue;
        const QRect r = pane->geometry();
        rows[horizontal ? r.top() : r.left()].emplace_back(horizontal ? r.left() : r.top(), id);
    }
    std::vector<std::vector<UINT>> result;
    for (auto& [offset, row] : rows) {
        std::sort(row.begin(), row.end());
        auto& ids = result.emplace_back();
        for (const auto& entry : row)
            ids.push_back(entry.second);
    }
    return result;
}

void MainFrameWnd::ArrangePaneRows(DockSide side, const std::vector<std::vector<UINT>>& rows)
{
    if (m_frame->window == nullptr || side == DockSide::Floating)
        return;
    QMainWindow* window = m_frame->window;
    CancelPaneDrag(window);
    std::vector<std::vector<QDockWidget*>> panes;
    for (const auto& row : rows) {
        auto& list = panes.emplace_back();
        for (UINT id : row)
            if (auto it = m_frame->panes.find(id); it != m_frame->panes.end())
                list.push_back(it->second);
        if (list.empty())
            panes.pop_back();
    }
    const PaneFocusKeeper focus(panes);
    // Out of their old places first, so that each row is built afresh.
    for (const auto& row : panes)
        for (QDockWidget* pane : row) {
            pane->setFloating(false);
            window->removeDockWidget(pane);
        }
    const Qt::Orientation along = IsHorizontalSide(side) ? Qt::Horizontal : Qt::Vertical;
    const Qt::Orientation across = along == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal;
    for (const auto& row : panes) {
        // A new row goes behind the others across the side.
        window->addDockWidget(AreaOf(side), row.front(), across);
        for (size_t k = 1; k < row.size(); ++k)
            window->splitDockWidget(row[k - 1], row[k], along);
    }
    for (const auto& row : panes)
        for (QDockWidget* pane : row)
            pane->show();
    window->layout()->activate();
}

void MainFrameWnd::SetPaneSizeLimits(UINT id, SIZE minimum, SIZE maximum)
{
    auto it = m_frame->panes.find(id);
    if (it == m_frame->panes.end())
        return;
    it->second->setMinimumSize(minimum.cx, minimum.cy);
    it->second->setMaximumSize(std::min(int(maximum.cx), QWIDGETSIZE_MAX), std::min(int(maximum.cy), QWIDGETSIZE_MAX));
}

} // namespace plat
