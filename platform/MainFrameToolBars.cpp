// The pictures, states and background of the main frame's tool bars.

#include "platform/MainFrameWnd.h"

#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/ToolBarPainter.h"
#include "platform/qt/BitmapImpl.h"
#include "platform/qt/Convert.h"
#include "platform/qt/MainFrameImpl.h"
#include "platform/qt/WndImpl.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QToolBar>
#include <QToolButton>

#include <vector>

namespace plat {

namespace {

// The piece of a strip of pictures, with the transparent colour see-through.
QPixmap Piece(const QImage& strip, int index, SIZE size, COLORREF transparent)
{
    QImage piece = strip.copy(index * size.cx, 0, size.cx, size.cy).convertToFormat(QImage::Format_ARGB32);
    const QRgb key = ToQColor(transparent).rgb();
    for (int y = 0; y < piece.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(piece.scanLine(y));
        // Each piece of the strip is size.cx wide, laid left to right, so index 2 with 16×15
        // pictures starts at x = 32. The ARGB32 conversion lets each pixel be read as a QRgb. The
        // key comes from rgb() with its alpha at 0xFF, so each pixel's alpha is forced opaque
        // before it is compared, and a pixel that matches becomes 0, fully transparent.
        for (int x = 0; x < piece.width(); ++x)
            if ((line[x] | 0xFF000000) == key)
                line[x] = 0;
    }
    return QPixmap::fromImage(piece);
}

// Hands the bar's background to its painter, then lets the bar draw its
// gripper; the separators draw nothing of their own.
class ToolBarBackground : public QObject {
public:
    // The bar is the filter's parent, so the filter is deleted with the bar. The painter is not
    // owned here.
    ToolBarBackground(QToolBar* bar, ToolBarPainter* painter) : QObject(bar), m_bar(bar), m_painter(painter) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        // The filter is also installed on the separator widgets. Returning true swallows their own
        // paint, because the bar's painter has already drawn their lines.
        if (watched != m_bar)
            return true; // a separator: the painter drew its line
        Bitmap buffer;
        // The max(1, …) keeps a bar of zero width or height from asking for an empty bitmap. If
        // the buffer still cannot be made, false lets the bar paint itself.
        if (!buffer.Create(std::max(1, m_bar->width()), std::max(1, m_bar->height())))
            return false;
        ToolBarLook look;
        look.rect = RECT{0, 0, m_bar->width(), m_bar->height()};
        look.horizontal = m_bar->orientation() == Qt::Horizontal;
        look.floating = m_bar->isFloating();
        // Each separator is given the width of the last visible button before it. A separator
        // ahead of any button gets 0. For example, buttons of 23 pixels (16 + 7) followed by a
        // separator give 23.
        int buttonWidth = 0;
        for (QAction* action : m_bar->actions()) {
            QWidget* item = m_bar->widgetForAction(action);
            if (item == nullptr || !item->isVisible())
                continue;
            if (action->isSeparator())
                look.separators.push_back(ToolBarSeparator{ToRect(item->geometry()), buttonWidth});
            else
                buttonWidth = item->width();
        }
        {
            // The block ends the DC's life before the buffer's image is copied onto the bar.
            DC dc(buffer);
            m_painter->PaintToolBar(dc, look);
        }
        QPainter painter(m_bar);
        painter.drawImage(QPoint(0, 0), buffer.GetImpl()->image);
        // Only a movable bar that is docked gets a gripper.
        if (m_bar->isMovable() && !m_bar->isFloating()) {
            QStyleOptionToolBar option;
            option.initFrom(m_bar);
            option.state |= look.horizontal ? QStyle::State_Horizontal : QStyle::State_None;
            // Without it the style places no handle at all.
            option.features = QStyleOptionToolBar::Movable;
            option.rect = m_bar->style()->subElementRect(QStyle::SE_ToolBarHandle, &option, m_bar);
            if (option.rect.isValid())
                m_bar->style()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &option, &painter, m_bar);
        }
        // True keeps the bar's own paint from running and drawing over the painted background.
        return true;
    }

private:
    QToolBar* m_bar;
    ToolBarPainter* m_painter;
};

QToolBar* FindBar(const MainFrameWnd::FrameImpl& frame, UINT id)
{
    auto it = frame.toolBars.find(id);
    return it != frame.toolBars.end() ? it->second : nullptr;
}

