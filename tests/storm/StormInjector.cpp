#include "StormInjector.h"

#include "StormLines.h"

#include "kelvora-app/shell/CKelvoraApp.h"
#include "platform/KeyState.h"
#include "platform/WinMessages.h"

#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QSocketNotifier>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <tuple>
#include <unistd.h>

// The window system's input entry points that Qt's own test library uses:
// the event takes the whole path a user's event takes (pop-ups, grabs,
// double clicks, shortcuts).
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace storm {

namespace {

// Events after which the program is ended and started again when no
// document was open at any of them (the last one was closed).
constexpr int kStepsWithoutDocument = 30;
// The pause between the document's showing and the first event.
constexpr int kSettleMs = 3000;
// How often the storm looks again while no window takes input.
constexpr int kNoWindowRetryMs = 10;
// How long a replayed event waits for a window of its kind: one that a
// timer of the program opens may come late on a busy machine.
constexpr auto kReplayWait = std::chrono::seconds(5);
// The moves between a drag's press and its release.
constexpr int kDragMoves = 4;

bool IsMainWindow(const QWidget* top) { return top->findChild<QMainWindow*>(QString(), Qt::FindDirectChildrenOnly) != nullptr; }

bool TakesInput(const QWidget* top)
{
    const Qt::WindowType type = top->windowType();
    return top->isVisible() && top->isEnabled() && type != Qt::ToolTip && type != Qt::SplashScreen &&
           !top->testAttribute(Qt::WA_TransparentForMouseEvents) &&
           !(top->windowFlags() & Qt::WindowTransparentForInput) && top->windowHandle() != nullptr &&
           top->width() > 0 && top->height() > 0;
}

// Windows the window system lists in an order of its own, put in the order
// of what they show: class, name, title, place and size.
void SortByLooks(std::vector<QWidget*>& windows)
{
    const auto key = [](const QWidget* w) {
        return std::make_tuple(QString::fromLatin1(w->metaObject()->className()), w->objectName(), w->windowTitle(),
                               w->x(), w->y(), w->width(), w->height());
    };
    std::stable_sort(windows.begin(), windows.end(),
                     [&key](const QWidget* a, const QWidget* b) { return key(a) < key(b); });
}

int QtKey(const std::string& name)
{
    if (name.size() == 1)
        return Qt::Key_A + (name[0] - 'A');
    if (name[0] == 'F' && name.size() <= 3)
        return Qt::Key_F1 + std::stoi(name.substr(1)) - 1;
    static const std::map<std::string, int> keys = {
        {"Escape", Qt::Key_Escape}, {"Return", Qt::Key_Return}, {"Tab", Qt::Key_Tab},
        {"Left", Qt::Key_Left},     {"Right", Qt::Key_Right},   {"Up", Qt::Key_Up},
        {"Down", Qt::Key_Down},     {"PageUp", Qt::Key_PageUp}, {"PageDown", Qt::Key_PageDown},
        {"Home", Qt::Key_Home},     {"End", Qt::Key_End},       {"Delete", Qt::Key_Delete},
        {"Backspace", Qt::Key_Backspace}, {"Space", Qt::Key_Space}};
    return keys.at(name);
}

// The text a key types, as a keyboard driver gives it.
QString KeyText(const std::string& name, bool ctrl, bool shift)
{
    if (name.size() == 1) {
        if (ctrl)
            return QString(QChar(name[0] - 'A' + 1));
        return QString(QChar(shift ? name[0] : name[0] - 'A' + 'a'));
    }
    if (name == "Return")
        return QStringLiteral("\r");
    if (name == "Escape")
        return QString(QChar(0x1B));
    if (name == "Tab")
        return QStringLiteral("\t");
    if (name == "Backspace")
        return QStringLiteral("\b");
    if (name == "Space")
        return QStringLiteral(" ");
    return {};
}

// For the person reading the events: the window's title, class and size.
std::string Name(const QWidget* window)
{
    const std::string title = window->windowTitle().toStdString();
    return (title.empty() ? std::string("untitled") : title) + " (" + window->metaObject()->className() + " " +
           std::to_string(window->width()) + "x" + std::to_string(window->height()) + ")";
}

// The window system gives no input to a window that is gone or hidden:
// once a press has closed a menu, the rest of a double click or a drag does
// not reach it either.
void SendMouse(const QPointer<QWindow>& window, const QPointF& local, Qt::MouseButtons state, Qt::MouseButton button,
               QEvent::Type type, Qt::KeyboardModifiers modifiers, unsigned long timestamp)
{
    if (window != nullptr && window->isVisible())
        qt_handleMouseEvent(window, local, window->mapToGlobal(local), state, button, type, modifiers, int(timestamp));
}

// The window an event goes to, and in a menu the item under the point.
std::string Describe(QWidget* window, const Event& event)
{
    std::string text = Name(window);
    if (auto* menu = qobject_cast<QMenu*>(window); menu != nullptr && event.kind != Kind::Key)
        if (QAction* action = menu->actionAt(QPoint(event.x * menu->width() / 1000, event.y * menu->height() / 1000)))
            text += " item \"" + action->text().toStdString() + "\"";
    return text;
}

const char* KindOfWindow(Qt::WindowType type)
{
    switch (type) {
    case Qt::Window: return "window";
    case Qt::Dialog: return "dialog";
    case Qt::Sheet: return "sheet";
    case Qt::Drawer: return "drawer";
    case Qt::Popup: return "pop-up";
    case Qt::Tool: return "tool";
    case Qt::ToolTip: return "tool tip";
    case Qt::SplashScreen: return "splash screen";
    default: return "other";
    }
}

// Every window shown, in the order of its looks, with what the storm makes of it.
std::string DescribeShown()
{
    std::vector<QWidget*> shown;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            shown.push_back(top);
    SortByLooks(shown);
    std::string text;
    for (const QWidget* top : shown) {
        text += (text.empty() ? "" : "; ") + Name(top) + " " + KindOfWindow(top->windowType());
        if (top->windowFlags() & Qt::FramelessWindowHint)
            text += " frameless";
        if (top == QApplication::activeModalWidget())
            text += " modal";
        if (top == QApplication::activeWindow())
            text += " active";
        if (!top->isEnabled())
            text += " disabled";
        else if (!TakesInput(top))
            text += " takes no input";
    }
    return text.empty() ? "none" : text;
}

} // namespace

Injector::Injector(InjectorOptions options)
    : m_options(std::move(options)), m_next(m_options.firstIndex),
      m_replayed(m_options.replay ? std::size_t(m_options.firstIndex) : 0)
{
}

Injector::~Injector() = default;

void Injector::Start()
{
    m_heartbeat = new QTimer(this);
    connect(m_heartbeat, &QTimer::timeout, this, [this] { Print(std::string(kAlivePrefix) + DescribeShown()); });
    m_heartbeat->start(1000);
    m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_input, &QSocketNotifier::activated, this, [this] {
        char buffer[64];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0 || std::string(buffer, std::size_t(count)).find("stop") != std::string::npos) {
            m_input->setEnabled(false);
            Stop(kStopOverPrefix, "the storm's time is over");
        }
    });
    ScheduleNext(m_next);
}

