// Cache layer of the block manager: users, eviction, saving and the stored
// error state.

#include "dm/BlockManager.h"

#include "dm/StorageSettings.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <set>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace DM {

namespace {

std::int64_t Now()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

std::wstring FailedText(const char* operation)
{
    std::wstring text(operation, operation + std::strlen(operation));
    return text + L" failed.";
}

} // namespace

BlockManager::~BlockManager()
{
    // A destructor has no one to answer; a failed close is in the error state.
    if (m_file.IsOpen() || !m_cache.empty())
        (void)Close(false);
    // Blocks still held at destruction die with their manager.
    for (Block* block : m_detached)
        delete block;
}

void BlockManager::ReportError(ResultCode code, const char* operation)
{
    if (code == Result::Success || m_errorState != Result::Success)
        return;
    m_errorState = code;
    m_errorText = FailedText(operation);
}

void BlockManager::ReportResult(ResultCode code, const char* operation)
{
    m_errorState = code;
    if (code != Result::Success)
        m_errorText = FailedText(operation);
}

ResultCode BlockManager::Open(const std::filesystem::path& path, bool create, bool readOnly)
{
    ScopedLock l1(m_l1), l2(m_l2), l3(m_l3), l4(m_l4);
    const ResultCode code = OpenFile(path, create, readOnly);
    if (code == Result::Success) {
        m_unlockedBytes = 0;
        m_unlockedModifiedBytes = 0;
        m_blockCount = static_cast<std::uint32_t>(m_directory.size());
    }
    m_damageFound = false;
    ReportResult(code, "DM::BlockManager::Open");
    return code;
}

void BlockManager::Unlink(Block* block)
{
    if (!block->m_unlocked)
        return;
    m_unlocked.erase(block->m_unlockedPos);
    block->m_unlocked = false;
    m_unlockedBytes -= block->m_capacity;
    if (block->IsModified())
        m_unlockedModifiedBytes -= block->GetLength();
}

ResultCode BlockManager::WriteCachedModifiedBlocks(bool& unwritten)
{
    ResultCode answer = Result::Success;
    std::vector<Block*> pending;
    for (const auto& [id, block] : m_cache) {
        if (block->m_users.load() > 0) {
            if (answer == Result::Success)
                answer = Result::BlockBusy;
            unwritten = true;
            continue;
        }
        if (block->IsModified())
            pending.push_back(block);
    }
    // Records first, as in every save: a file cut short then still names
    // the signals whose samples it holds.
    std::stable_partition(pending.begin(), pending.end(),
                          [](const Block* block) { return block->GetKind() == BlockKind::Xml; });
    std::vector<EncodedBlock> encoded;
    for (std::size_t first = 0, count = 0; first < pending.size(); first += count) {
        std::uint64_t bytes = 0;
        for (count = 0; first + count < pending.size() && bytes < WriteBatchBytes; ++count)
            bytes += pending[first + count]->GetLength();
        const std::span<Block* const> blocks(pending.data() + first, count);
        EncodeBlocks(blocks, encoded);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            Block* block = blocks[i];
            const ResultCode code = WriteBlock(*block, &encoded[i]);
            if (code != Result::Success) {
                if (answer == Result::Success)
                    answer = code;
                unwritten = true;
                continue;
            }
            block->m_modified = false;
            m_unlockedModifiedBytes -= block->GetLength();
        }
    }
    return answer;
}

void BlockManager::DropCache()
{
    for (const auto& [id, block] : m_cache) {
        if (block->m_users.load() > 0) {
            // Its holder still reads it: it is freed at its last release.
            block->m_detached = true;
            m_detached.push_back(block);
            continue;
        }
        Unlink(block);
        delete block;
    }
    m_cache.clear();
    m_unlocked.clear();
    m_unlockedBytes = 0;
    m_unlockedModifiedBytes = 0;
}

