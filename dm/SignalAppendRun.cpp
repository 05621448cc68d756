// Runs of fixed-size samples: one lock, one block lookup and one copy per
// run instead of per sample, storing exactly what single appends would.

#include "dm/Signal.h"

#include <cstring>

#include "dm/Block.h"
#include "dm/ByteOrder.h"
#include "dm/SignalStoreValues.h"
#include "dm/StorageSettings.h"

namespace DM {

namespace {

// A new data block starts with the index block's id.
constexpr uint32_t DataBlockHeader = 4;

uint32_t SamplesUntilTarget(uint32_t length, uint32_t sampleSize)
{
    if (length >= DataBlockTarget || sampleSize == 0)
        return 1;
    return (DataBlockTarget - length + sampleSize - 1) / sampleSize;
}

} // namespace

bool Signal::IsTimeDependent() const
{
    ScopedLock lock(signalLock);
    return timeBase != nullptr && timeBase != this;
}

uint32_t Signal::SamplesBeforeBlockEnds() const
{
    ScopedLock lock(signalLock);
    if (isVaryingSize)
        return 1;
    if (pinnedDataBlock != nullptr)
        return SamplesUntilTarget(pinnedDataBlock->GetLength(), sampleSize);
    if (dataBlockId == 0)
        return SamplesUntilTarget(DataBlockHeader, sampleSize);
    // An open pair that is not pinned keeps the length it was unpinned with.
    // A signal that may not keep its blocks pinned is unpinned after every
    // run, so without it every later run would be a single sample. Should the
    // pair not be continued, a new block holds more: the run is only shorter.
    if (unpinnedDataLength != 0)
        return SamplesUntilTarget(unpinnedDataLength, sampleSize);
    // A pair named by the stored records: its length is known once the next
    // append pins it.
    return 1;
}

ResultCode Signal::AddSamples(const uint8_t* values, uint32_t count, const int64_t* times, const uint8_t* noValue)
{
    if (count == 0)
        return Result::Success;
    ScopedLock lock(signalLock);
    if (times[0] < maxTime || times[count - 1] > MaxSampleTime)
        return Result::TimeStampOrder;
    for (uint32_t i = 1; i < count; ++i)
        if (times[i] <= times[i - 1])
            return Result::TimeStampOrder;
    if (isVaryingSize)
        return Result::WrongSampleSize;
    if (source == nullptr)
        return Result::WrongState;

    const BaseLock baseLock(*this);
    const bool ownTime = !baseLock.IsDependent();
    if (!ownTime && !FollowTimeBase(count))
        return Result::BadLink;
    if (DataBlockHeader + uint64_t{sampleSize} > MaxBlockPayload)
        return Result::LimitReached;

    bool unpinAfter = !keepPinned;
    ResultCode code = PinBlocks(ownTime, sampleSize, times[0], unpinAfter);
    if (code != Result::Success)
        return code;
    const uint64_t bytes = uint64_t{sampleSize} * count;
    // Past the first sample the block would have been closed: a run may not
    // cross that point, or its index entries would differ from single appends.
    if (count > SamplesUntilTarget(pinnedDataBlock->GetLength(), sampleSize) ||
        pinnedDataBlock->GetLength() + bytes > MaxBlockPayload ||
        (ownTime && pinnedTimeBlock->GetLength() + uint64_t{8} * count > MaxBlockPayload)) {
        UnpinBlocksLocked();
        return Result::LimitReached;
    }

    uint8_t* out = pinnedDataBlock->Append(static_cast<uint32_t>(bytes));
    std::memcpy(out, values, bytes);
    int64_t lastValue = noValue == nullptr ? int64_t{count} - 1 : -1;
    if (noValue != nullptr) {
        for (uint32_t i = 0; i < count; ++i) {
            if (noValue[i] != 0)
                std::memset(out + uint64_t{i} * sampleSize, 0, sampleSize);
            else
                lastValue = i;
        }
    }
    if (ownTime) {
        // The new words start over the trailing word, which moves to the end.
        uint8_t* word = pinnedTimeBlock->Append(8 * count) - 8;
        for (uint32_t i = 0; i < count; ++i, word += 8) {
            const bool valued = noValue == nullptr || noValue[i] == 0;
            StoreLE64(word, static_cast<uint64_t>(valued ? times[i] : (times[i] | NoValueFlag)));
        }
        StoreLE64(word, 0);
    }
    if (lastValue >= 0)
        lastValueSample = sampleCount + lastValue;
    EndAppend(ownTime, count, times[0], times[count - 1], unpinAfter);
    return Result::Success;
}

} // namespace DM