void Injector::ScheduleNext(std::uint64_t index)
{
    // A pause now and then lets timers, workers and deferred drawing run.
    std::mt19937_64 random(m_options.seed ^ (index * 0x2545F4914F6CDD1Dull));
    const int delay = std::uniform_int_distribution<int>(0, 99)(random) < 3
                          ? std::uniform_int_distribution<int>(50, 400)(random)
                          : 1;
    // A timer of its own for each event: a modal loop that the event opens
    // runs inside this call, and the next event must reach it there.
    QTimer::singleShot(delay, this, [this] { Step(); });
}

void Injector::Step()
{
    if (m_stopped)
        return;
    // A stream starts where a run's events found the program: its document
    // open (or a window asking something first) and shown a while, however
    // long the start took on this machine.
    if (!m_started) {
        CKelvoraApp* app = GetKelvoraApp();
        if ((app == nullptr || app->GetActiveDocument() == nullptr) && QApplication::activeModalWidget() == nullptr) {
            QTimer::singleShot(50, this, [this] { Step(); });
            return;
        }
        m_started = true;
        QTimer::singleShot(kSettleMs, this, [this] { Step(); });
        return;
    }
    // The parts of a drag follow one another, one a step, before any other
    // event; the program draws between them as it would for a user.
    if (m_drag) {
        QTimer::singleShot(1, this, [this] { Step(); });
        ContinueDrag();
        return;
    }
    const std::uint64_t index = m_next;
    if (index == m_options.stallAt && m_inputless == nullptr)
        ShowInputlessWindow();
    const bool replayOver = m_options.replay && m_replayed >= m_options.replay->size();
    if (replayOver || (m_options.endIndex && index >= *m_options.endIndex)) {
        // What the last event did must have settled first.
        m_stopped = true;
        QTimer::singleShot(1000, this, [this, replayOver] {
            Stop(kStopOverPrefix, replayOver ? "the replayed events are over" : "the seed's events are over");
        });
        return;
    }
    const Event* replayed = m_options.replay ? &(*m_options.replay)[m_replayed] : nullptr;
    Target target = replayed != nullptr ? replayed->target : Target::Main;
    QWidget* window = replayed != nullptr ? FindTarget(*replayed) : PickTarget(target, index);
    if (window == nullptr) {
        if (replayed != nullptr && GiveUpWaiting(*replayed))
            return;
        // No window takes input now: the event waits for one that does.
        QTimer::singleShot(kNoWindowRetryMs, this, [this] { Step(); });
        CheckDocument();
        return;
    }
    m_waitingSince.reset();
    ScheduleNext(++m_next);
    if (CloseDialogThatHadItsShare(window, target, index))
        return;
    Event event;
    if (replayed != nullptr) {
        event = *replayed;
        ++m_replayed;
    } else {
        event = MakeEvent(m_options.seed, index, target);
    }
    if (target == Target::FileDialog) {
        // Only the storm's folder: a typed name never leads out of it.
        auto* dialog = static_cast<QFileDialog*>(window);
        if (dialog->directory().absolutePath() != QString::fromStdString(m_options.folder.string()))
            dialog->setDirectory(QString::fromStdString(m_options.folder.string()));
    }
    Print(std::string(kEventPrefix) + ToText(event) + " # " + Describe(window, event));
    Send(window, event);
    CheckDocument();
}

