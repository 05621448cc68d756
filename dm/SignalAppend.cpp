/*
 * Appends timestamped samples to a signal's pair of blocks: a data block holding sample bytes
 * after the index block's id, and a time block holding 8-byte stamps after a header, ending in a
 * zero word, with one index entry per pair. AddSample checks order and size and locks the time
 * base of a dependent signal. It then pins the open pair through PinBlocks, or starts one with
 * StartNewBlocks, writes the sample, and lets EndAppend decide whether the pair closes. A signal
 * whose timeBase is itself owns a SharedTime block whose list names every data block using it;
 * dependents write no stamps and add their data blocks to that list. A process-wide counter limits
 * how many signals keep blocks pinned between appends.
 */
#include "dm/Signal.h"

#include <algorithm>
#include <cstring>

#include "dm/BlockManager.h"
#include "dm/ByteOrder.h"
#include "dm/ITraceContext.h"
#include "dm/IndexEntry.h"
#include "dm/Leb128.h"
#include "dm/SignalCompressors.h"
#include "dm/SignalStoreValues.h"
#include "dm/Source.h"
#include "dm/StorageSettings.h"
#include "dm/TimeBlockHeader.h"

namespace DM {

namespace {

// Limits a capacity hint to the largest payload a block may hold; callers compute the hint in 64
// bits, so a large estimate is capped rather than wrapped.
uint32_t CappedCapacity(uint64_t bytes) { return static_cast<uint32_t>(std::min<uint64_t>(bytes, MaxBlockPayload)); }

} // namespace

// Takes the base's lock only for a dependent signal; a signal with no base, or that is its own
// base, needs nothing beyond its own lock, which callers here take first, so the order is
// dependent then base.
Signal::BaseLock::BaseLock(const Signal& s)
    : m_base(s.timeBase != nullptr && s.timeBase != &s ? s.timeBase : nullptr)
{
    if (m_base != nullptr)
        m_base->signalLock.Lock();
}

Signal::BaseLock::~BaseLock()
{
    if (m_base != nullptr)
        m_base->signalLock.Unlock();
}

ResultCode Signal::AddSample(const void* data, uint32_t length, int64_t time)
{
    ScopedLock lock(signalLock);
    if (time < maxTime || time > MaxSampleTime)
        return Result::TimeStampOrder;
    if (sampleSize != 0 && length != sampleSize)
        return Result::WrongSampleSize;
    if (source == nullptr)
        return Result::WrongState;

    const BaseLock baseLock(*this);
    // A dependent writes no stamps of its own; its times are the base's, held in the base's shared
    // time block.
    const bool ownTime = !baseLock.IsDependent();
    // FollowTimeBase(1) demands that the base has already appended this sample, so the base must
    // be written before each of its dependents.
    if (!ownTime && !FollowTimeBase(1))
        return Result::BadLink;

    // Varying-size samples carry a LEB128 length prefix: a 300-byte sample needs 2 prefix bytes,
    // so stored is 302.
    const uint32_t lengthBytes = isVaryingSize ? static_cast<uint32_t>(Leb128Size(length)) : 0;
    const uint64_t stored = uint64_t{lengthBytes} + length;
    // The 4 is the index-block id at the start of every data block, so a sample failing this would
    // not fit even in an empty block.
    if (4 + stored > MaxBlockPayload)
        return Result::LimitReached;

    // Unpinning after the append is the default unless the signal keeps its blocks pinned;
    // PinBlocks may also force it when too many signals are pinned.
    bool unpinAfter = !keepPinned;
    ResultCode code = PinBlocks(ownTime, static_cast<uint32_t>(stored), time, unpinAfter);
    if (code != Result::Success)
        return code;
    // Checked only after pinning, because the current lengths are known only then; on failure the
    // blocks are unpinned so nothing stays held for a sample that was not written.
    if (pinnedDataBlock->GetLength() + stored > MaxBlockPayload ||
        (ownTime && pinnedTimeBlock->GetLength() + uint64_t{8} > MaxBlockPayload)) {
        UnpinBlocksLocked();
        return Result::LimitReached;
    }

    uint8_t* out = pinnedDataBlock->Append(static_cast<uint32_t>(stored));
    if (isVaryingSize)
        out += EncodeLeb128(length, out);
    if (data != nullptr)
        std::memcpy(out, data, length);
    else
        std::memset(out, 0, length);

    if (ownTime) {
        // Append(8) adds a new zero word at the end, and the stamp goes over the old trailing word
        // at word - 8, so the block keeps a zero word last.
        uint8_t* word = pinnedTimeBlock->Append(8);
        StoreLE64(word, 0);
        // A sample with no data is stored as zeros, and its stamp carries NoValueFlag.
        StoreLE64(word - 8, static_cast<uint64_t>(data != nullptr ? time : (time | NoValueFlag)));
    }
    if (data != nullptr)
        lastValueSample = sampleCount;
    EndAppend(ownTime, 1, time, time, unpinAfter);
    return Result::Success;
}

void Signal::EndAppend(bool ownTime, uint32_t count, int64_t firstTime, int64_t lastTime, bool unpinAfter)
{
    // Closing only zeroes the ids; the blocks stay pinned until the forced unpin below, which then
    // records a length of 0 for the closed pair.
    if (pinnedDataBlock->GetLength() >= DataBlockTarget) {
        // A dependent that fills its block closes the base's pair too, so that
        // large samples on a base of small ones cannot grow one block forever.
        if (!ownTime)
            timeBase->CloseBlockPair();
        dataBlockId = 0;
        timeBlockId = 0;
        unpinAfter = true;
    } else if (!ownTime && timeBase->dataBlockId == 0) {
        dataBlockId = 0;
        timeBlockId = 0;
        unpinAfter = true;
    }

    if (sampleCount == 0)
        minTime = firstTime;
    // maxTime is one past the last stamp, so the next stamp must be strictly greater: a last time
    // of 500 gives maxTime 501, and a later stamp of 500 fails with TimeStampOrder.
    maxTime = lastTime + 1;
    sampleCount += count;
    if (unpinAfter)
        UnpinBlocksLocked();
}

bool Signal::FollowTimeBase(uint32_t count)
{
    // The time base must already hold exactly these samples.
    if (timeBase->sampleCount != sampleCount + count)
        return false;
    // The base moved to a new pair because another of its dependents filled
    // its block: follow it so that the index entries stay aligned.
    if (dataBlockId != 0 && timeBase->timeBlockId != 0 && timeBase->timeBlockId != timeBlockId)
        CloseBlockPair();
    return true;
}

// Pins the open pair's data block, and its time block for a signal with its own time, reopening
// them by id after an unpin; a pair that fails CanContinuePair is abandoned and a new one starts
// at this sample.
ResultCode Signal::PinBlocks(bool ownTime, uint32_t stored, int64_t time, bool& unpinAfter)
{
    if (pinnedDataBlock != nullptr)
        return Result::Success;
    BlockManager& blocks = Blocks();
    ResultCode code = Result::Success;
    if (dataBlockId != 0) {
        code = blocks.AccessBlock(dataBlockId, pinnedDataBlock, AccessMode::Exclusive);
        if (code == Result::Success && ownTime)
            code = blocks.AccessBlock(timeBlockId, pinnedTimeBlock, AccessMode::Exclusive);
        if (code == Result::Success && !CanContinuePair(ownTime)) {
            // The abandoned blocks stay named by their index entry; the signal only stops
            // appending to them.
            blocks.ReleaseBlock(pinnedDataBlock, AccessMode::Exclusive, false);
            blocks.ReleaseBlock(pinnedTimeBlock, AccessMode::Exclusive, false);
            dataBlockId = 0;
            timeBlockId = 0;
        }
    }
    if (code == Result::Success && dataBlockId == 0)
        code = StartNewBlocks(stored, time);
    if (pinnedDataBlock != nullptr) {
        // The counter is raised for every pin, before failure is checked, so the UnpinBlocksLocked
        // below balances it; if the earlier count already reached the limit, this signal unpins
        // after its append.
        if (PinnedSignalCount.fetch_add(1) >= PinnedSignalLimit)
            unpinAfter = true;
    }
    if (code != Result::Success)
        UnpinBlocksLocked();
    return code;
}

bool Signal::CanContinuePair(bool ownTime) const
{
    // A data block must at least hold the 4-byte index-block id that starts it.
    if (pinnedDataBlock->GetKind() != BlockKind::SignalData || pinnedDataBlock->GetLength() < 4)
        return false;
    if (!ownTime)
        return true;
    // A time block shared by the merge step must not grow, and the open pair
    // named by a loaded record is only trusted when it has the right shape.
    const uint8_t expected = timeBase == this ? BlockKind::SharedTime : BlockKind::SignalTime;
    TimeBlockHeader header;
    return pinnedTimeBlock->GetKind() == expected &&
           TimeBlockHeader::Parse(pinnedTimeBlock->GetData(), pinnedTimeBlock->GetLength(), header) == Result::Success &&
           pinnedTimeBlock->GetLength() >= header.headerLength + TimeBlockHeader::TrailingWord;
}

// Creates a new pair and appends its index entry. A signal without a base gets a plain SignalTime
// block; a self-based signal gets a SharedTime block and a new list holding its data block id; a
// dependent joins the base's current shared block. On any failure every block created here is
// deleted and the index is left unchanged.
ResultCode Signal::StartNewBlocks(uint32_t stored, int64_t time)
{
    BlockManager& blocks = Blocks();
    Block* indexBlock = nullptr;
    ResultCode code = blocks.AccessBlock(linkId.indexBlockId, indexBlock, AccessMode::Update);
    if (code != Result::Success)
        return code;

    uint32_t listOrDataId = 0;
    uint32_t newTimeId = 0;
    Block* listBlock = nullptr;
    code = blocks.CreateBlock(pinnedDataBlock, AccessMode::Exclusive, BlockKind::SignalData, GeneralCompressor());
    if (code == Result::Success) {
        const uint32_t newDataId = pinnedDataBlock->GetId();
        listOrDataId = newDataId;
        if (timeBase == nullptr) {
            code = blocks.CreateBlock(pinnedTimeBlock, AccessMode::Exclusive, BlockKind::SignalTime, TimeCompressor());
        } else if (timeBase == this) {
            code = blocks.CreateBlock(pinnedTimeBlock, AccessMode::Exclusive, BlockKind::SharedTime, TimeCompressor());
            if (code == Result::Success)
                code = blocks.CreateBlock(listBlock, AccessMode::Update, BlockKind::SharedTimeList, GeneralCompressor());
            if (code == Result::Success) {
                StoreLE32(listBlock->Append(4), newDataId);
                listOrDataId = listBlock->GetId();
                blocks.ReleaseBlock(listBlock, AccessMode::Update, true);
            }
        } else {
            code = StartDependentTimeBlock(indexBlock, newDataId, newTimeId);
        }
        // For a dependent this is the base's time block, pinned by StartDependentTimeBlock only so
        // that its id can be read.
        if (code == Result::Success && pinnedTimeBlock != nullptr)
            newTimeId = pinnedTimeBlock->GetId();
    }

    if (code != Result::Success) {
        // Nothing refers to blocks made for a pair that did not start.
        const uint32_t dataId = pinnedDataBlock ? pinnedDataBlock->GetId() : 0;
        // A dependent's time block belongs to the base, so it is never deleted here.
        const uint32_t timeId = (timeBase == nullptr || timeBase == this) && pinnedTimeBlock ? pinnedTimeBlock->GetId() : 0;
        const uint32_t listId = timeBase == this ? listOrDataId : 0;
        blocks.ReleaseBlock(pinnedDataBlock, AccessMode::Exclusive, false);
        blocks.ReleaseBlock(pinnedTimeBlock, AccessMode::Exclusive, false);
        // The first failure is what the caller hears; a block that cannot be
        // freed here only costs file space.
        for (uint32_t id : {dataId, timeId, listId == dataId ? 0u : listId})
            if (id != 0)
                (void)blocks.DeleteBlock(id);
        blocks.ReleaseBlock(indexBlock, AccessMode::Update, false);
        return code;
    }

    const IndexEntry entry{time, sampleCount, newTimeId, pinnedDataBlock->GetId()};
    entry.Write(indexBlock->Append(IndexEntry::Size));
    dataBlockId = entry.dataBlockId;
    timeBlockId = entry.timeBlockId;
    // The index block keeps priority 2 while the signal appends; DemoteIndexBlock sets it back to
    // 0.
    indexBlock->SetPriority(2);

    // Samples needed to reach the target, rounded up: a target of 1000 with 8-byte samples gives
    // 125, so the data block reserves 4 + 1000 bytes and the time block 20 + 1000.
    const uint64_t perBlock = (uint64_t{DataBlockTarget} + stored - 1) / std::max<uint32_t>(stored, 1);
    StoreLE32(pinnedDataBlock->Append(4, CappedCapacity(4 + perBlock * stored)), linkId.indexBlockId);
    if (timeBase != nullptr && timeBase != this) {
        // The base's time block was needed only for its list id.
        blocks.ReleaseBlock(pinnedTimeBlock, AccessMode::Update, false);
    } else {
        uint8_t* header = pinnedTimeBlock->Append(TimeBlockHeader::Length + TimeBlockHeader::TrailingWord,
                                                  CappedCapacity(20 + 8 * perBlock));
        // The owner word is the list id for a self-based signal and the data block id otherwise;
        // the first sample number follows at 4, and the zero at 12 is the trailing word that the
        // first stamp overwrites.
        StoreLE32(header, listOrDataId);
        StoreLE64(header + 4, static_cast<uint64_t>(sampleCount));
        StoreLE64(header + 12, 0);
    }
    blocks.ReleaseBlock(indexBlock, AccessMode::Update, true);
    return Result::Success;
}

// Finds the time block of the base's newest pair: the base appends first, so it already holds
// exactly one more index entry, and that entry's time block must be shared. The dependent's new
// data block id joins its list; on failure the time block is released and nothing is pinned.
ResultCode Signal::StartDependentTimeBlock(Block* indexBlock, uint32_t newDataId, uint32_t& timeId)
{
    BlockManager& blocks = Blocks();
    Block* baseIndex = nullptr;
    ResultCode code = blocks.AccessBlock(timeBase->linkId.indexBlockId, baseIndex, AccessMode::Update);
    if (code != Result::Success)
        return code;
    const uint32_t ownEntries = indexBlock->GetLength() / IndexEntry::Size;
    const uint32_t baseEntries = baseIndex->GetLength() / IndexEntry::Size;
    // A dependent with 3 entries needs a base with exactly 4; any other count means the two are
    // out of step.
    if (baseEntries != ownEntries + 1) {
        code = Result::BadLink;
    } else {
        timeId = IndexEntry::Read(baseIndex->GetData() + ownEntries * IndexEntry::Size).timeBlockId;
        code = blocks.AccessBlock(timeId, pinnedTimeBlock, AccessMode::Update);
        if (code == Result::Success) {
            TimeBlockHeader header;
            code = TimeBlockHeader::Parse(pinnedTimeBlock->GetData(), pinnedTimeBlock->GetLength(), header);
            if (code == Result::Success && pinnedTimeBlock->GetKind() != BlockKind::SharedTime)
                code = Result::BadLink;
            if (code == Result::Success)
                code = AppendToBlockList(blocks, header.ownerId, newDataId);
            if (code != Result::Success)
                blocks.ReleaseBlock(pinnedTimeBlock, AccessMode::Update, false);
        }
    }
    blocks.ReleaseBlock(baseIndex, AccessMode::Update, false);
    return code;
}

// Unpins while the ids still name the pair, so its length is recorded, then marks no pair open;
// the next append starts one.
void Signal::CloseBlockPair()
{
    UnpinBlocksLocked();
    dataBlockId = 0;
    timeBlockId = 0;
}

void Signal::UnpinBlocks()
{
    ScopedLock lock(signalLock);
    UnpinBlocksLocked();
}

// Also drops the index block's priority and clears keepPinned, so later appends unpin after each
// write.
void Signal::UnpinIdle()
{
    ScopedLock lock(signalLock);
    UnpinBlocksLocked();
    DemoteIndexBlock();
    keepPinned = false;
}

void Signal::UnpinBlocksLocked()
{
    if (pinnedDataBlock == nullptr)
        return;
    // Records an open pair's length so that the room left can be estimated without pinning it; a
    // closed pair records 0.
    unpinnedDataLength = dataBlockId != 0 ? pinnedDataBlock->GetLength() : 0;
    BlockManager& blocks = Blocks();
    blocks.ReleaseBlock(pinnedDataBlock, AccessMode::Exclusive, false);
    blocks.ReleaseBlock(pinnedTimeBlock, AccessMode::Exclusive, false);
    PinnedSignalCount.fetch_sub(1);
}

// Makes this signal take its times from the signal in slot, or from itself when slot names it.
// This is allowed only while both are empty and this has no base, and the other must be its own
// base, so dependents never chain.
ResultCode Signal::ShareTimeWith(uint32_t slot)
{
    Source* owner = nullptr;
    Signal* other = nullptr;
    {
        // The trace lock is held only to look up the source and the signal, not while the signal
        // locks are taken.
        TraceLockGuard traceLock(*trace);
        owner = source;
        other = owner ? owner->GetSignal(slot) : nullptr;
    }
    if (other == nullptr)
        return Result::BadLink;
    ScopedLock lock(signalLock);
    ScopedLock otherLock(other->signalLock);
    if (sampleCount != 0 || other->sampleCount != 0 || timeBase != nullptr)
        return Result::BadLink;
    if (other != this && other->timeBase != other)
        return Result::BadLink;
    timeBase = other;
    return Result::Success;
}

void Signal::CountNewSamples()
{
    ScopedLock lock(signalLock);
    // Samples added since the previous call: 120 now against 100 last time gives 20.
    newSamples = sampleCount - countAtLastPass;
    countAtLastPass = sampleCount;
}

void Signal::DemoteIndexBlock()
{
    Block* indexBlock = nullptr;
    // A failed access leaves the priority as it was; there is nothing to report.
    if (Blocks().AccessBlock(linkId.indexBlockId, indexBlock, AccessMode::Update) != Result::Success)
        return;
    indexBlock->SetPriority(0);
    Blocks().ReleaseBlock(indexBlock, AccessMode::Update, false);
}

} // namespace DM
