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
