#pragma once

#include "dm/CriticalSection.h"
#include "dm/ITraceContext.h"

namespace DM {

// A trace lock over a block store that somebody else owns, for sources and
// signals used without a whole trace (tools, repair, tests). Installs the
// two time coders into the store's compressor table, as a trace does.
class StandaloneTraceContext : public ITraceContext {
public:
    explicit StandaloneTraceContext(BlockManager& blocks);
    virtual ~StandaloneTraceContext() = default;

    void Lock() override { m_lock.Lock(); }
    void Unlock() override { m_lock.Unlock(); }
    BlockManager& GetBlockManager() override { return m_blocks; }

private:
    CriticalSection m_lock;
    BlockManager& m_blocks;
};

} // namespace DM