ResultCode BlockManager::Close(bool skipWrite)
{
    ScopedLock l1(m_l1), l2(m_l2), l3(m_l3), l4(m_l4);
    bool unwritten = false;
    ResultCode answer = Result::Success;
    // Changes that are dropped anyway, as the closed state comes back, are
    // not written first.
    const bool dropped = skipWrite && m_closedState && !m_readOnly;
    if (dropped) {
        const bool pending = std::any_of(m_cache.begin(), m_cache.end(),
                                         [](const auto& entry) { return entry.second->IsModified(); });
        if (pending || m_changedSinceOpen)
            answer = Result::EarlierError;
    } else {
        answer = WriteCachedModifiedBlocks(unwritten);
    }
    DropCache();
    // A directory naming blocks that never reached the file would let the
    // file pass as cleanly closed: the file goes back to its closed state,
    // or, made here, stays marked as not closed.
    const ResultCode fileCode = CloseFile(skipWrite || unwritten);
    if (answer == Result::Success)
        answer = fileCode;
    ReportResult(answer, "DM::BlockManager::Close");
    return answer;
}

ResultCode BlockManager::CloseForRepair()
{
    ScopedLock l1(m_l1), l2(m_l2), l3(m_l3), l4(m_l4);
    if (m_readOnly) {
        DropCache();
        return CloseFile(false);
    }
    // What reaches the file the repair takes; what does not is lost as in
    // a crash, so a failed write changes nothing here.
    bool unwritten = false;
    (void)WriteCachedModifiedBlocks(unwritten);
    DropCache();
    return CloseFileForRepair();
}

ResultCode BlockManager::Reopen(bool readOnly)
{
    {
        ScopedLock l3(m_l3);
        if (!m_file.IsOpen())
            return Result::WrongState;
        if (m_readOnly == readOnly)
            return Result::Success;
    }
    ScopedLock l1(m_l1), l2(m_l2), l3(m_l3), l4(m_l4);
    if (!m_file.IsOpen() || m_reopenPath.empty())
        return Result::WrongState;
    if (m_readOnly == readOnly)
        return Result::Success;
    const bool wasReadOnly = m_readOnly;
    if (!wasReadOnly) {
        bool unwritten = false;
        const ResultCode code = WriteCachedModifiedBlocks(unwritten);
        if (code == Result::BlockBusy) {
            // A held block may still be changed; refuse to lose that change.
            const bool heldModified = std::any_of(m_cache.begin(), m_cache.end(), [](const auto& entry) {
                return entry.second->m_users.load() > 0 && entry.second->IsModified();
            });
            if (heldModified)
                return Result::BlockBusy;
        } else if (code != Result::Success) {
            ReportResult(code, "DM::BlockManager::Open");
            return code;
        }
    }
    ResultCode code = CloseFile(false);
    const bool closed = code == Result::Success;
    if (closed)
        code = OpenFile(m_reopenPath, false, readOnly);
    // A close that failed put the file back as it was when it was opened
    // for writing: the cache holds what the file no longer does.
    if (code != Result::Success && (OpenFile(m_reopenPath, false, wasReadOnly) != Result::Success || !closed))
        DropCache();
    ReportResult(code, "DM::BlockManager::Open");
    return code;
}

void BlockManager::HoldBlocksAbove(std::uint32_t id)
{
    m_writableIdLimit = id;
}

void BlockManager::LiftBlockHold()
{
    m_writableIdLimit = NoHold;
}

bool BlockManager::IsHeld(const Block& block) const
{
    return block.m_id > m_writableIdLimit.load();
}

ResultCode BlockManager::ManageUnlockedMemory(std::uint64_t target)
{
    ScopedLock l3(m_l3);
    return ManageUnlockedMemoryLocked(target);
}

