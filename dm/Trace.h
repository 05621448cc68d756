#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dm/BlockManager.h"
#include "dm/CriticalSection.h"
#include "dm/IThread.h"
#include "dm/ITraceContext.h"
#include "dm/LinkId.h"
#include "dm/MetaDataContainer.h"
#include "dm/ResultCodes.h"
#include "dm/TraceStatus.h"

class CXmlArchive;

namespace DM {

class CSharedTraceFile;
class Signal;
class Source;

// One open trace file: its block store, its data sources, the "Trace"
// record in block 1 that names the sources' XML blocks, and the maintenance
// thread that saves, trims the cache and decides which appenders may keep
// their blocks pinned. The trace lock guards the whole object model; it is
// recursive, so operations that call each other under it nest freely.
class Trace : public MetaDataContainer, public ITraceContext {
public:
    Trace();
    // Closes an open trace.
    ~Trace() override;
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Answers the block store's code for an unreadable, foreign, newer or
    // not-closed file, 3 for a damaged "Trace" record or source, 10 when the
    // maintenance thread cannot start; every failure leaves the trace closed.
    [[nodiscard]] ResultCode Open(const std::filesystem::path& path, bool create, bool readOnly);
    // Stops the thread, saves a writable trace and closes the file. A
    // writable file in which damage was found is left marked as not closed,
    // to be repaired at its next open, and answers 3; one that could not
    // keep its changes goes back to how it was opened and answers the
    // block store's code. The caller must not hold the trace lock (the thread
    // may be waiting for it): such a call answers 11 and changes nothing.
    [[nodiscard]] ResultCode Close();
    [[nodiscard]] ResultCode Save();
    // Switches the store between read-only and writable; a writable trace
    // saves its records before it becomes read-only.
    [[nodiscard]] ResultCode Reopen(bool readOnly);
    bool IsReadOnly();

    // The source takes the first free slot; its record is written at the next save.
    [[nodiscard]] ResultCode AddSource(Source*& out, const std::wstring& name, const std::wstring& typeName, int32_t typeIndex);
    Source* GetSource(uint32_t slot);
    uint32_t GetSourceSlotCount();
    Signal* FindSignalByLinkId(const LinkId& id);

    void SetMemoryLimit(uint64_t bytes);
    void GetStatus(TraceStatus& status);
    void IgnoreStoredError();
    // Nothing in this system detaches signals, so nothing is ever pending.
    [[nodiscard]] ResultCode DisposeDeletedSignal(int32_t& pending);

    // XML records in blocks: the text of block id, or the writer's text into
    // block id (created when id is 0, which then takes the new id).
    [[nodiscard]] ResultCode ReadXmlBlock(uint32_t id, std::string& text);
    [[nodiscard]] ResultCode WriteXmlBlock(uint32_t& id, const CXmlArchive& writer);

    void Lock() override { traceLock.Lock(); }
    void Unlock() override { traceLock.Unlock(); }
    BlockManager& GetBlockManager() override { return blockManager; }
    // Wakes the maintenance thread, which stores the records at once and
    // then goes on with its period.
    void NoteRecordsChanged() override;

    uint32_t GetTraceBlockId();
    // Counts kept by the open-trace registry.
    int32_t GetUsers() const { return users; }
    int32_t GetReadOnlyUsers() const { return readOnlyUsers; }

    // One pass over all signals: idle ones release their pinned blocks, and
    // of the others the DM::PinnedSignalLimit least busy may keep theirs.
    void PinPass();

private:
    friend class CSharedTraceFile;

    static std::uint32_t MaintenanceThread(void* trace);
    void MaintenanceCycle();
    void MergeTimeBlocks();
    [[nodiscard]] ResultCode LoadTraceRecord();
    // Close with the lock taken once by this thread.
    [[nodiscard]] ResultCode CloseLocked();
    // Waits until the deadline, until Close asks the thread to stop or
    // until a record changes; true for the last.
    bool WaitForNextCycle(std::chrono::steady_clock::time_point deadline);
    // Puts changed records into their blocks; true when it did.
    bool SaveChangedRecords();
    // The same, followed by a save of the modified blocks nobody holds.
    void StoreChangedRecords();
    void UnpinAllSignals();

    CriticalSection traceLock;
    std::unique_ptr<IThread> maintenanceThread;
    std::atomic<bool> stopRequested{false};
    // Set when a record changed after the last save; guarded like
    // stopRequested for the thread's wait.
    std::atomic<bool> recordsChanged{false};
    std::mutex stopMutex;
    std::condition_variable stopSignal;
    int32_t mergeSourceHint = 0;
    BlockManager blockManager;
    std::vector<std::unique_ptr<Source>> sources;
    uint32_t traceBlockId = 0;
    bool openedDamaged = false;
    int32_t readOnlyUsers = 0;
    int32_t users = 0;
};

} // namespace DM
