#pragma once
// Inside the layer only: the progress of a print job, whose pages are laid
// out one after another on the UI thread. A job that runs longer than a
// moment gets a modal window with the page it is at and a Cancel button (Esc
// and closing the window cancel too); from then on the messages of every
// window are delivered between pages, so that the program keeps painting.

#include "platform/qt/ActivationReturn.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace plat {

class PrintProgress {
public:
    // How long a job runs before its window shows, and how often the
    // messages are delivered after that.
    static constexpr int ShowAfterMs = 500;
    static constexpr int PumpEveryMs = 25;
    // The name of the window's widget, by which tests find it.
    static constexpr char WindowName[] = "PrintProgress";

    // The owner is the window the job was started from: the progress window
    // stands over its window, which has the keys again at the end.
    PrintProgress(const QString& caption, int pages, QWidget* owner);
    ~PrintProgress();
    PrintProgress(const PrintProgress&) = delete;
    PrintProgress& operator=(const PrintProgress&) = delete;

    // Before the page (1-based) is laid out: false once the user cancelled
    // or the program is asked to quit.
    bool Continue(int page);

private:
    class Window;

    QString m_caption;
    int m_pages;
    QPointer<QWidget> m_owner;
    QElapsedTimer m_running;
    QElapsedTimer m_sincePump;
    // The window that was active gets the keys back after the progress window.
    std::optional<ActivationReturn> m_back;
    std::unique_ptr<Window> m_window;
};

} // namespace plat