ResultCode BlockManager::ManageUnlockedMemoryLocked(std::uint64_t target)
{
    // After an error nothing more is written, but blocks that need no write
    // still leave the cache, so that reads that go on stay within the limit.
    const bool errorStored = m_errorState != Result::Success && m_errorState != Result::LimitReached;
    if (m_unlockedBytes <= target)
        return errorStored ? Result::EarlierError : m_errorState;

    ResultCode failure = Result::Success;
    // Blocks whose write failed stay cached, and are passed over.
    std::set<const Block*> kept;
    std::vector<Block*> chosen, modified;
    std::vector<EncodedBlock> encoded;
    while (m_unlockedBytes > target) {
        // The next blocks in eviction order, as many as it takes, a batch
        // of writes at most.
        chosen.clear();
        modified.clear();
        std::uint64_t freed = 0, toWrite = 0;
        for (auto it = m_unlocked.begin();
             it != m_unlocked.end() && toWrite < WriteBatchBytes && m_unlockedBytes - freed > target; ++it) {
            Block* block = *it;
            if (block->m_saveCopy || kept.count(block) != 0 ||
                (block->IsModified() && (errorStored || IsHeld(*block))))
                continue;
            chosen.push_back(block);
            freed += block->m_capacity;
            if (block->IsModified()) {
                modified.push_back(block);
                toWrite += block->GetLength();
            }
        }
        if (chosen.empty())
            break;
        EncodeBlocks(modified, encoded);
        for (std::size_t i = 0; i < modified.size(); ++i) {
            Block* block = modified[i];
            ResultCode code;
            {
                ScopedLock l4(m_l4);
                code = WriteBlock(*block, &encoded[i]);
            }
            if (code != Result::Success) {
                if (failure == Result::Success)
                    failure = code;
                kept.insert(block);
                continue;
            }
            block->m_modified = false;
            m_unlockedModifiedBytes -= block->GetLength();
        }
        for (Block* block : chosen) {
            if (kept.count(block) != 0)
                continue;
            m_unlockedBytes -= block->m_capacity;
            block->m_unlocked = false;
            m_unlocked.erase(block->m_unlockedPos);
            m_cache.erase(block->m_id);
            delete block;
        }
        m_evictedSinceTrim += freed;
    }
    // Block buffers of a megabyte freed between live allocations stay
    // resident as holes in the heap; scrolling through a trace larger than
    // the cache would pile them up beyond the cache budget.
    if (m_evictedSinceTrim >= TrimAfterEvictedBytes) {
        m_evictedSinceTrim = 0;
        ReturnFreedMemory();
    }
    if (errorStored)
        return Result::EarlierError;
    if (failure != Result::Success) {
        ReportError(failure, "DM::BlockManager::ManageUnlockedMemory_cs1");
        return failure;
    }
    return m_errorState == Result::LimitReached ? Result::LimitReached : Result::Success;
}

void BlockManager::ReturnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

ResultCode BlockManager::HoldCached(std::uint32_t id, Block*& block, int mode, bool& found)
{
    const auto entry = m_cache.find(id);
    found = entry != m_cache.end();
    if (!found)
        return Result::Success;
    Block* cached = entry->second;
    if (mode == AccessMode::Exclusive) {
        if (cached->m_exclusive)
            return Result::BlockBusy;
        cached->m_exclusive = true;
    }
    if (cached->AddUser() == 0)
        Unlink(cached);
    block = cached;
    return Result::Success;
}

ResultCode BlockManager::CreateBlock(Block*& block, int mode, std::uint8_t kind, std::uint8_t compressorId)
{
    if (block)
        return Result::WrongState;
    ScopedLock l3(m_l3);
    if (const ResultCode code = ManageUnlockedMemoryLocked(m_memoryLimit))
        return code;
    if (m_blockCount >= MaxBlockCount) {
        ReportError(Result::LimitReached, "DM::BlockManager::CreateBlock");
        return Result::LimitReached;
    }
    if (m_readOnly)
        return Result::WrongState;  // it could never be written
    auto created = std::make_unique<Block>(0, kind, compressorId);
    created->m_users = 1;
    created->m_exclusive = mode == AccessMode::Exclusive;
    if (const ResultCode code = AssignNewId(*created)) {
        ReportError(code, "DM::BlockManager::CreateBlock");
        return code;
    }
    created->MarkModified();
    block = created.release();
    m_cache[block->m_id] = block;
    ++m_blockCount;
    return Result::Success;
}

