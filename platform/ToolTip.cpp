/*
 * Lets a window answer Qt's tooltip requests through a provider: an event filter, made a child of
 * the window's widget and named ToolTipProvider, asks it for the text and rectangle at the
 * pointer. Setting a provider deletes any earlier filter found by that name, so only one answers.
 */
#include "platform/ToolTip.h"

#include "platform/qt/Convert.h"
#include "platform/qt/WndImpl.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace plat {

namespace {

// Answers Qt's tooltip request of the window's widget; lives as its child.
class ToolTipFilter : public QObject {
public:
    ToolTipFilter(QWidget* widget, ToolTipProvider provider) : QObject(widget), m_provider(std::move(provider))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        auto* help = static_cast<QHelpEvent*>(event);
        RECT rect{};
        std::wstring text;
        // The tip stays while the pointer is inside the given rectangle, in widget coordinates;
        // false or empty text hides any shown tip.
        if (m_provider(ToPoint(help->pos()), &rect, &text) && !text.empty())
            QToolTip::showText(help->globalPos(), ToQString(text), widget, ToQRect(rect));
        else
            QToolTip::hideText();
        return true;
    }

private:
    ToolTipProvider m_provider;
};

} // namespace

void SetToolTipProvider(Wnd& wnd, ToolTipProvider provider)
{
    QWidget* widget = ImplOf(wnd)->widget;
    if (widget == nullptr)
        return;
    const QString name = QStringLiteral("ToolTipProvider");
    for (QObject* old : widget->findChildren<QObject*>(name, Qt::FindDirectChildrenOnly))
        delete old;
    if (provider)
        (new ToolTipFilter(widget, std::move(provider)))->setObjectName(name);
}

} // namespace plat
