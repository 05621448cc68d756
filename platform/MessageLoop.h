#pragma once
// The UI thread's message loop: start-up of the window system, the loop
// itself, the quit request and the narrow pumps that waiting code uses.

namespace plat {

// Creates the window system once (later calls do nothing); the calling
// thread becomes the UI thread. Tests may pass no arguments.
void InitUi(int& argc, char** argv);
void InitUi();
bool IsUiInitialized();
bool IsUiThread();

// Runs until PostQuitMessage; answers its exit code. A quit request that is
// already pending ends the loop at once.
int RunMessageLoop();
// Asks the running (or next) message loop to end with the code.
void PostQuitMessage(int exitCode);
// True from the request until the main loop has returned, whichever pump
// delivered it: every capture or modal loop ends when it sees it, innermost
// first. The code is stored when asked.
bool IsQuitPending(int* exitCode = nullptr);

// True while the program ends without its user: from a termination signal
// on (TerminationSignals) nobody answers any more. Message boxes answer
// their default button at once, their text going to the log and to stderr,
// and modal dialogs and loops end as cancelled as soon as they run, so
// that the close the signal started never waits for a click.
bool IsEndingUnattended();
// Safe in a signal handler: an atomic store.
void SetEndingUnattended(bool on);

// Delivers pending paint messages only. Answers false, leaving the request
// where it is, when a quit request is pending.
bool PumpPaintMessages();
// Delivers every pending message (posted messages, timers, input, paints)
// without waiting; for waits that must keep the UI alive.
void PumpMessages();
// Delivers every pending message; when none is pending, first sleeps until
// one arrives or the time has passed. For waits on other threads' posted
// messages that would otherwise wake up to poll.
void PumpMessagesWaiting(unsigned milliseconds);
// Sleeps on the UI thread for the time, delivering nothing.
void Sleep(unsigned milliseconds);

} // namespace plat