ResultCode BlockManager::AccessBlock(std::uint32_t id, Block*& block, int mode)
{
    if (block)
        return Result::WrongState;
    bool found = false;
    {
        ScopedLock l3(m_l3);
        // A file open for reading only can come to no harm from reads that
        // go on after a failure: one damaged block spoils no other.
        const ResultCode code = ManageUnlockedMemoryLocked(m_memoryLimit);
        if (code != Result::Success && !(code == Result::EarlierError && (m_ignoreError || m_readOnly)))
            return code;
        const ResultCode held = HoldCached(id, block, mode, found);
        if (found)
            return held;
    }

    // One loader at a time, so that a block is read only once; the others
    // keep using the cache meanwhile.
    ScopedLock l2(m_l2);
    {
        ScopedLock l3(m_l3);
        const ResultCode held = HoldCached(id, block, mode, found);
        if (found)
            return held;
    }
    auto loaded = std::make_unique<Block>(id, 0, 0);
    loaded->m_users = 1;
    loaded->m_exclusive = mode == AccessMode::Exclusive;
    ResultCode code;
    {
        ScopedLock l4(m_l4);
        code = ReadBlock(id, *loaded);
    }
    ScopedLock l3(m_l3);
    if (code != Result::Success) {
        ReportError(code, "DM::BlockManager::AccessBlock");
        m_damageFound = true;
        return code;
    }
    block = loaded.release();
    m_cache[id] = block;
    ++m_blocksLoaded;
    return Result::Success;
}

void BlockManager::ReleaseBlock(Block*& block, int mode, bool modified)
{
    if (!block)
        return;
    Block* released = block;
    block = nullptr;
    if (modified)
        released->MarkModified();
    bool deleteNow = false;
    const std::uint32_t id = released->m_id;
    {
        ScopedLock l3(m_l3);
        if (mode == AccessMode::Exclusive)
            released->m_exclusive = false;
        const std::int32_t remaining = released->m_users.fetch_sub(1) - 1;
        if (remaining == (released->m_exclusive ? 1 : 0))
            released->FreeRetiredBuffers();
        if (remaining > 0)
            return;
        if (released->m_detached) {
            m_detached.erase(std::find(m_detached.begin(), m_detached.end(), released));
            delete released;
            return;
        }
        released->m_lastAccess = Now();
        released->m_orderPriority = released->m_priority;
        released->m_unlockedPos = m_unlocked.insert(released);
        released->m_unlocked = true;
        m_unlockedBytes += released->m_capacity;
        if (released->IsModified())
            m_unlockedModifiedBytes += released->GetLength();
        deleteNow = released->m_deletePending;
    }
    // A block that cannot be freed stays allocated in the file: space, not data, is lost.
    if (deleteNow)
        (void)DeleteBlock(id);
}

ResultCode BlockManager::DeleteBlock(std::uint32_t id)
{
    ScopedLock l1(m_l1), l2(m_l2), l3(m_l3);
    if (m_errorState != Result::Success)
        return Result::EarlierError;
    bool cached = false;
    const auto entry = m_cache.find(id);
    if (entry != m_cache.end()) {
        Block* block = entry->second;
        if (block->m_users.load() > 0) {
            block->m_deletePending = true;
            return Result::BlockBusy;
        }
        cached = true;
        Unlink(block);
        m_cache.erase(entry);
        delete block;
    }
    ResultCode code;
    {
        ScopedLock l4(m_l4);
        code = FreeBlockInFile(id);
    }
    if (code == Result::NoSuchBlock && cached)
        code = Result::Success;  // it never reached the file
    ReportError(code, "DM::BlockManager::DeleteBlock");
    return code;
}

ResultCode BlockManager::SaveUnlockedModifiedBlocks(bool stopAtPriority2)
{
    ScopedLock l1(m_l1);
    // A batch at a time: the copies cost memory beside the cache.
    std::vector<Block*> blocks, copies;
    std::vector<EncodedBlock> encoded;
    ResultCode failure = Result::Success;
    for (std::uint32_t saved = 0; saved < SaveBatchSize && failure == Result::Success;) {
        blocks.clear();
        copies.clear();
        std::uint64_t bytes = 0;
        {
            ScopedLock l3(m_l3);
            if (m_errorState != Result::Success && !m_ignoreError)
                return Result::EarlierError;
            for (Block* block : m_unlocked) {
                if (stopAtPriority2 && block->m_orderPriority == 2)
                    break;
                if (!block->IsModified() || block->m_saveCopy || IsHeld(*block))
                    continue;
                auto copy = std::make_unique<Block>(block->m_id, block->m_kind, block->m_compressorId);
                if (block->GetLength())
                    std::memcpy(copy->Load(block->GetLength()), block->GetData(), block->GetLength());
                block->m_saveCopy = std::move(copy);
                block->m_modified = false;
                blocks.push_back(block);
                copies.push_back(block->m_saveCopy.get());
                bytes += block->GetLength();
                if (bytes >= WriteBatchBytes || saved + blocks.size() >= SaveBatchSize)
                    break;
            }
        }
        if (blocks.empty())
            break;
        saved += static_cast<std::uint32_t>(blocks.size());
        // The copies are nobody else's: they are encoded without a lock.
        EncodeBlocks(copies, encoded);
        failure = WriteSaveCopies(blocks, encoded);
        // Held blocks wait for their owner's records: the pass makes way
        // for the owner to store them.
        if (m_writableIdLimit.load() != NoHold)
            break;
    }
    if (failure != Result::Success) {
        ScopedLock l3(m_l3);
        ReportError(failure, "DM::BlockManager::SaveUnlockedModifiedBlocks");
    }
    return failure;
}

