/*
 * Stores and reads XML records as NUL-terminated text in blocks of the block store. Reading copies
 * the text up to the first NUL or the block's end and releases the block unmodified; writing takes
 * the block exclusively, or creates one when id is 0, and releases it as modified only when the
 * new text differs from what it already holds.
 */
#include "dm/XmlBlock.h"

#include <cstring>

#include "core/CXmlArchive.h"
#include "dm/BlockManager.h"
#include "dm/SignalCompressors.h"
#include "dm/Sleep.h"

namespace DM {

ResultCode ReadXmlBlockText(BlockManager& blocks, uint32_t id, std::string& text)
{
    Block* block = nullptr;
    const ResultCode code = blocks.AccessBlock(id, block, AccessMode::Update);
    if (code != Result::Success)
        return code;
    const char* data = reinterpret_cast<const char*>(block->GetData());
    const uint32_t length = block->GetLength();
    text.assign(data, data ? strnlen(data, length) : 0);
    blocks.ReleaseBlock(block, AccessMode::Update, false);
    return Result::Success;
}

ResultCode WriteXmlBlock(BlockManager& blocks, uint32_t& id, const CXmlArchive& writer)
{
    Block* block = nullptr;
    ResultCode code = Result::Success;
    if (id != 0) {
        // AccessBlock answers BlockBusy while another user holds the block; the loop yields and
        // retries with no limit, so the writer waits as long as that holder keeps it.
        while ((code = blocks.AccessBlock(id, block, AccessMode::Exclusive)) == Result::BlockBusy)
            Yield();
        // An id from a damaged record may name a block of samples; that
        // block is left alone and the text goes into a new block.
        if (code == Result::Success && block->GetKind() != BlockKind::Xml)
            blocks.ReleaseBlock(block, AccessMode::Exclusive, false);
    }
    if (code == Result::Success && block == nullptr)
        code = blocks.CreateBlock(block, AccessMode::Exclusive, BlockKind::Xml, GeneralCompressor());
    if (code != Result::Success)
        return code;
    const char* text = writer.GetOutputText();
    // The length counts the terminating NUL, so a record of 10 characters takes 11 bytes and the
    // reader's strnlen stops right at its end.
    const size_t length = std::strlen(text) + 1;
    if (length > MaxBlockPayload) {
        blocks.ReleaseBlock(block, AccessMode::Exclusive, false);
        return Result::LimitReached;
    }
    // A record saved again as it stands changes nothing in the file.
    if (block->GetLength() == length && std::memcmp(block->GetData(), text, length) == 0) {
        id = block->GetId();
        blocks.ReleaseBlock(block, AccessMode::Exclusive, false);
        return Result::Success;
    }
    std::memcpy(block->Resize(static_cast<uint32_t>(length), 0), text, length);
    block->SetPriority(0);
    id = block->GetId();
    // Only this release passes true as the modified flag; every early return above releases the
    // block with false.
    blocks.ReleaseBlock(block, AccessMode::Exclusive, true);
    return Result::Success;
}

} // namespace DM