QAction* FindButton(QToolBar* bar, UINT command)
{
    // Buttons are matched by the command id stored in each action's data. Separators have no id,
    // and a null bar gives null.
    if (bar != nullptr)
        for (QAction* action : bar->actions())
            if (!action->isSeparator() && action->data().toUInt() == command)
                return action;
    return nullptr;
}

} // namespace

bool MainFrameWnd::SetToolBarImages(UINT id, const Bitmap& normal, const Bitmap& disabled, SIZE image,
                                    COLORREF transparent)
{
    QToolBar* bar = FindBar(*m_frame, id);
    // On any of these failures nothing on the bar is changed.
    if (bar == nullptr || image.cx <= 0 || image.cy <= 0 || normal.IsEmpty() || disabled.IsEmpty())
        return false;
    const QImage& normalStrip = normal.GetImpl()->image;
    const QImage& disabledStrip = disabled.GetImpl()->image;
    bar->setIconSize(QSize(image.cx, image.cy));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The index counts only buttons, so separators use no piece. With button A, a separator and
    // button B, A gets piece 0 and B gets piece 1.
    int index = 0;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator())
            continue;
        QIcon icon;
        icon.addPixmap(Piece(normalStrip, index, image, transparent), QIcon::Normal);
        icon.addPixmap(Piece(disabledStrip, index, image, transparent), QIcon::Disabled);
        action->setIcon(icon);
        // A 16×15 picture gives a 23×22 button.
        if (QWidget* button = bar->widgetForAction(action))
            button->setFixedSize(image.cx + 7, image.cy + 7);
        ++index;
    }
    return true;
}

void MainFrameWnd::SetToolBarPainter(UINT id, ToolBarPainter* painter)
{
    QToolBar* bar = FindBar(*m_frame, id);
    if (bar == nullptr)
        return;
    // Earlier backgrounds are found among the bar's children, since the bar is their parent. Each
    // is taken off the bar and off every item widget before it is deleted, so no widget keeps a
    // filter that is gone.
    std::vector<ToolBarBackground*> previous;
    for (QObject* child : bar->children())
        if (auto* background = dynamic_cast<ToolBarBackground*>(child))
            previous.push_back(background);
    for (ToolBarBackground* old : previous) {
        bar->removeEventFilter(old);
        for (QAction* action : bar->actions())
            if (QWidget* widget = bar->widgetForAction(action))
                widget->removeEventFilter(old);
        delete old;
    }
    // With a null painter the removal alone gives the bar its own look back.
    if (painter == nullptr)
        return;
    auto* background = new ToolBarBackground(bar, painter);
    bar->installEventFilter(background);
    for (QAction* action : bar->actions())
        if (action->isSeparator())
            if (QWidget* separator = bar->widgetForAction(action))
                separator->installEventFilter(background);
    // The repaint shows the new background at once.
    bar->update();
}

void MainFrameWnd::UpdateToolBarStates()
{
    for (const auto& [id, bar] : m_frame->toolBars) {
        // Hidden bars are skipped, and their buttons keep their last states.
        if (bar->isHidden())
            continue;
        for (QAction* action : bar->actions()) {
            if (action->isSeparator())
                continue;
            CommandState state;
            UpdateCommandUI(action->data().toUInt(), state);
            action->setEnabled(state.enabled);
            // Once an action is checkable it stays so. An unchecked state then only clears the
            // mark.
            action->setCheckable(state.checked || action->isCheckable());
            action->setChecked(state.checked);
        }
    }
}

bool MainFrameWnd::IsToolBarButtonEnabled(UINT id, UINT command) const
{
    QAction* action = FindButton(FindBar(*m_frame, id), command);
    return action != nullptr && action->isEnabled();
}

RECT MainFrameWnd::GetToolBarButtonRect(UINT id, UINT command) const
{
    QToolBar* bar = FindBar(*m_frame, id);
    QAction* action = FindButton(bar, command);
    // A null bar also gives a null action, so the bar is dereferenced only when it exists.
    QWidget* button = action != nullptr ? bar->widgetForAction(action) : nullptr;
    if (button == nullptr || !button->isVisible())
        return RECT{};
    // The rectangle is relative to the frame's own widget, which holds the main window.
    return ToRect(QRect(button->mapTo(GetImpl()->widget, QPoint(0, 0)), button->size()));
}

RECT MainFrameWnd::GetToolBarRect(UINT id) const
{
    QToolBar* bar = FindBar(*m_frame, id);
    if (bar == nullptr || !bar->isVisible())
        return RECT{};
    return ToRect(QRect(bar->mapTo(GetImpl()->widget, QPoint(0, 0)), bar->size()));
}

} // namespace plat
