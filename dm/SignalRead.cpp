#include "dm/Signal.h"

#include <algorithm>

#include "dm/BlockManager.h"
#include "dm/ByteOrder.h"
#include "dm/IndexEntry.h"
#include "dm/TimeBlockHeader.h"
#include "dm/VaryingSamples.h"

namespace DM {

namespace {

constexpr uint32_t OwnerWord = 4;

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
    first = entry.firstSample;
    ResultCode code = blocks.AccessBlock(entry.dataBlockId, readDataBlock, AccessMode::Read);
    if (code == Result::Success)
        code = blocks.AccessBlock(entry.timeBlockId, readTimeBlock, AccessMode::Read);
    TimeBlockHeader header;
    if (code == Result::Success && readDataBlock->GetLength() < OwnerWord)
        code = Result::Corrupt;
    if (code == Result::Success)
        code = TimeBlockHeader::Parse(readTimeBlock->GetData(), readTimeBlock->GetLength(), header);
    if (code != Result::Success)
        return code;

    // Never hand out more samples than the stamps, the data bytes or the
    // signal's own samples hold: a dependent signal lags its time base by one
    // sample while appending, and a salvaged data block may be shorter.
    data = readDataBlock->GetData() + OwnerWord;
    dataLength = readDataBlock->GetLength() - OwnerWord;
    int64_t n = std::min(header.stampCount, EntryEndSample(index, entryNumber, entryCount) - first);
    if (isVaryingSize)
        n = CountVaryingSamples(data, dataLength, n);
    else if (sampleSize != 0)
        n = std::min<int64_t>(n, dataLength / sampleSize);
    count = std::max<int64_t>(n, 0);
    stamps = StampView(readTimeBlock->GetData() + header.headerLength, count,
                       EntryEndTime(index, entryNumber, entryCount));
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
        // Binary search for the entry whose span [begin, end) holds the key;
        // on an inconsistent index it ends on the last entry it looked at.
        uint32_t lo = 0, hi = n - 1, mid = 0;
        while (true) {
            mid = lo + (hi - lo) / 2;
            const IndexEntry entry = IndexEntry::Read(entries + mid * IndexEntry::Size);
            start = entry.startTime;
            const int64_t begin = byTime ? entry.startTime : entry.firstSample;
            const int64_t end = byTime ? EntryEndTime(entries, mid, n) : EntryEndSample(entries, mid, n);
            if (key < begin) {
                if (mid == lo)
                    break;
                hi = mid - 1;
            } else if (key >= end) {
                if (mid == hi)
                    break;
                lo = mid + 1;
            } else {
                break;
            }
        }
        code = LookUpBlock(indexBlock, mid, n, data, dataLength, stamps, first, count);
    }
    Blocks().ReleaseBlock(indexBlock, AccessMode::Read, false);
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
    ReleaseReadBlocks();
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
    ReleaseReadBlocks();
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
