#pragma once
// Inside the layer only: a Qt dialog run with exec() takes the activation,
// and where no window manager hands it on, nothing gets it back when the
// dialog closes, so the keys reach no window. While this object lives the
// dialog runs; at its end the window that was active before (or else the
// owner's window) is active again.

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace plat {

class ActivationReturn {
public:
    explicit ActivationReturn(QWidget* owner) : m_previous(QApplication::activeWindow()), m_owner(owner) {}
    ~ActivationReturn()
    {
        QWidget* back = m_previous != nullptr ? m_previous.data() : nullptr;
        if ((back == nullptr || !back->isVisible()) && m_owner != nullptr)
            back = m_owner->window();
        if (back != nullptr && back->isVisible())
            back->activateWindow();
    }
    ActivationReturn(const ActivationReturn&) = delete;
    ActivationReturn& operator=(const ActivationReturn&) = delete;

private:
    QPointer<QWidget> m_previous;
    QPointer<QWidget> m_owner;
};

} // namespace plat
