#pragma once
// The requests to end that reach a program as signals (SIGTERM from a
// log-out or `kill`, SIGINT from the terminal, SIGHUP when the terminal goes
// away). While a TerminationSignals object lives the first request no longer
// ends the process at once: the handler only notes the signal, and the
// callback runs later on the UI thread from the message loop (also from a
// nested one), where the program can close its documents as it would on the
// user's request. A second request while that goes on (Ctrl+C pressed twice,
// a close that hangs) ends the process at once with the signal's default
// action. Only a hang-up within half a second of the first request joins it:
// a closing terminal sends its hang-up twice, and a service manager follows
// its SIGTERM with one at once. From the first request until the object is
// destroyed the program ends unattended (IsEndingUnattended): no message box
// or dialog waits for an answer any more.

#include <functional>
#include <memory>

namespace plat {

class TerminationSignals {
public:
    // One object at a time; the UI must be running (InitUi). Each object
    // waits for a first request of its own.
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    // Puts back the handlers that were there before.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The signals caught: SIGTERM, SIGINT and SIGHUP.
    static const int Caught[3];

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace plat
