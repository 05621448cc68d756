#pragma once

namespace DM {

class BlockManager;

// What sources and signals need of the trace that owns them: its lock, which
// guards the whole object model and is recursive, and its block store.
class ITraceContext {
public:
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual BlockManager& GetBlockManager() = 0;
    // A record of the trace changed (a source or signal was added, a text or
    // a settings block id changed); the trace stores its records soon, so
    // that a writer killed later leaves them for the repair. Trace lock held.
    virtual void NoteRecordsChanged() {}

protected:
    ~ITraceContext() = default;
};

// Holds the trace lock for one scope.
class TraceLockGuard {
public:
    explicit TraceLockGuard(ITraceContext& trace) : m_trace(trace) { m_trace.Lock(); }
    ~TraceLockGuard() { m_trace.Unlock(); }
    TraceLockGuard(const TraceLockGuard&) = delete;
    TraceLockGuard& operator=(const TraceLockGuard&) = delete;

private:
    ITraceContext& m_trace;
};

} // namespace DM
