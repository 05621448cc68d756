#include "core/StagedFileSignals.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <iterator>

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum StagedSlotState : int { SlotFree, SlotFilling, SlotListed };

struct StagedSlot {
    std::atomic<int> state{SlotFree};
    dev_t device = 0;
    ino_t inode = 0;
    char path[PATH_MAX] = {};
};

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots' state");

// Fixed storage: a signal handler may neither allocate nor lock.
StagedSlot g_stagedSlots[32];

constexpr int StagedFileSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGABRT};

void RemoveListedAndEnd(int signal)
{
    for (StagedSlot& slot : g_stagedSlots) {
        struct stat info {};
        if (slot.state.load(std::memory_order_acquire) == SlotListed && ::lstat(slot.path, &info) == 0 &&
            info.st_dev == slot.device && info.st_ino == slot.inode)
            ::unlink(slot.path);
    }
    // The handler was reset on entry: the signal, delivered again once this
    // handler returns, takes its default action.
    ::raise(signal);
}

} // namespace

void RemoveStagedFilesOnSignals()
{
    struct sigaction action {};
    action.sa_handler = RemoveListedAndEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (const int signal : StagedFileSignals) {
        // A request to end that the caller set to be ignored (nohup, a
        // shell's background job) stays ignored: it ends nothing, so no file
        // stays. An abort ends the process whether ignored or not.
        struct sigaction inherited {};
        if (signal != SIGABRT && ::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

StagedFileSignalsHeld::StagedFileSignalsHeld()
{
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : StagedFileSignals)
        sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &m_previous);
}

StagedFileSignalsHeld::~StagedFileSignalsHeld()
{
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

int ListStagedFile(const char* path, dev_t device, ino_t inode)
{
    const std::size_t length = std::strlen(path);
    if (length >= PATH_MAX)
        return -1;
    for (int index = 0; index < static_cast<int>(std::size(g_stagedSlots)); ++index) {
        StagedSlot& slot = g_stagedSlots[index];
        int expected = SlotFree;
        if (!slot.state.compare_exchange_strong(expected, SlotFilling, std::memory_order_acquire))
            continue;
        std::memcpy(slot.path, path, length + 1);
        slot.device = device;
        slot.inode = inode;
        slot.state.store(SlotListed, std::memory_order_release);
        return index;
    }
    return -1;
}

void UnlistStagedFile(int slot)
{
    if (slot >= 0)
        g_stagedSlots[slot].state.store(SlotFree, std::memory_order_release);
}
