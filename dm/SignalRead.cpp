#include "dm/Signal.h"

#include <algorithm>

#include "dm/Block.h"
#include "dm/BlockManager.h"
#include "dm/ByteOrder.h"
#include "dm/IndexEntry.h"
#include "dm/StampOrder.h"
#include "dm/TimeBlockHeader.h"
#include "dm/VaryingSamples.h"

namespace DM {

namespace {

constexpr uint32_t OwnerWord = 4;

// Whether the first count stamps of a time block stand in order: no entry
// explains stamps that do not. Stamps past them are never handed out, and a
// repaired copy may keep garbage there. A cached block keeps how many it
// found in order, so that each stamp is checked once, not on every lookup:
// while a block is written, a lookup checks only the stamps appended since.
bool HandsOutStampsInOrder(BlockManager& blocks, Block& timeBlock, const uint8_t* stamps, int64_t count)
{
    const uint32_t known = timeBlock.GetStampsInOrder();
    if (count <= known)
        return true;
    // The last stamp known in order is what the first new one must follow.
    const uint32_t from = known > 0 ? known - 1 : 0;
    const uint32_t n = static_cast<uint32_t>(count) - from;
    blocks.CountStampsChecked(static_cast<uint32_t>(count) - known);
    if (LeadingOrderedStamps(stamps + 8 * static_cast<uint64_t>(from), n) != n)
        return false;
    timeBlock.NoteStampsInOrder(static_cast<uint32_t>(count));
    return true;
}

} // namespace

void Signal::ClearReadOutputs(const uint8_t*& data, uint32_t& dataLength, StampView& stamps, int64_t& count)
{
    data = nullptr;
    dataLength = 0;
    stamps = StampView();
    count = 0;
}

int64_t Signal::EntryEndSample(const uint8_t* index, uint32_t entry, uint32_t entryCount) const
{
    return entry + 1 < entryCount ? IndexEntry::Read(index + (entry + 1) * IndexEntry::Size).firstSample : sampleCount;
}

int64_t Signal::EntryEndTime(const uint8_t* index, uint32_t entry, uint32_t entryCount) const
{
    return entry + 1 < entryCount ? IndexEntry::Read(index + (entry + 1) * IndexEntry::Size).startTime : maxTime;
}

ResultCode Signal::LookUpBlock(Block* indexBlock, uint32_t entryNumber, uint32_t entryCount, const uint8_t*& data,
                               uint32_t& dataLength, StampView& stamps, int64_t& first, int64_t& count)
{
    BlockManager& blocks = Blocks();
    const uint8_t* index = indexBlock->GetData();
    const IndexEntry entry = IndexEntry::Read(index + entryNumber * IndexEntry::Size);
    // The entry's span must lie inside the signal's samples and in order
    // with its neighbours before anything is computed from it: the fields
    // come from the file and may hold any value.
    const int64_t end = EntryEndSample(index, entryNumber, entryCount);
    const int64_t endTime = EntryEndTime(index, entryNumber, entryCount);
    bool sound = entry.firstSample >= 0 && entry.firstSample < end && end <= sampleCount && entry.startTime >= 0 &&
                 entry.startTime <= endTime;
    if (sound && entryNumber > 0) {
        const IndexEntry previous = IndexEntry::Read(index + (entryNumber - 1) * IndexEntry::Size);
        sound = previous.firstSample < entry.firstSample && previous.startTime <= entry.startTime;
    }
    if (!sound)
        return Result::Corrupt;
    const int64_t span = end - entry.firstSample;
    // The entry, in step with its neighbours, places the block. A time
    // block's own first-sample number is not read: an earlier repair
    // renumbered entries and left the blocks' numbers as they were.
    first = entry.firstSample;

    ResultCode code = blocks.AccessBlock(entry.dataBlockId, readDataBlock, AccessMode::Read);
    if (code == Result::Success)
        code = blocks.AccessBlock(entry.timeBlockId, readTimeBlock, AccessMode::Read);
    if (code != Result::Success)
        return code;
    const uint8_t timeKind = readTimeBlock->GetKind();
    if (readDataBlock->GetKind() != BlockKind::SignalData || readDataBlock->GetLength() < OwnerWord ||
        (timeKind != BlockKind::SignalTime && timeKind != BlockKind::SharedTime))
        return Result::Corrupt;
    TimeBlockHeader header;
    code = TimeBlockHeader::Parse(readTimeBlock->GetData(), readTimeBlock->GetLength(), header);
    if (code != Result::Success)
        return code;

    // Never more samples than the entry's span or the stamps: a dependent
    // signal lags its time base by one sample while appending, a record saved
    // before its blocks counts fewer samples, and a repaired index may leave
    // samples without a block (a lookup of one of those answers 3). The data
    // block must hold every sample handed out.
    count = std::min(span, header.stampCount);
    data = readDataBlock->GetData() + OwnerWord;
    dataLength = readDataBlock->GetLength() - OwnerWord;
    int64_t held = count;
    if (isVaryingSize)
        held = CountVaryingSamples(data, dataLength, count);
    else if (sampleSize != 0)
        held = dataLength / sampleSize;
    const uint8_t* stampBytes = readTimeBlock->GetData() + header.headerLength;
    if (count < 1 || held < count || !HandsOutStampsInOrder(blocks, *readTimeBlock, stampBytes, count))
        return Result::Corrupt;
    stamps = StampView(stampBytes, count, endTime);
    return Result::Success;
}

ResultCode Signal::LookUpEntry(bool byTime, int64_t key, const uint8_t*& data, uint32_t& dataLength,
                               StampView& stamps, int64_t& first, int64_t& count, int64_t& start)
{
    Block* indexBlock = nullptr;
    ResultCode code = Blocks().AccessBlock(linkId.indexBlockId, indexBlock, AccessMode::Read);
    if (code != Result::Success) {
        readLock.Unlock();
        return code;
    }
    const uint32_t n = indexBlock->GetLength() / IndexEntry::Size;
    const uint8_t* entries = indexBlock->GetData();
    if (n == 0) {
        code = Result::Corrupt;
    } else {
        // Binary search for the entry whose span [begin, end) holds the key.
        // A consistent index always has one; only a time before the first
        // entry may take the first block.
        uint32_t lo = 0, hi = n - 1, mid = 0;
        bool found = false;
        while (true) {
            mid = lo + (hi - lo) / 2;
            const IndexEntry entry = IndexEntry::Read(entries + mid * IndexEntry::Size);
            start = entry.startTime;
            const int64_t begin = byTime ? entry.startTime : entry.firstSample;
            const int64_t end = byTime ? EntryEndTime(entries, mid, n) : EntryEndSample(entries, mid, n);
            if (key < begin) {
                found = byTime && mid == 0;
                if (mid == lo)
                    break;
                hi = mid - 1;
            } else if (key >= end) {
                if (mid == hi)
                    break;
                lo = mid + 1;
            } else {
                found = true;
                break;
            }
        }
        code = found ? LookUpBlock(indexBlock, mid, n, data, dataLength, stamps, first, count) : Result::Corrupt;
        if (code == Result::Success && !byTime && key >= first + count)
            code = Result::Corrupt;
    }
    Blocks().ReleaseBlock(indexBlock, AccessMode::Read, false);
    if (code == Result::Corrupt)
        Blocks().ReportDamagedData(byTime ? "DM::Signal::FindBlockByTime" : "DM::Signal::FindBlockBySample");
    if (code != Result::Success || count == 0) {
        ReleaseReadBlocksLocked();
        ClearReadOutputs(data, dataLength, stamps, count);
        first = -1;
    }
    return code;
}

ResultCode Signal::FindBlockBySample(int64_t& index, const uint8_t*& data, uint32_t& dataLength, StampView& stamps,
                                     int64_t& count)
{
    // Lets go of this thread's earlier read, if any; none is no error.
    (void)ReleaseReadBlocks();
    readLock.Lock();
    ScopedLock lock(signalLock);
    const BaseLock baseLock(*this);
    ClearReadOutputs(data, dataLength, stamps, count);
    if (index < 0 || source == nullptr) {
        readLock.Unlock();
        return Result::WrongState;
    }
    if (index >= sampleCount) {
        readLock.Unlock();
        return Result::Success;
    }
    int64_t first = -1, start = 0;
    const ResultCode code = LookUpEntry(false, index, data, dataLength, stamps, first, count, start);
    if (count > 0)
        index = first;
    return code;
}

ResultCode Signal::FindBlockByTime(int64_t& time, const uint8_t*& data, uint32_t& dataLength, StampView& stamps,
                                   int64_t& first, int64_t& count)
{
    // Lets go of this thread's earlier read, if any; none is no error.
    (void)ReleaseReadBlocks();
    readLock.Lock();
    ScopedLock lock(signalLock);
    const BaseLock baseLock(*this);
    ClearReadOutputs(data, dataLength, stamps, count);
    first = -1;
    if (source == nullptr || !(time < maxTime) || sampleCount == 0) {
        readLock.Unlock();
        return source == nullptr ? Result::WrongState : Result::Success;
    }
    if (time < minTime)
        time = minTime;
    int64_t start = 0;
    const ResultCode code = LookUpEntry(true, time, data, dataLength, stamps, first, count, start);
    if (count > 0)
        time = start;
    return code;
}

void Signal::ReleaseReadBlocksLocked()
{
    Blocks().ReleaseBlock(readDataBlock, AccessMode::Read, false);
    Blocks().ReleaseBlock(readTimeBlock, AccessMode::Read, false);
    readLock.Unlock();
}

ResultCode Signal::ReleaseReadBlocks()
{
    if (!readLock.IsOwnedByCurrentThread())
        return Result::WrongState;
    ReleaseReadBlocksLocked();
    return Result::Success;
}

ResultCode Signal::SplitSamples(const uint8_t* data, uint32_t length, int64_t count, std::vector<uint32_t>& sizes,
                                std::vector<uint32_t>& offsets) const
{
    sizes.clear();
    offsets.clear();
    if (data == nullptr || count <= 0)
        return count > 0 ? Result::WrongState : Result::Success;
    if (isVaryingSize)
        return SplitVaryingSamples(data, length, count, sizes, offsets);
    if (sampleSize == 0)
        return Result::WrongState;
    const int64_t fit = std::min<int64_t>(count, length / sampleSize);
    sizes.assign(static_cast<size_t>(fit), sampleSize);
    offsets.resize(static_cast<size_t>(fit));
    for (int64_t i = 0; i < fit; ++i)
        offsets[static_cast<size_t>(i)] = static_cast<uint32_t>(i * sampleSize);
    return fit == count ? Result::Success : Result::Corrupt;
}

} // namespace DM
