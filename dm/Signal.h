#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dm/CriticalSection.h"
#include "dm/LinkId.h"
#include "dm/MetaDataContainer.h"
#include "dm/ResultCodes.h"
#include "dm/StampView.h"

class CXmlArchive;

namespace DM {

class Block;
class BlockManager;
class Source;

// One stored signal: a named sequence of time-stamped samples, appended in
// strictly increasing time order into pairs of data and time blocks with a
// per-signal index block, and read back block by block.
class Signal : public MetaDataContainer {
public:
    // sampleSize −1 makes a signal of varying sample size.
    Signal(const std::wstring& name, uint32_t type, int64_t sampleSize, bool isEventStream, Source* source,
           ITraceContext* trace, uint32_t slot);
    ~Signal() override;

    // Gives a new signal its (empty) index block; 11 when it has one.
    [[nodiscard]] ResultCode CreateIndexBlock();

    // Reads a "Signal" element (the archive's scope); none when a required
    // element is missing or unreadable.
    static std::unique_ptr<Signal> Load(CXmlArchive& element, Source* source, ITraceContext* trace, uint32_t slot);
    // Writes the child elements of the "Signal" element.
    void Save(CXmlArchive& archive) const;

    // Descriptive fields, under the trace lock.
    std::wstring GetName() const;
    std::wstring GetSymbol() const;
    std::wstring GetComment() const;
    std::wstring GetUnit() const;
    std::wstring GetGroup() const;
    // Name, symbol and group under one lock, into the caller's strings,
    // whose storage is reused: lists of thousands of signals read them so.
    void GetTexts(std::wstring& nameOut, std::wstring& symbolOut, std::wstring& groupOut) const;
    // Changes whenever the symbol, the group or the data source changes, and
    // no two signals ever made share one: what was built from a signal's
    // texts is still current while its revision is the same.
    uint64_t GetTextRevision() const { return textRevision.load(std::memory_order_relaxed); }
    std::wstring GetLinkFile() const;
    std::string GetLinkId() const;
    uint32_t GetType() const;
    bool IsEventStream() const;
    bool IsVaryingSize() const;
    Source* GetSource() const;
    bool IsDetached() const;
    void SetSymbol(const std::wstring& text);
    void SetComment(const std::wstring& text);
    void SetUnit(const std::wstring& text);
    void SetGroup(const std::wstring& text);
    void SetLinkFile(const std::wstring& text);
    void SetLinkId(const std::string& text);

    // Sample state, under the signal lock.
    int64_t GetSampleCount() const;
    int64_t GetMinTime() const;
    int64_t GetMaxTime() const;
    int64_t GetLastValueSample() const;
    void* GetUserData() const;
    void SetUserData(void* data);

    // Without lock.
    uint32_t GetSampleSize() const { return sampleSize; }
    uint32_t GetIndex() const { return linkId.signalSlot; }
    const LinkId* GetLinkIdBytes() const { return &linkId; }
    bool IsRelativeTime() const;

    // Appends one sample; no data stores a sample without value of the given length.
    [[nodiscard]] ResultCode AddSample(const void* data, uint32_t length, int64_t time);

    // Appends a run of count samples of the fixed sample size, packed back to
    // back in values, at strictly increasing times; a row whose noValue byte
    // is set (noValue may be null) is stored without value. It stores what
    // count AddSample calls would. The run must fit the open data block
    // (SamplesBeforeBlockEnds; else 7), and a dependent's time base must
    // already hold exactly these samples (else 15).
    [[nodiscard]] ResultCode AddSamples(const uint8_t* values, uint32_t count, const int64_t* times,
                                        const uint8_t* noValue);
    // Samples of the fixed size that may still be appended before the data
    // block is closed; at least 1, and never more than fit.
    uint32_t SamplesBeforeBlockEnds() const;
    // Takes its time stamps from another signal's time blocks.
    bool IsTimeDependent() const;

    // The block holding sample index (set to the block's first sample). The
    // calling thread keeps the read lock and the blocks until ReleaseReadBlocks
    // or its next lookup. count is bounded by the stamps, the entry's span and
    // the signal's own samples, and the data block holds them all; index lies
    // below first + count. stamps[count] is the span's end. An index entry out
    // of step with the signal or its blocks, or stamps handed out that repeat
    // or go back, answer 3, stored once in the block manager's error state.
    [[nodiscard]] ResultCode FindBlockBySample(int64_t& index, const uint8_t*& data, uint32_t& dataLength, StampView& stamps,
                                 int64_t& count);
    // The block whose time span holds time (set to the block's start time);
    // first is its first sample index, −1 when nothing was found.
    [[nodiscard]] ResultCode FindBlockByTime(int64_t& time, const uint8_t*& data, uint32_t& dataLength, StampView& stamps,
                               int64_t& first, int64_t& count);
    [[nodiscard]] ResultCode ReleaseReadBlocks();

    // Sizes and offsets of count samples of a data block of the given length.
    [[nodiscard]] ResultCode SplitSamples(const uint8_t* data, uint32_t length, int64_t count, std::vector<uint32_t>& sizes,
                            std::vector<uint32_t>& offsets) const;