ResultCode BlockManager::WriteSaveCopies(const std::vector<Block*>& batch, const std::vector<EncodedBlock>& encoded)
{
    // The blocks stay available while their copies are written; a block
    // changed meanwhile is simply modified again.
    ResultCode failure = Result::Success;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        Block* block = batch[i];
        ResultCode code = Result::Success;
        if (failure == Result::Success) {
            ScopedLock l4(m_l4);
            code = WriteBlock(*block->m_saveCopy, &encoded[i]);
            failure = code;
        }
        ScopedLock l3(m_l3);
        // The copy's length was still counted as modified; a block changed
        // and released meanwhile has counted its new length itself.
        m_unlockedModifiedBytes -= block->m_saveCopy->GetLength();
        if (failure != Result::Success && !block->IsModified()) {
            block->m_modified = true;
            if (block->m_users.load() == 0)
                m_unlockedModifiedBytes += block->GetLength();
        }
        block->m_saveCopy.reset();
    }
    return failure;
}

std::uint64_t BlockManager::GetMemoryLimit()
{
    ScopedLock l3(m_l3);
    return m_memoryLimit;
}

void BlockManager::SetMemoryLimit(std::uint64_t bytes)
{
    ScopedLock l3(m_l3);
    m_memoryLimit = bytes;
}

bool BlockManager::IsOpen()
{
    ScopedLock l3(m_l3);
    return m_file.IsOpen();
}

bool BlockManager::IsReadOnly()
{
    ScopedLock l3(m_l3);
    return m_readOnly;
}

void BlockManager::IgnoreStoredError()
{
    ScopedLock l3(m_l3);
    m_ignoreError = true;
}

void BlockManager::ReportDamagedData(const char* operation)
{
    ScopedLock l3(m_l3);
    ReportError(Result::Corrupt, operation);
    m_damageFound = true;
}

bool BlockManager::IsDamageFound()
{
    ScopedLock l3(m_l3);
    return m_damageFound;
}

ResultCode BlockManager::GetErrorState()
{
    ScopedLock l3(m_l3);
    return m_errorState;
}

std::wstring BlockManager::GetErrorText()
{
    ScopedLock l3(m_l3);
    return m_errorText;
}

void BlockManager::GetStatus(TraceStatus& status)
{
    ScopedLock l3(m_l3);
    {
        ScopedLock l4(m_l4);
        status.fileOpen = m_file.IsOpen();
        status.freeBytes = GetFreeBytes();
        status.untrackedBytes = GetUntrackedBytes();
        status.fileLength = static_cast<std::int64_t>(GetFileLength());
        status.message = m_fileErrorText.empty() ? m_errorText : m_fileErrorText;
    }
    status.readOnly = m_readOnly;
    status.errorState = static_cast<std::int32_t>(m_errorState);
    status.damaged = m_damageFound;
    status.memoryLimit = m_memoryLimit;
    status.unlockedBytes = m_unlockedBytes;
    status.unlockedModifiedBytes = m_unlockedModifiedBytes;
    status.blocksLoaded = m_blocksLoaded;
    status.stampsChecked = m_stampsChecked.load(std::memory_order_relaxed);
}

} // namespace DM
