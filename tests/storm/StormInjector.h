#pragma once
// The storm's side inside the program: on the UI thread it sends one event
// after the other to the windows that are shown, through the window system's
// own input path, and prints each event before it goes out (StormLines.h).
// A pop-up menu gets the events while it is open, a modal dialog gets its
// share and is then closed with Escape. "stop" on standard input, the end of
// a replayed list or of the seed's events ends the program as a log-out
// would.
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
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace storm {

struct InjectorOptions {
    std::uint64_t seed = 1;
    std::uint64_t firstIndex = 0;
    // The seed's stream ends before this index; without it, on "stop".
    std::optional<std::uint64_t> endIndex;
    // Where file dialogs are kept: nothing outside it is offered to them.
    std::filesystem::path folder;
    // Events to replay instead of the seed's stream.
    std::optional<std::vector<Event>> replay;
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
    // The window the next event goes to, and its kind.
    QWidget* PickTarget(Target& target, std::uint64_t index);
    // Escape for a dialog that had its share of events; close() when
    // Escape did not close it.
    bool CloseDialogThatHadItsShare(QWidget* dialog, Target target, std::uint64_t index);
    void Send(QWidget* window, const Event& event);
    void SendKey(QWidget* window, const std::string& name, bool ctrl, bool shift);
    void Print(const std::string& line);
    // Ends the program as a log-out does, printing the line (a prefix of
    // StormLines.h) and the reason; sends nothing more.
    void Stop(std::string_view line, const char* why);
    void CheckDocument();

    InjectorOptions m_options;
    std::uint64_t m_next;
    std::size_t m_replayed = 0;
    bool m_started = false;
    // The event loop's level while a drag lets the program draw between its
    // moves; -1 outside a drag.
    int m_dragLoopLevel = -1;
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
};

} // namespace storm
