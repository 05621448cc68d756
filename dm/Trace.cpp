#include "dm/Trace.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <utility>

#include "core/CXmlArchive.h"
#include "core/LogMessage.h"
#include "core/ThreadCrashGuard.h"
#include "dm/Compressors.h"
#include "dm/PosixThread.h"
#include "dm/Signal.h"
#include "dm/SignalStoreValues.h"
#include "dm/Source.h"
#include "dm/TraceValues.h"
#include "dm/XmlBlock.h"

namespace DM {

namespace {

constexpr const char* TraceElement = "Trace";
constexpr const char* SourceElement = "SourceConfigBlockId";
constexpr int BelowNormalPriority = 2;

} // namespace

Trace::Trace()
    : MetaDataContainer(this)
    , sources(SourceSlotCount)
{
    blockManager.SetCompressor(CompressorId::TimeZlib, &GetZlibTimeCompression());
    blockManager.SetCompressor(CompressorId::TimeSnappy, &GetSnappyTimeCompression());
}

Trace::~Trace()
{
    // A destructor has no one to answer.
    (void)Close();
}

ResultCode Trace::Open(const std::filesystem::path& path, bool create, bool readOnly)
{
    ScopedLock lock(traceLock);
    // A writable open marks the file as not closed. A file whose records do
    // not load must stay as it is until the user has it repaired (into a
    // copy), so its records are read before the file is opened for writing.
    const bool checkFirst = !create && !readOnly;
    ResultCode code = blockManager.Open(path, create, readOnly || checkFirst);
    if (code != Result::Success)
        return code;
    openedDamaged = false;
    mergeSourceHint = 0;
    recordsChanged = false;
    blockManager.LiftBlockHold();
    code = create ? Save() : LoadTraceRecord();
    if (code == Result::Success && checkFirst)
        code = blockManager.Reopen(false);
    if (code != Result::Success) {
        openedDamaged = code == Result::Corrupt;
        // The open's own code is the one to answer.
        (void)CloseLocked();
        return code;
    }
    stopRequested = false;
    maintenanceThread = PosixThread::Create(&Trace::MaintenanceThread, this, BelowNormalPriority);
    if (!maintenanceThread) {
        openedDamaged = false;
        (void)CloseLocked();
        return Result::ThreadNotStarted;
    }
    return Result::Success;
}

ResultCode Trace::LoadTraceRecord()
{
    traceBlockId = TraceRecordBlockId;
    std::string text;
    if (ReadXmlBlockText(blockManager, traceBlockId, text) != Result::Success)
        return Result::Corrupt;
    CXmlArchive doc = CXmlArchive::FromText(text.c_str(), false);
    if (!doc.FindElement(TraceElement, false, false))
        return Result::Corrupt;
    CXmlArchive record = doc.GetElementArchive(false);
    ReadMetaDataIds(record);
    for (bool found = record.FindElement(SourceElement, false, false); found;
         found = record.FindElement(SourceElement, true, false)) {
        uint32_t index = 0;
        int64_t blockId = 0;
        if (!record.HasContent() || !record.GetAttributeUInt32("index", index, false))
            return Result::Corrupt;
        // A link id keeps 8 bits of source slot; a higher index is damage,
        // refused before it could size the slot vector.
        if (index >= SourceSlotLimit)
            return Result::Corrupt;
        if (index >= sources.size())
            sources.resize(index + 1);
        if (sources[index] || !record.GetInt64(blockId) || blockId <= 0 || blockId > UINT32_MAX)
            return Result::Corrupt;
        // Each source has a record of its own: one named twice stands where
        // damage overwrote another source's entry, which would go missing.
        if (std::any_of(sources.begin(), sources.end(),
                        [&](const auto& loaded) { return loaded && loaded->GetBlockId() == blockId; }))
            return Result::Corrupt;
        sources[index] = Source::Load(static_cast<uint32_t>(blockId), this, static_cast<int32_t>(index));
        if (!sources[index])
            return Result::Corrupt;
    }
    return Result::Success;
}

ResultCode Trace::Close()
{
    // The maintenance thread takes the trace lock in every cycle; joining it
    // while this thread still held the lock would never end.
    if (traceLock.IsOwnedByCurrentThread())
        return Result::WrongState;
    ScopedLock lock(traceLock);
    return CloseLocked();
}

ResultCode Trace::CloseLocked()
{
    if (!blockManager.IsOpen())
        return Result::WrongState;
    if (maintenanceThread) {
        {
            std::lock_guard<std::mutex> wake(stopMutex);
            stopRequested = true;
        }
        stopSignal.notify_all();
        traceLock.Unlock();
        maintenanceThread->Join();
        traceLock.Lock();
        maintenanceThread.reset();
    }
    const ResultCode result = blockManager.IsReadOnly() || openedDamaged ? Result::Success : Save();
    // Deleting a signal releases its pinned blocks, so the store can write them.
    for (auto& source : sources)
        source.reset();
    sources.clear();
    sources.resize(SourceSlotCount);
    // Damage found in the file's blocks is repaired at the next open: the
    // file keeps the "not closed" mark of its writer. A store that only
    // failed to write puts the file back as it was when it was opened, and
    // a failed open wrote nothing (it read the file read-only).
    TraceStatus status;
    blockManager.GetStatus(status);
    const bool leaveForRepair = status.damaged && !status.readOnly && !openedDamaged;
    const ResultCode closed = leaveForRepair
                                  ? blockManager.CloseForRepair()
                                  : blockManager.Close(status.errorState != Result::Success && !openedDamaged);
    traceBlockId = 0;
    metaDataBlocks.clear();
    if (leaveForRepair)
        return closed;
    return result != Result::Success ? result : closed;
}

ResultCode Trace::Save()
{
    ScopedLock lock(traceLock);
    if (!blockManager.IsOpen() || blockManager.IsReadOnly())
        return Result::WrongState;
    // Changes from now on come after this save.
    recordsChanged = false;
    CXmlArchive ar(true);
    ar.BeginElement(TraceElement, true);
    WriteMetaDataIds(ar);
    ResultCode sourceCode = Result::Success;
    for (size_t i = 0; i < sources.size(); ++i) {
        if (!sources[i])
            continue;
        ar.BeginElement(SourceElement, true);
        ar.AddAttributeInt64("index", static_cast<int64_t>(i));
        const ResultCode code = sources[i]->Save();
        if (sourceCode == Result::Success)
            sourceCode = code;
        ar.AddTextInt64(sources[i]->GetBlockId(), false);
        ar.EndElement(false);
    }
    ar.EndElement(true);
    const ResultCode blockCode = DM::WriteXmlBlock(blockManager, traceBlockId, ar);
    // The records name every source and signal; they are saved before any
    // other block in the saving order, so the held blocks may follow.
    blockManager.LiftBlockHold();
    return sourceCode != Result::Success ? sourceCode : blockCode;
}

ResultCode Trace::Reopen(bool readOnly)
{
    ScopedLock lock(traceLock);
    if (readOnly && blockManager.IsOpen() && !blockManager.IsReadOnly()) {
        // The last writer leaves: its records and the blocks its appenders
        // still pin go into the file before it is marked closed.
        UnpinAllSignals();
        const ResultCode saved = Save();
        if (saved != Result::Success)
            return saved;
    }
    return blockManager.Reopen(readOnly);
}

bool Trace::IsReadOnly()
{
    ScopedLock lock(traceLock);
    return blockManager.IsReadOnly();
}

ResultCode Trace::AddSource(Source*& out, const std::wstring& name, const std::wstring& typeName, int32_t typeIndex)
{
    ScopedLock lock(traceLock);
    if (out != nullptr || !blockManager.IsOpen() || blockManager.IsReadOnly())
        return Result::WrongState;
    for (size_t i = 0; i < sources.size(); ++i) {
        if (sources[i])
            continue;
        sources[i] = std::make_unique<Source>(name, typeName, typeIndex, this, static_cast<int32_t>(i));
        out = sources[i].get();
        NoteRecordsChanged();
        return Result::Success;
    }
    return Result::NoFreeSlot;
}

Source* Trace::GetSource(uint32_t slot)
{
    ScopedLock lock(traceLock);
    if (!blockManager.IsOpen() || slot >= sources.size())
        return nullptr;
    return sources[slot].get();
}

uint32_t Trace::GetSourceSlotCount()
{
    ScopedLock lock(traceLock);
    return static_cast<uint32_t>(sources.size());
}

Signal* Trace::FindSignalByLinkId(const LinkId& id)
{
    ScopedLock lock(traceLock);
    if (!blockManager.IsOpen() || id.sourceSlot >= sources.size() || !sources[id.sourceSlot])
        return nullptr;
    Signal* signal = sources[id.sourceSlot]->GetSignal(id.signalSlot);
    return signal != nullptr && signal->GetIndexBlockId() == id.indexBlockId ? signal : nullptr;
}

void Trace::SetMemoryLimit(uint64_t bytes)
{
    blockManager.SetMemoryLimit(bytes);
}

void Trace::GetStatus(TraceStatus& status)
{
    blockManager.GetStatus(status);
}

void Trace::IgnoreStoredError()
{
    blockManager.IgnoreStoredError();
}

ResultCode Trace::DisposeDeletedSignal(int32_t& pending)
{
    pending = 0;
    return Result::Success;
}

ResultCode Trace::ReadXmlBlock(uint32_t id, std::string& text)
{
    return ReadXmlBlockText(blockManager, id, text);
}

ResultCode Trace::WriteXmlBlock(uint32_t& id, const CXmlArchive& writer)
{
    return DM::WriteXmlBlock(blockManager, id, writer);
}

uint32_t Trace::GetTraceBlockId()
{
    ScopedLock lock(traceLock);
    return traceBlockId;
}

void Trace::UnpinAllSignals()
{
    for (const auto& source : sources) {
        if (!source)
            continue;
        const uint32_t count = source->GetSignalSlotCount();
        for (uint32_t s = 0; s < count; ++s)
            if (Signal* signal = source->GetSignal(s))
                signal->UnpinBlocks();
    }
}

void Trace::PinPass()
{
    ScopedLock lock(traceLock);
    std::vector<Signal*> busy;
    for (const auto& source : sources) {
        if (!source)
            continue;
        const uint32_t count = source->GetSignalSlotCount();
        for (uint32_t s = 0; s < count; ++s) {
            Signal* signal = source->GetSignal(s);
            if (signal == nullptr)
                continue;
            signal->CountNewSamples();
            if (signal->GetKeepPinned() && signal->GetNewSamples() == 0)
                signal->UnpinIdle();
            else
                busy.push_back(signal);
        }
    }
    std::stable_sort(busy.begin(), busy.end(),
                     [](const Signal* a, const Signal* b) { return a->GetNewSamples() < b->GetNewSamples(); });
    for (size_t i = 0; i < busy.size(); ++i)
        busy[i]->SetKeepPinned(i < PinnedSignalLimit);
}

void Trace::MergeTimeBlocks()
{
    // The budget is wall time, as the C library's clock() measures it where
    // the format comes from; here clock() would count processor time.
    const auto start = std::chrono::steady_clock::now();
    const auto budget = std::chrono::milliseconds(TimeMergeBudget);
    while (std::chrono::steady_clock::now() - start < budget && !stopRequested) {
        ScopedLock lock(traceLock);
        const auto n = static_cast<int32_t>(sources.size());
        Source* chosen = nullptr;
        for (int32_t i = 0; i < n && chosen == nullptr; ++i) {
            const int32_t slot = ((mergeSourceHint % n) + i) % n;
            if (sources[slot]) {
                chosen = sources[slot].get();
                mergeSourceHint = slot + 1;
            }
        }
        if (chosen == nullptr)
            return;
        chosen->TimeMergeStep();
    }
}

void Trace::NoteRecordsChanged()
{
    if (recordsChanged.exchange(true))
        return;
    // Blocks made from now on may belong to what the stored records do not
    // name yet: they wait for the next save of the records.
    blockManager.HoldBlocksAbove(blockManager.GetHighestId());
    // Taking the mutex orders the flag before the thread's next look at it,
    // so the wake-up cannot fall between its test and its wait.
    { std::lock_guard<std::mutex> wake(stopMutex); }
    stopSignal.notify_all();
}

bool Trace::SaveChangedRecords()
{
    ScopedLock lock(traceLock);
    if (!recordsChanged)
        return false;
    if (blockManager.IsReadOnly()) {
        // Nothing can be stored; a writer that comes later saves at close.
        recordsChanged = false;
        blockManager.LiftBlockHold();
        return false;
    }
    // A failure is kept in the block manager's error state, which the
    // document reports.
    (void)Save();
    return true;
}

void Trace::StoreChangedRecords()
{
    // XML blocks come first in saving order, so the records reach the file
    // before any samples saved with them.
    if (SaveChangedRecords())
        (void)blockManager.SaveUnlockedModifiedBlocks(true);
}

void Trace::MaintenanceCycle()
{
    bool readOnly;
    {
        ScopedLock lock(traceLock);
        readOnly = blockManager.IsReadOnly();
    }
    // A failed save or eviction is kept in the block manager's error state,
    // which the document reports; the next cycle tries again.
    if (!readOnly) {
        MergeTimeBlocks();
        (void)SaveChangedRecords();
        (void)blockManager.SaveUnlockedModifiedBlocks(true);
    }
    const double target = static_cast<double>(blockManager.GetMemoryLimit()) * UnlockedMemoryFactor;
    (void)blockManager.ManageUnlockedMemory(static_cast<uint64_t>(target));
    PinPass();
}

bool Trace::WaitForNextCycle(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> wait(stopMutex);
    stopSignal.wait_until(wait, deadline, [this] { return stopRequested.load() || recordsChanged.load(); });
    return !stopRequested && recordsChanged;
}

std::uint32_t Trace::MaintenanceThread(void* parameter)
{
    PrepareThreadForCrashReport("Trace maintenance");
    auto* trace = static_cast<Trace*>(parameter);
    bool failureLogged = false;
    // Nothing may leave the thread: a failed step is logged once and the
    // next one tries again.
    const auto guarded = [&failureLogged](auto&& step) {
        try {
            step();
        } catch (const std::exception& e) {
            if (!std::exchange(failureLogged, true))
                LogMessage(0, L"Trace maintenance - cycle failed: %hs", e.what());
        } catch (...) {
            if (!std::exchange(failureLogged, true))
                LogMessage(0, L"Trace maintenance - cycle failed: unknown exception");
        }
    };
    while (!trace->stopRequested) {
        guarded([trace] { trace->MaintenanceCycle(); });
        // Records changed meanwhile are stored at once: a new source or
        // signal must be in the file before its samples can be.
        const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(MaintenancePeriod);
        while (trace->WaitForNextCycle(next))
            guarded([trace] { trace->StoreChangedRecords(); });
    }
    return 0;
}

} // namespace DM