Injector::Shown Injector::LookAtWindows(std::uint64_t index)
{
    Shown shown;
    if (QWidget* popup = QApplication::activePopupWidget(); popup != nullptr && TakesInput(popup)) {
        shown.front = popup;
        shown.frontKind = Target::Popup;
        return shown;
    }
    // Windows go in the order they were first seen shown, and those first
    // seen at once by their looks, so that the same state picks the same one.
    std::erase_if(m_seen, [](const QPointer<QWidget>& seen) { return seen.isNull(); });
    QWidget* main = nullptr;
    std::vector<QWidget*> fresh;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (IsMainWindow(top))
            main = top;
        if (top->isVisible() && std::find(m_seen.begin(), m_seen.end(), top) == m_seen.end())
            fresh.push_back(top);
    }
    SortByLooks(fresh);
    for (QWidget* top : fresh) {
        m_seen.emplace_back(top);
        // As a desktop does, a new window is activated when it shows.
        if (top->windowType() == Qt::Window || top->windowType() == Qt::Dialog)
            top->activateWindow();
    }
    if (QWidget* modal = FindModalWindow(main)) {
        shown.front = modal;
        shown.frontKind = qobject_cast<QFileDialog*>(modal) != nullptr ? Target::FileDialog : Target::Dialog;
        return shown;
    }
    std::vector<QWidget*> floating;
    for (const QPointer<QWidget>& seen : m_seen)
        if (seen != main && seen->isWindow() && TakesInput(seen))
            floating.push_back(seen);
    if (main != nullptr && TakesInput(main))
        shown.main = main;
    std::mt19937_64 random(m_options.seed + index * 0x9E3779B97F4A7C15ull);
    shown.toFloating = !floating.empty() && (shown.main == nullptr || random() % 4 == 0);
    if (!floating.empty())
        shown.floating = floating[random() % floating.size()];
    return shown;
}

