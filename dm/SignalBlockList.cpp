/*
 * Maintains the list block of a shared time block: a packed array of 4-byte data block ids naming
 * every data block whose stamps that time block holds. AppendToBlockList and RemoveFromBlockList
 * edit a list under exclusive access, and the removal deletes the list once it is empty.
 * DisposeBlocksStep uses them to take a detached signal's stored blocks apart, one index entry per
 * call, from the last entry back to the first.
 */
#include "dm/Signal.h"

#include <cstring>

#include "dm/BlockManager.h"
#include "dm/ByteOrder.h"
#include "dm/IndexEntry.h"
#include "dm/TimeBlockHeader.h"

namespace DM {

namespace {

// The list block of a shared time block, held exclusively; any other kind
// of block named as a list is damage and is left untouched.
ResultCode AccessList(BlockManager& blocks, uint32_t listId, Block*& list)
{
    const ResultCode code = blocks.AccessBlock(listId, list, AccessMode::Exclusive);
    if (code == Result::Success && list->GetKind() != BlockKind::SharedTimeList) {
        blocks.ReleaseBlock(list, AccessMode::Exclusive, false);
        return Result::Corrupt;
    }
    return code;
}

} // namespace

ResultCode Signal::AppendToBlockList(BlockManager& blocks, uint32_t listId, uint32_t dataBlockId)
{
    Block* list = nullptr;
    const ResultCode code = AccessList(blocks, listId, list);
    if (code != Result::Success)
        return code;
    // The id is appended without checking whether it is already listed.
    StoreLE32(list->Append(4), dataBlockId);
    blocks.ReleaseBlock(list, AccessMode::Exclusive, true);
    return Result::Success;
}

ResultCode Signal::RemoveFromBlockList(BlockManager& blocks, uint32_t listId, uint32_t dataBlockId, bool& emptied)
{
    emptied = false;
    Block* list = nullptr;
    const ResultCode code = AccessList(blocks, listId, list);
    if (code != Result::Success)
        return code;
    uint8_t* ids = list->GetData();
    // A trailing partial id is ignored. Only the first match is removed: removing 9 from [7, 9,
    // 12] shifts 12 down and leaves 8 bytes, and an id not found leaves the list as it was.
    const uint32_t length = list->GetLength() / 4 * 4;
    for (uint32_t pos = 0; pos < length; pos += 4) {
        if (LoadLE32(ids + pos) != dataBlockId)
            continue;
        std::memmove(ids + pos, ids + pos + 4, length - pos - 4);
        list->Resize(length - 4);
        break;
    }
    // emptied tells the caller that the list itself is being deleted, so the shared time block
    // using it has no data blocks left.
    emptied = list->GetLength() == 0;
    blocks.ReleaseBlock(list, AccessMode::Exclusive, false);
    return emptied ? blocks.DeleteBlock(listId) : Result::Success;
}

// Frees the blocks of the last index entry and removes that entry, so the caller repeats while
// remaining is above 0. An entry is dropped only when all its deletions succeed, so a failed step
// leaves it in place to try again.
ResultCode Signal::DisposeBlocksStep(int64_t& remaining)
{
    ScopedLock lock(signalLock);
    remaining = 0;
    // Only a signal detached from its source may be taken apart.
    if (source != nullptr)
        return Result::WrongState;
    BlockManager& blocks = Blocks();
    Block* indexBlock = nullptr;
    ResultCode code = blocks.AccessBlock(linkId.indexBlockId, indexBlock, AccessMode::Update);
    if (code != Result::Success)
        return code;
    remaining = indexBlock->GetLength() / IndexEntry::Size;
    if (remaining > 0) {
        const IndexEntry last = IndexEntry::Read(indexBlock->GetData() + (remaining - 1) * IndexEntry::Size);
        Block* timeBlock = nullptr;
        code = blocks.AccessBlock(last.timeBlockId, timeBlock, AccessMode::Update);
        if (code == Result::Success) {
            // A shared time block goes only when this was the last data block on its list, since
            // other signals still read its stamps.
            if (timeBlock->GetKind() == BlockKind::SharedTime) {
                bool emptied = false;
                TimeBlockHeader header;
                code = TimeBlockHeader::Parse(timeBlock->GetData(), timeBlock->GetLength(), header);
                if (code == Result::Success)
                    code = RemoveFromBlockList(blocks, header.ownerId, last.dataBlockId, emptied);
                blocks.ReleaseBlock(timeBlock, AccessMode::Update, false);
                if (code == Result::Success && emptied)
                    code = blocks.DeleteBlock(last.timeBlockId);
            } else {
                blocks.ReleaseBlock(timeBlock, AccessMode::Update, false);
                code = blocks.DeleteBlock(last.timeBlockId);
            }
        }
        if (code == Result::Success && last.dataBlockId != 0)
            code = blocks.DeleteBlock(last.dataBlockId);
        if (code == Result::Success) {
            --remaining;
            indexBlock->Resize(static_cast<uint32_t>(remaining * IndexEntry::Size));
        }
    }
    indexBlock->SetPriority(2);
    blocks.ReleaseBlock(indexBlock, AccessMode::Update, true);
    // Once the last entry is gone, the index block and every metadata block are deleted as well.
    if (code == Result::Success && remaining == 0) {
        code = blocks.DeleteBlock(linkId.indexBlockId);
        for (auto it = metaDataBlocks.begin(); code == Result::Success && it != metaDataBlocks.end(); ++it)
            code = blocks.DeleteBlock(it->second);
    }
    return code;
}

} // namespace DM