    // Makes the signal of that slot this signal's time base (itself: become a base).
    [[nodiscard]] ResultCode ShareTimeWith(uint32_t slot);

    // Pin pass of the maintenance cycle (keepPinned is set under the trace lock).
    void UnpinBlocks();
    void CountNewSamples();
    void DemoteIndexBlock();
    // A signal that went idle: releases its blocks, demotes its index block
    // and stops keeping blocks pinned.
    void UnpinIdle();
    int64_t GetNewSamples() const;
    bool GetKeepPinned() const { return keepPinned; }
    void SetKeepPinned(bool keep) { keepPinned = keep; }

    // Frees the blocks of a detached signal one index entry per call.
    [[nodiscard]] ResultCode DisposeBlocksStep(int64_t& remaining);
    void Detach();

    // Data-block lists of shared time blocks.
    [[nodiscard]] static ResultCode AppendToBlockList(BlockManager& blocks, uint32_t listId, uint32_t dataBlockId);
    [[nodiscard]] static ResultCode RemoveFromBlockList(BlockManager& blocks, uint32_t listId, uint32_t dataBlockId, bool& emptied);

    // Time-block merging.
    void TryTimeMerge();
    void MergeTimeBlocks(Signal* partner);
    [[nodiscard]] ResultCode ShareTimeBlock(Block*& drop, Block* keep, Block* index, uint32_t entry);
    uint32_t GetTimeMergeProgress() const { return timeMergeProgress; }
    uint32_t GetIndexBlockId() const { return linkId.indexBlockId; }

private:

    BlockManager& Blocks() const;
    [[nodiscard]] ResultCode PinBlocks(bool ownTime, uint32_t length, int64_t time, bool& unpinAfter);
    bool CanContinuePair(bool ownTime) const;
    [[nodiscard]] ResultCode StartNewBlocks(uint32_t length, int64_t time);
    [[nodiscard]] ResultCode StartDependentTimeBlock(Block* indexBlock, uint32_t newDataId, uint32_t& timeId);
    void CloseBlockPair();
    // A dependent about to append count samples: false when its base does
    // not hold exactly them; follows the base to a new pair.
    bool FollowTimeBase(uint32_t count);
    // The bookkeeping after samples went into the pinned blocks.
    void EndAppend(bool ownTime, uint32_t count, int64_t firstTime, int64_t lastTime, bool unpinAfter);
    void UnpinBlocksLocked();
    // Holds a dependent's time-base lock for a scope: the base's appender
    // grows the time block a dependent reads, under the base's lock.
    class BaseLock {
    public:
        explicit BaseLock(const Signal& s);
        ~BaseLock();
        BaseLock(const BaseLock&) = delete;
        BaseLock& operator=(const BaseLock&) = delete;
        bool IsDependent() const { return m_base != nullptr; }

    private:
        Signal* m_base;
    };

    [[nodiscard]] ResultCode LookUpEntry(bool byTime, int64_t key, const uint8_t*& data, uint32_t& dataLength, StampView& stamps,
                           int64_t& first, int64_t& count, int64_t& start);
    [[nodiscard]] ResultCode LookUpBlock(Block* indexBlock, uint32_t entryNumber, uint32_t entryCount, const uint8_t*& data,
                           uint32_t& dataLength, StampView& stamps, int64_t& first, int64_t& count);
    void ClearReadOutputs(const uint8_t*& data, uint32_t& dataLength, StampView& stamps, int64_t& count);
    int64_t EntryEndSample(const uint8_t* index, uint32_t entry, uint32_t entryCount) const;
    int64_t EntryEndTime(const uint8_t* index, uint32_t entry, uint32_t entryCount) const;
    void ReleaseReadBlocksLocked();

    void NewTextRevision();

    Source* source;
    Signal* timeBase = nullptr;
    // Next to the texts: whoever reads it reads them too.
    std::atomic<uint64_t> textRevision;
    std::wstring name, symbol, comment, unit, group, linkFile;
    std::string linkIdText;
    uint32_t type;
    uint32_t sampleSize;
    bool isEventStream;
    bool isVaryingSize;
    void* userData = nullptr;
    mutable CriticalSection signalLock;
    CriticalSection readLock;
    LinkId linkId;
    int64_t sampleCount = 0;
    int64_t lastValueSample = -1;
    int64_t minTime = 0x3FFFFFFFFFFFFFFF;
    int64_t maxTime = 0;
    uint32_t timeBlockId = 0;
    uint32_t dataBlockId = 0;
    Block* pinnedTimeBlock = nullptr;
    Block* pinnedDataBlock = nullptr;
    // Length of the open data block when it was last unpinned (only this
    // signal's appender grows it); 0 while unknown, as for a loaded pair.
    uint32_t unpinnedDataLength = 0;
    Block* readTimeBlock = nullptr;
    Block* readDataBlock = nullptr;
    std::atomic<bool> keepPinned{true};
    int64_t countAtLastPass = 0;
    int64_t newSamples = 0;
    Signal* mergePartner = nullptr;
    uint32_t timeMergeProgress = 0;
};

} // namespace DM
