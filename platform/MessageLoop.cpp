#include "platform/MessageLoop.h"

#include "core/CThreadMessageQueue.h"
#include "platform/WinMessages.h"
#include "platform/qt/WndImpl.h"

#include <QApplication>
#include <QPalette>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>

namespace plat {

namespace {

std::atomic<bool> g_quitPending{false};
std::atomic<int> g_quitCode{0};
std::atomic<int> g_loopDepth{0};
std::atomic<bool> g_endingUnattended{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set in a signal handler");

// Quit requests travel as an event so that a loop sleeping in the event
// dispatcher wakes. The request stays pending until the main loop has
// returned: whichever pump delivers the event, every capture or modal loop
// that runs above the main loop still sees the request and ends.
class QuitEvent : public QEvent {
public:
    QuitEvent() : QEvent(static_cast<QEvent::Type>(Type())) {}
    static int Type()
    {
        static const int type = QEvent::registerEventType();
        return type;
    }
};

class QuitReceiver : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() != QuitEvent::Type())
            return QObject::event(event);
        if (!g_quitPending.load())
            return true;
        // Ends the main loop and every dialog's loop running above it, as if
        // cancelled. A modal window shown before the main loop runs (a
        // message at start-up) ends the same way, and the main loop then
        // ends at once.
        if (g_loopDepth.load() > 0 || QThread::currentThread()->loopLevel() > 0)
            QCoreApplication::exit(g_quitCode.load());
        return true;
    }
};

QuitReceiver* Receiver()
{
    static QuitReceiver* receiver = [] {
        auto* object = new QuitReceiver;
        object->moveToThread(QCoreApplication::instance()->thread());
        return object;
    }();
    return receiver;
}

// The application object tells every window when the desktop's colours or
// fonts change, as the original platform broadcasts to its windows.
class DesktopApplication : public QApplication {
public:
    using QApplication::QApplication;

protected:
    bool event(QEvent* event) override
    {
        const bool handled = QApplication::event(event);
        if (event->type() == QEvent::ApplicationPaletteChange)
            BroadcastToWindows(WM_SYSCOLORCHANGE);
        else if (event->type() == QEvent::ApplicationFontChange)
            BroadcastToWindows(WM_SETTINGCHANGE);
        return handled;
    }
};

int g_argc = 1;
char g_name[] = "kelvora";
char* g_argv[] = {g_name, nullptr};

} // namespace

void InitUi(int& argc, char** argv)
{
    if (QCoreApplication::instance() == nullptr) {
        // Qt picks its media backend when it first needs one; Debian's
        // GStreamer backend lacks the decoders the videos need.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        // The application object lives until the process ends, like the
        // window system it stands for.
        new DesktopApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        // Style and palette are made on first use; make them here so that
        // background threads that ask for system colours only read them.
        QApplication::style();
        QApplication::palette();
        // Waits of the UI thread for worker threads keep its messages flowing.
        CThreadMessageQueue::SetWaitPump([] {
            if (IsUiThread())
                PumpMessages();
        });
    }
    Receiver();
}

void InitUi() { InitUi(g_argc, g_argv); }

bool IsUiInitialized() { return QCoreApplication::instance() != nullptr; }

bool IsUiThread()
{
    return QCoreApplication::instance() != nullptr && QThread::currentThread() == QCoreApplication::instance()->thread();
}

int RunMessageLoop()
{
    InitUi();
    if (g_quitPending.exchange(false))
        return g_quitCode.load();
    ++g_loopDepth;
    const int code = QCoreApplication::exec();
    --g_loopDepth;
    // Every loop above has ended: the request is used up.
    g_quitPending = false;
    return code;
}

void PostQuitMessage(int exitCode)
{
    g_quitCode = exitCode;
    g_quitPending = true;
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::postEvent(Receiver(), new QuitEvent);
}

bool IsQuitPending(int* exitCode)
{
    if (exitCode != nullptr)
        *exitCode = g_quitCode.load();
    return g_quitPending.load();
}

bool IsEndingUnattended() { return g_endingUnattended.load(); }

void SetEndingUnattended(bool on) { g_endingUnattended = on; }

bool PumpPaintMessages()
{
    if (g_quitPending.load())
        return false;
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    return !g_quitPending.load();
}

void PumpMessages()
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void PumpMessagesWaiting(unsigned milliseconds)
{
    if (QCoreApplication::instance() == nullptr) {
        Sleep(milliseconds);
        return;
    }
    // The timer's own event ends the wait when nothing else does.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(static_cast<int>(std::min<unsigned>(milliseconds, INT_MAX)));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void Sleep(unsigned milliseconds) { QThread::msleep(milliseconds); }

} // namespace plat
