#pragma once
// The temporary files of the StagedFile objects alive in this process, kept
// where a signal handler reaches them: a termination signal or an abort ends
// a command-line tool before any destructor runs, and its unfinished copies
// would stay beside their targets.

#include <signal.h>
#include <sys/types.h>

// Handles SIGINT, SIGTERM, SIGHUP and SIGABRT (which an uncaught exception
// ends in as well): every temporary file still listed is removed, then the
// signal ends the process as its default action does, so that the parent
// learns what ended it. Any of the first three that the process started with
// ignored stays ignored; SIGABRT is handled even then, since abort() ends the
// process either way. For programs that end on these signals; the viewer
// closes its dialogs on the first three instead, which removes their files.
void RemoveStagedFilesOnSignals();

// StagedFile's side. A slot names a file by its path and its identity, so
// that a file another process put under that name meanwhile stays. -1 when
// the path is too long or every slot is taken: that file is then removed by
// its object only, or as a dead process's file at its target's next replace.
int ListStagedFile(const char* path, dev_t device, ino_t inode);
void UnlistStagedFile(int slot);

// Holds those signals back from this thread while it makes a temporary file
// and lists it: one that came in between would leave the file behind.
class StagedFileSignalsHeld {
public:
    StagedFileSignalsHeld();
    ~StagedFileSignalsHeld();
    StagedFileSignalsHeld(const StagedFileSignalsHeld&) = delete;
    StagedFileSignalsHeld& operator=(const StagedFileSignalsHeld&) = delete;

private:
    sigset_t m_previous;
};
