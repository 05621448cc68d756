#include "platform/KeyPreview.h"

#include "platform/qt/WndImpl.h"

#include <QApplication>
#include <QKeyEvent>

namespace plat {

namespace {

// Qt asks the focus widget whether it wants a key before it runs a shortcut
// (ShortcutOverride); the filter answers for the window's whole subtree.
class KeyPreviewFilter : public QObject {
public:
    KeyPreviewFilter(QWidget* window, std::function<bool(UINT, WPARAM)> preview)
        : QObject(window), m_window(window), m_preview(std::move(preview))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || (widget != m_window && !m_window->isAncestorOf(widget)))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!m_preview(WM_KEYDOWN, VirtualKeyFromQt(key->key(), key->modifiers())))
            return false;
        event->accept();
        return true;
    }

private:
    QWidget* m_window;
    std::function<bool(UINT, WPARAM)> m_preview;
};

} // namespace

void SetKeyPreview(Wnd& window, std::function<bool(UINT message, WPARAM virtualKey)> preview)
{
    QWidget* widget = ImplOf(window)->widget;
    if (widget == nullptr)
        return;
    const QString name = QStringLiteral("KeyPreview");
    for (QObject* old : widget->findChildren<QObject*>(name, Qt::FindDirectChildrenOnly))
        delete old;
    (new KeyPreviewFilter(widget, std::move(preview)))->setObjectName(name);
}

} // namespace plat