QWidget* Injector::PickTarget(Target& target, std::uint64_t index)
{
    const Shown shown = LookAtWindows(index);
    if (shown.front != nullptr) {
        target = shown.frontKind;
        return shown.front;
    }
    target = shown.toFloating ? Target::Floating : Target::Main;
    return shown.toFloating ? shown.floating : shown.main;
}

QWidget* Injector::FindTarget(const Event& event)
{
    // The event's own index picks the floating window, as it did for the
    // stream that sent it first.
    const Shown shown = LookAtWindows(event.index);
    if (shown.front != nullptr)
        return shown.frontKind == event.target ? shown.front : nullptr;
    if (event.target == Target::Floating)
        return shown.floating;
    return event.target == Target::Main ? shown.main : nullptr;
}

bool Injector::GiveUpWaiting(const Event& event)
{
    const auto now = std::chrono::steady_clock::now();
    if (!m_waitingSince)
        m_waitingSince = now;
    if (now - *m_waitingSince < kReplayWait)
        return false;
    Stop(kStopUnsentPrefix, ToText(event) + " (no window of its kind took input for 5 s)");
    return true;
}

QWidget* Injector::FindModalWindow(QWidget* main) const
{
    QWidget* qtModal = QApplication::activeModalWidget();
    if (qtModal != nullptr && TakesInput(qtModal))
        return qtModal;
    // A loop of the program's own disables the main window, and a window of
    // Qt's own modal loop when it runs above it: its window is the active
    // one, else the newest shown since, whatever its kind, title or frame
    // (the about box has neither).
    if (qtModal == nullptr && (main == nullptr || !main->isVisible() || main->isEnabled()))
        return nullptr;
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && active != main && TakesInput(active))
        return active;
    for (auto it = m_seen.rbegin(); it != m_seen.rend(); ++it)
        if (*it != nullptr && *it != main && TakesInput(*it))
            return *it;
    return nullptr;
}

bool Injector::CloseDialogThatHadItsShare(QWidget* dialog, Target target, std::uint64_t index)
{
    // A replayed list holds the Escapes it had.
    if (m_options.replay || (target != Target::Dialog && target != Target::FileDialog))
        return false;
    std::erase_if(m_dialogs, [](const DialogShare& share) { return share.window == nullptr || !share.window->isVisible(); });
    DialogShare* share = nullptr;
    for (DialogShare& known : m_dialogs)
        if (known.window == dialog)
            share = &known;
    if (share == nullptr) {
        std::mt19937_64 random(m_options.seed * 31 + index);
        m_dialogs.push_back(DialogShare{dialog, 0, std::uniform_int_distribution<int>(5, 40)(random)});
        share = &m_dialogs.back();
    }
    if (++share->events <= share->share)
        return false;
    const int over = share->events - share->share;
    if (over <= 3) {
        Event escape;
        escape.index = index;
        escape.target = target;
        escape.kind = Kind::Key;
        escape.key = "Escape";
        Print(std::string(kEventPrefix) + ToText(escape) + " # the dialog had its share");
        SendKey(dialog, "Escape", false, false);
    } else if (over <= 6) {
        Print("# closing: Escape did not close the dialog \"" + dialog->windowTitle().toStdString() + "\"");
        dialog->close();
    } else {
        // The user could not go on either: nothing but this window takes input.
        std::string inside;
        for (QObject* child : dialog->children())
            inside += std::string(" ") + child->metaObject()->className();
        Print("fault: a modal window stays open after Escape and closing it: " +
              std::string(dialog->metaObject()->className()) + " \"" + dialog->windowTitle().toStdString() + "\" " +
              std::to_string(dialog->width()) + "x" + std::to_string(dialog->height()) + ", holding" + inside);
        std::abort();
    }
    return true;
}

