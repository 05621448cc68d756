#pragma once
// What the crash handler needs from every thread the program starts: an
// alternate signal stack, so that the handler still runs when the thread's
// own stack is exhausted, and the thread's name for the report. Each thread
// entry (and the UI thread at start-up) calls PrepareThreadForCrashReport
// first. Threads that libraries start (Qt's among them) have neither: a
// crash there is still reported, under the name the system keeps for the
// thread, but a stack overflow there ends the process without a report.

// Gives the calling thread its alternate signal stack (once; it is released
// when the thread ends) and the name the report shows.
void PrepareThreadForCrashReport(const char* name);

// Renames the calling thread for the report (cut to 63 bytes); SetThreadName
// does this too when it names the calling thread.
void SetCrashReportThreadName(const char* name);

// The calling thread's name as prepared above, or an empty text. Safe to
// call in a signal handler.
const char* GetCrashReportThreadName();
