/*
 * Gives a window or dialog a first look at keys through application-wide event filters owned by
 * its widget. The key preview answers Qt's ShortcutOverride for widgets in the window's subtree,
 * and the dialog filter catches Return and Escape presses bound for widgets whose top-level window
 * is the dialog. Each filter is a child of the widget, so it goes with it. Replace deletes the
 * earlier filter of the same name, which also removes it from the application.
 */
#include "platform/KeyPreview.h"

#include "platform/qt/WndImpl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace plat {

namespace {

// Qt asks the focus widget whether it wants a key before it runs a shortcut
// (ShortcutOverride); the filter answers for the window's whole subtree.
class KeyPreviewFilter : public QObject {
public:
    KeyPreviewFilter(QWidget* window, std::function<bool(UINT, WPARAM)> preview)
        : QObject(window), m_window(window), m_preview(std::move(preview))
    {
        // The filter is installed on the application, not the widget, so events for every
        // descendant pass through it.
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
        // A false answer lets Qt go on to run its shortcuts for the key.
        if (!m_preview(WM_KEYDOWN, VirtualKeyFromQt(key->key(), key->modifiers())))
            return false;
        // Accepting the override makes Qt deliver the key as a plain key press to the focus widget
        // instead of running a shortcut.
        event->accept();
        return true;
    }

private:
    QWidget* m_window;
    std::function<bool(UINT, WPARAM)> m_preview;
};

// Return and Escape on their way to any widget of the dialog's window.
class DialogKeyFilter : public QObject {
public:
    DialogKeyFilter(QWidget* dialog, std::function<bool(WPARAM, Wnd*)> handler)
        : QObject(dialog), m_dialog(dialog), m_handler(std::move(handler))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != m_dialog)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked so the number pad's Enter counts; any other modifier lets the
        // key pass.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter && key->key() != Qt::Key_Escape)
            return false;
        // Multi-line text editors keep Return for new lines.
        if (enter && (qobject_cast<QPlainTextEdit*>(widget) != nullptr || qobject_cast<QTextEdit*>(widget) != nullptr))
            return false;
        // The handler's answer decides whether the key is consumed before the widget sees it.
        return m_handler(enter ? VK_RETURN : VK_ESCAPE, WndFromWidget(widget));
    }

private:
    QWidget* m_dialog;
    std::function<bool(WPARAM, Wnd*)> m_handler;
};

void Replace(QWidget* widget, const QString& name, QObject* filter)
{
    // Only direct children carrying the name are deleted, and never the new filter itself.
    for (QObject* old : widget->findChildren<QObject*>(name, Qt::FindDirectChildrenOnly))
        if (old != filter)
            delete old;
    filter->setObjectName(name);
}

} // namespace

void SetDialogKeys(Wnd& dialog, std::function<bool(WPARAM virtualKey, Wnd* target)> handler)
{
    QWidget* widget = ImplOf(dialog)->widget;
    if (widget == nullptr)
        return;
    Replace(widget, QStringLiteral("DialogKeys"), new DialogKeyFilter(widget, std::move(handler)));
}

void SetKeyPreview(Wnd& window, std::function<bool(UINT message, WPARAM virtualKey)> preview)
{
    QWidget* widget = ImplOf(window)->widget;
    if (widget == nullptr)
        return;
    Replace(widget, QStringLiteral("KeyPreview"), new KeyPreviewFilter(widget, std::move(preview)));
}

} // namespace plat