void Injector::Send(QWidget* top, const Event& event)
{
    QPointer<QWindow> window = top->windowHandle();
    const QSize size = window->size();
    auto at = [&size](int x, int y) {
        return QPointF(std::min(size.width() - 1, x * size.width() / 1000),
                       std::min(size.height() - 1, y * size.height() / 1000));
    };
    Qt::KeyboardModifiers modifiers;
    UINT held = 0;
    if (event.ctrl) {
        modifiers |= Qt::ControlModifier;
        held |= MK_CONTROL;
    }
    if (event.shift) {
        modifiers |= Qt::ShiftModifier;
        held |= MK_SHIFT;
    }
    if (event.kind == Kind::Key) {
        SendKey(top, event.key, event.ctrl, event.shift);
        return;
    }
    const plat::SimulatedModifiers heldKeys(held);
    const QPointF point = at(event.x, event.y);
    auto mouse = [&](const QPointF& local, Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type) {
        SendMouse(window, local, state, button, type, modifiers, m_timestamp);
    };
    auto click = [&](Qt::MouseButton button) {
        mouse(point, button, button, QEvent::MouseButtonPress);
        m_timestamp += 10;
        mouse(point, Qt::NoButton, button, QEvent::MouseButtonRelease);
    };
    switch (event.kind) {
    case Kind::Move: mouse(point, Qt::NoButton, Qt::NoButton, QEvent::MouseMove); break;
    case Kind::Left: click(Qt::LeftButton); break;
    case Kind::Right: click(Qt::RightButton); break;
    case Kind::Double:
        click(Qt::LeftButton);
        m_timestamp += 10;
        click(Qt::LeftButton);
        break;
    case Kind::Wheel: {
        if (window == nullptr)
            break;
        QWheelEvent wheel(point, window->mapToGlobal(point), QPoint(), QPoint(0, event.delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(window, &wheel);
        break;
    }
    case Kind::Drag:
        // Known before the press, which may open a loop whose steps go on
        // with the drag.
        m_drag = Drag{window, point, at(event.x2, event.y2), modifiers, held, 1};
        mouse(point, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
        return;
    case Kind::Key: break;
    }
    // No two events of the storm make a double click by chance.
    m_timestamp += 1000;
}

void Injector::ContinueDrag()
{
    // A copy: a part may open a loop whose steps send the parts after it.
    const Drag drag = *m_drag;
    const plat::SimulatedModifiers heldKeys(drag.held);
    m_timestamp += 20;
    if (drag.part <= kDragMoves) {
        ++m_drag->part;
        SendMouse(drag.window, drag.from + (drag.to - drag.from) * drag.part / kDragMoves, Qt::LeftButton,
                  Qt::NoButton, QEvent::MouseMove, drag.modifiers, m_timestamp);
        return;
    }
    m_drag.reset();
    SendMouse(drag.window, drag.to, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, drag.modifiers,
              m_timestamp);
    m_timestamp += 1000;
}

void Injector::SendKey(QWidget* top, const std::string& name, bool ctrl, bool shift)
{
    QPointer<QWindow> window = top->windowHandle();
    if (window == nullptr)
        return;
    Qt::KeyboardModifiers modifiers;
    UINT held = 0;
    if (ctrl) {
        modifiers |= Qt::ControlModifier;
        held |= MK_CONTROL;
    }
    if (shift) {
        modifiers |= Qt::ShiftModifier;
        held |= MK_SHIFT;
    }
    const plat::SimulatedModifiers heldKeys(held);
    const int key = QtKey(name);
    const QString text = KeyText(name, ctrl, shift);
    qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, text, false, 1);
    if (window != nullptr && window->isVisible())
        qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, text, false, 1);
}

void Injector::ShowInputlessWindow()
{
    m_inputless = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    m_inputless->resize(300, 200);
    m_inputless->show();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (IsMainWindow(top))
            top->setEnabled(false);
}

void Injector::Print(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void Injector::Stop(std::string_view line, const std::string& why)
{
    m_stopped = true;
    // Once only: a second request would end the program at once.
    if (m_endRequested)
        return;
    m_endRequested = true;
    Print(std::string(line) + why);
    // The program's own handling of a log-out: every loop ends, the main
    // window closes as Quit closes it.
    std::raise(SIGTERM);
}

void Injector::CheckDocument()
{
    CKelvoraApp* app = GetKelvoraApp();
    m_stepsWithoutDocument = app != nullptr && app->GetActiveDocument() == nullptr ? m_stepsWithoutDocument + 1 : 0;
    if (m_stepsWithoutDocument == kStepsWithoutDocument)
        Stop(kStopRestartPrefix, "no document open");
}

} // namespace storm
