/*
 * Saves space by letting signals with identical stamps share one time block. TryTimeMerge picks a
 * partner, the last one that matched or else a random signal of the source, and MergeTimeBlocks
 * compares both signals' index entries at timeMergeProgress. When spans, sample counts and stamps
 * agree, ShareTimeBlock makes one block the SharedTime block and reuses or drops the other, or two
 * shared blocks are joined. Each call handles at most one entry and advances timeMergeProgress
 * only in the cases below.
 */
#include "dm/Signal.h"

#include <cstring>

#include "dm/BlockManager.h"
#include "dm/ByteOrder.h"
#include "dm/ITraceContext.h"
#include "dm/IndexEntry.h"
#include "dm/SignalCompressors.h"
#include "dm/Source.h"
#include "dm/TimeBlockHeader.h"

namespace DM {

namespace {

bool IsTimeBlock(const Block& b)
{
    return b.GetKind() == BlockKind::SignalTime || b.GetKind() == BlockKind::SharedTime;
}

// Time blocks equal apart from the owner word and the trailing word.
bool SameStamps(const Block& a, const Block& b)
{
    const uint32_t length = a.GetLength();
    // Bytes from offset 4 up to the trailing word are compared, so the first-sample word and every
    // stamp must match while the owner words may differ.
    return IsTimeBlock(a) && IsTimeBlock(b) && length == b.GetLength() && length >= TimeBlockHeader::Length + TimeBlockHeader::TrailingWord &&
           std::memcmp(a.GetData() + 4, b.GetData() + 4, length - 4 - TimeBlockHeader::TrailingWord) == 0;
}

uint32_t ListIdOf(const Block& sharedTime)
{
    // In a shared time block the owner word is the list block's id.
    return LoadLE32(sharedTime.GetData() + TimeBlockHeader::OwnerIdOffset(sharedTime.GetData()));
}

void SetEntryTimeBlock(Block& index, uint32_t entry, uint32_t timeBlockId)
{
    // Patches only the time block id of one entry in place; MarkModified is needed because the
    // write does not go through Append.
    StoreLE32(index.GetData() + entry * IndexEntry::Size + IndexEntry::TimeBlockIdOffset, timeBlockId);
    index.MarkModified();
}

// Samples from an entry to the next one, or −1 when the two are out of
// order: a damaged index, whose values must not be subtracted.
int64_t SamplesBetween(const IndexEntry& entry, const IndexEntry& next)
{
    // Entries starting at samples 100 and 250 give 150.
    return entry.firstSample >= 0 && entry.firstSample < next.firstSample ? next.firstSample - entry.firstSample : -1;
}

} // namespace

void Signal::TryTimeMerge()
{
    Signal* partner = mergePartner;
    // A partner that has no samples yet cannot match, so a random signal of the source is tried
    // instead.
    if (partner == nullptr || partner->GetSampleCount() == 0)
        partner = source ? source->PickRandomSignal(this) : nullptr;
    if (partner != nullptr && partner->GetSampleCount() != 0)
        MergeTimeBlocks(partner);
}

void Signal::MergeTimeBlocks(Signal* partner)
{
    BlockManager& blocks = Blocks();
    ScopedLock lock(signalLock);
    // Signals tied by a time base already share their time blocks; their
    // appenders lock dependent before base, so never nest those two here.
    if (partner == this || timeBase == partner || partner->timeBase == this) {
        mergePartner = nullptr;
        return;
    }
    Block* ownIndex = nullptr;
    if (blocks.AccessBlock(linkId.indexBlockId, ownIndex, AccessMode::Update) != Result::Success)
        return;
    const uint32_t ownEntries = ownIndex->GetLength() / IndexEntry::Size;
    // Entry k + 1 must exist, so the newest entry, whose pair may still grow, is never merged:
    // with 5 entries only entries 0 to 3 qualify.
    if (timeMergeProgress + 1 >= ownEntries) {
        blocks.ReleaseBlock(ownIndex, AccessMode::Update, false);
        return;
    }
    ScopedLock partnerLock(partner->signalLock);
    Block* otherIndex = nullptr;
    if (blocks.AccessBlock(partner->linkId.indexBlockId, otherIndex, AccessMode::Update) != Result::Success) {
        blocks.ReleaseBlock(ownIndex, AccessMode::Update, false);
        return;
    }
    const uint32_t otherEntries = otherIndex->GetLength() / IndexEntry::Size;
    const uint32_t k = timeMergeProgress;
    Block* ownTime = nullptr;
    Block* otherTime = nullptr;
    // The partner must have finished entry k too: its entry k + 1 is read.
    if (partner->timeMergeProgress + 1 < otherEntries && k + 1 < otherEntries) {
        const IndexEntry s0 = IndexEntry::Read(ownIndex->GetData() + k * IndexEntry::Size);
        const IndexEntry s1 = IndexEntry::Read(ownIndex->GetData() + (k + 1) * IndexEntry::Size);
        const IndexEntry p0 = IndexEntry::Read(otherIndex->GetData() + k * IndexEntry::Size);
        const IndexEntry p1 = IndexEntry::Read(otherIndex->GetData() + (k + 1) * IndexEntry::Size);
        const int64_t samples = SamplesBetween(s0, s1);
        // Equal time block ids mean the entry is already shared; otherwise both entries must start
        // together, cover the same number of samples, and be followed by entries with the same
        // start.
        const bool mismatch = s0.timeBlockId == p0.timeBlockId || s0.startTime != p0.startTime || samples < 0 ||
                              samples != SamplesBetween(p0, p1) || s1.startTime != p1.startTime;
        if (mismatch) {
            mergePartner = nullptr;
        } else if (blocks.AccessBlock(s0.timeBlockId, ownTime, AccessMode::Exclusive) == Result::Success &&
                   blocks.AccessBlock(p0.timeBlockId, otherTime, AccessMode::Exclusive) == Result::Success) {
            if (!SameStamps(*ownTime, *otherTime)) {
                mergePartner = nullptr;
            } else {
                // Remembered so that the next call tries this partner first.
                mergePartner = partner;
                const bool ownShared = ownTime->GetKind() == BlockKind::SharedTime;
                const bool otherShared = otherTime->GetKind() == BlockKind::SharedTime;
                // Progress moves on even if sharing fails, so a failing entry is skipped rather
                // than retried.
                if (!ownShared) {
                    ++timeMergeProgress;
                    // Sharing only saves space: on failure both blocks stay as they were.
                    (void)ShareTimeBlock(ownTime, otherTime, ownIndex, k);
                } else if (!otherShared) {
                    ++timeMergeProgress;
                    (void)ShareTimeBlock(otherTime, ownTime, otherIndex, k);
                } else {
                    // Two shared blocks: the one with the lower list id stays.
                    const bool keepOther = ListIdOf(*otherTime) <= ListIdOf(*ownTime);
                    Block*& drop = keepOther ? ownTime : otherTime;
                    Block* keep = keepOther ? otherTime : ownTime;
                    Block* index = keepOther ? ownIndex : otherIndex;
                    const IndexEntry& moved = keepOther ? s0 : p0;
                    const uint32_t droppedId = drop->GetId();
                    if (AppendToBlockList(blocks, ListIdOf(*keep), moved.dataBlockId) == Result::Success) {
                        bool emptied = false;
                        const ResultCode code = RemoveFromBlockList(blocks, ListIdOf(*drop), moved.dataBlockId, emptied);
                        // BlockBusy still means the data block id left the other list, so the
                        // entry now points at the kept block.
                        if (code == Result::Success || code == Result::BlockBusy) {
                            SetEntryTimeBlock(*index, k, keep->GetId());
                            if (emptied) {
                                blocks.ReleaseBlock(drop, AccessMode::Exclusive, false);
                                const ResultCode deleted = blocks.DeleteBlock(droppedId);
                                if (deleted == Result::Success || deleted == Result::BlockBusy)
                                    ++timeMergeProgress;
                            }
                        }
                    }
                }
            }
        }
    }
    blocks.ReleaseBlock(ownTime, AccessMode::Exclusive, false);
    blocks.ReleaseBlock(otherTime, AccessMode::Exclusive, false);
    blocks.ReleaseBlock(otherIndex, AccessMode::Update, false);
    blocks.ReleaseBlock(ownIndex, AccessMode::Update, false);
}

// Makes the given index entry refer to keep, whose stamps equal drop's. If keep is already shared,
// the entry's data block joins its list and drop is deleted, with a busy delete counted as
// success. Otherwise drop is rewritten in place as keep's new list, so no block has to be created.
ResultCode Signal::ShareTimeBlock(Block*& drop, Block* keep, Block* index, uint32_t entry)
{
    BlockManager& blocks = Blocks();
    const IndexEntry e = IndexEntry::Read(index->GetData() + entry * IndexEntry::Size);
    if (keep->GetKind() == BlockKind::SharedTime) {
        const ResultCode code = AppendToBlockList(blocks, ListIdOf(*keep), e.dataBlockId);
        if (code != Result::Success)
            return code;
        SetEntryTimeBlock(*index, entry, keep->GetId());
        const uint32_t droppedId = drop->GetId();
        blocks.ReleaseBlock(drop, AccessMode::Exclusive, false);
        const ResultCode deleted = blocks.DeleteBlock(droppedId);
        return deleted == Result::BlockBusy ? Result::Success : deleted;
    }
    // The dropped copy becomes the list of the kept block, keeping its id.
    const uint32_t keptOwnerOffset = TimeBlockHeader::OwnerIdOffset(keep->GetData());
    const uint32_t keptDataId = LoadLE32(keep->GetData() + keptOwnerOffset);
    drop->SetKind(BlockKind::SharedTimeList);
    drop->SetCompressorId(GeneralCompressor());
    // drop's stamps are discarded; the list holds two ids, keep's former owner and the entry's
    // data block.
    uint8_t* list = drop->Resize(8);
    StoreLE32(list, keptDataId);
    StoreLE32(list + 4, e.dataBlockId);
    keep->SetKind(BlockKind::SharedTime);
    StoreLE32(keep->GetData() + keptOwnerOffset, drop->GetId());
    keep->MarkModified();
    SetEntryTimeBlock(*index, entry, keep->GetId());
    return Result::Success;
}

} // namespace DM
