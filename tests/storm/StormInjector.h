#pragma once
// The storm's side inside the program: on the UI thread it sends one event
// after the other to the windows that are shown, through the window system's
// own input path, and prints each event before it goes out (StormLines.h).
// A pop-up menu gets the events while it is open; a modal window, Qt's own
// or that of a loop of the program's own (the newest window shown while the
// main window is disabled, whatever its kind, title or frame), gets its
// share and is then closed with Escape. While no window takes input the
// next event waits. "stop" on standard input, the end of a replayed list or
// of the seed's events ends the program as a log-out would.
//
// A replayed event goes to a window of the kind it names. While none takes
// input it waits; after 5 s the program ends, naming the event it could not
// send, for a replay that no longer reaches its windows proves nothing.
//
// The stream is the seed's and nothing else's: which event comes next, and
// which window among those shown gets it, never depends on time or on the
// order in which the window system lists its windows, and no event comes in
// between the parts of another. Where it goes depends on the program's
// state, on which windows are shown: the kind of window picks the event, and
// a window that a timer of the program opens or closes (a submenu after a
// hover, a progress window while its work runs) may be there on one machine
// and not yet on a busier one.

#include "StormEvent.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace storm {

struct InjectorOptions {
    std::uint64_t seed = 1;
    // The seed's first event to send, or the position in the replayed list
    // where a program started again goes on.
    std::uint64_t firstIndex = 0;
    // The seed's stream ends before this index; without it, on "stop".
    std::optional<std::uint64_t> endIndex;
    // Where file dialogs are kept: nothing outside it is offered to them.
    std::filesystem::path folder;
    // Events to replay instead of the seed's stream.
    std::optional<std::vector<Event>> replay;
    // Before this event the storm stalls itself (its own test).
    std::optional<std::uint64_t> stallAt;
};

class Injector : public QObject {
public:
    explicit Injector(InjectorOptions options);
    ~Injector() override;
    // Starts sending once the program's loop runs.
    void Start();

private:
    void Step();
    void ScheduleNext(std::uint64_t index);
    // The windows an event may go to now: the open pop-up menu or modal
    // window, which takes every event while it is there, else the main window
    // when it takes input and the floating window that the index picks.
    struct Shown {
        QWidget* front = nullptr;
        Target frontKind = Target::Main;
        QWidget* main = nullptr;
        QWidget* floating = nullptr;
        // The index sends its event to the floating window, not the main one.
        bool toFloating = false;
    };
    Shown LookAtWindows(std::uint64_t index);
    // The window the seed's next event goes to, and its kind.
    QWidget* PickTarget(Target& target, std::uint64_t index);
    // The window of the kind a replayed event names, or none while none takes input.
    QWidget* FindTarget(const Event& event);
    // True once the replayed event waited its time for a window of its kind:
    // the program then ends, naming it.
    bool GiveUpWaiting(const Event& event);
    // The window of the modal loop that runs, or none.
    QWidget* FindModalWindow(QWidget* main) const;
    // Escape for a dialog that had its share of events; close() when
    // Escape did not close it.
    bool CloseDialogThatHadItsShare(QWidget* dialog, Target target, std::uint64_t index);
    void Send(QWidget* window, const Event& event);
    // The next part of the drag under way.
    void ContinueDrag();
    void SendKey(QWidget* window, const std::string& name, bool ctrl, bool shift);
    void Print(const std::string& line);
    // Ends the program as a log-out does, printing the line (a prefix of
    // StormLines.h) and the reason; sends nothing more.
    void Stop(std::string_view line, const std::string& why);
    void CheckDocument();
    // A window that takes no input over the disabled main window, as a
    // program's own window that the storm cannot send to: the stream stalls.
    void ShowInputlessWindow();

    InjectorOptions m_options;
    std::uint64_t m_next;
    std::size_t m_replayed = 0;
    // Since when the replayed event waits for a window of its kind.
    std::optional<std::chrono::steady_clock::time_point> m_waitingSince;
    bool m_started = false;
    // The drag under way: its window, its ends, its keys held and the next
    // of its parts (moves 1 to kDragMoves, then the release).
    struct Drag {
        QPointer<QWindow> window;
        QPointF from, to;
        Qt::KeyboardModifiers modifiers;
        unsigned held = 0;
        int part = 1;
    };
    std::optional<Drag> m_drag;
    bool m_stopped = false;
    bool m_endRequested = false;
    int m_stepsWithoutDocument = 0;
    unsigned long m_timestamp = 1000;
    QTimer* m_heartbeat = nullptr;
    QSocketNotifier* m_input = nullptr;
    // Events each dialog got, and the share it gets before Escape.
    struct DialogShare {
        QPointer<QWidget> window;
        int events = 0;
        int share = 0;
    };
    std::vector<DialogShare> m_dialogs;
    // Top windows in the order they were first seen shown: the newest shown
    // one is the modal dialog while the main window is disabled.
    std::vector<QPointer<QWidget>> m_seen;
    std::unique_ptr<QWidget> m_inputless;
};

} // namespace storm
