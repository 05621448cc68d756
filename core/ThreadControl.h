#pragma once
// Thread ids, priorities and names in the platform's shape, over Linux threads.
// Priorities map to per-thread nice values; raising a priority above normal
// needs rights a normal user lacks, and then the call answers false.

#include "core/WinTypes.h"

#include <sched.h>

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// The kernel's id of the calling thread.
DWORD GetCurrentThreadId();

bool SetThreadPriority(DWORD threadId, int priority);
int GetThreadPriority(DWORD threadId);

// Names the thread for debuggers and tools (ps, top, gdb). Linux keeps 15
// bytes of a name, so longer names are cut there.
void SetThreadName(DWORD threadId, const char* name);

// The CPUs for a thread that should stay off CPU 0: the process's set without
// CPU 0, unless CPU 0 is all the process may use. Answers whether it changed.
bool ExcludeFirstCpu(cpu_set_t& cpus);
