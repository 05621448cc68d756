/*
 * Maps metadata keys to ids of XML blocks in the trace's block store, reads and writes those
 * blocks, and loads and stores the map as elements of the owner's XML record. Each method takes
 * the recursive trace lock itself, so callers may already hold it.
 */
#include "dm/MetaDataContainer.h"

#include <cstring>
#include <string>

#include "core/CXmlArchive.h"
#include "dm/ITraceContext.h"
#include "dm/XmlBlock.h"

namespace DM {

namespace {

constexpr const char* MetaDataElement = "MetaDataBlockId";

} // namespace

bool MetaDataContainer::HasMetaData(uint32_t key) const
{
    TraceLockGuard lock(*trace);
    return metaDataBlocks.count(key) != 0;
}

ResultCode MetaDataContainer::ReadMetaData(uint32_t key, std::string& text) const
{
    TraceLockGuard lock(*trace);
    const auto it = metaDataBlocks.find(key);
    if (it == metaDataBlocks.end())
        return Result::WrongState;
    return ReadXmlBlockText(trace->GetBlockManager(), it->second, text);
}

ResultCode MetaDataContainer::WriteMetaData(uint32_t key, const CXmlArchive& archive)
{
    TraceLockGuard lock(*trace);
    const auto it = metaDataBlocks.find(key);
    // A key without a block passes id 0; WriteXmlBlock may answer a different id, which is then
    // recorded.
    uint32_t id = it == metaDataBlocks.end() ? 0 : it->second;
    const ResultCode code = WriteXmlBlock(trace->GetBlockManager(), id, archive);
    if (code == Result::Success && (it == metaDataBlocks.end() || it->second != id)) {
        // A new block must be named by its owner's record to be found again.
        metaDataBlocks[key] = id;
        trace->NoteRecordsChanged();
    }
    return code;
}

void MetaDataContainer::ReadMetaDataIds(CXmlArchive& archive)
{
    std::string name;
    for (bool more = archive.NextElement(name, false); more; more = archive.NextElement(name, true)) {
        uint64_t key = 0;
        // Both names carry their key as the last character: MetaDataBlockId_2 is key 2.
        if (name == "MetaDataBlockId_1" || name == "MetaDataBlockId_2") {
            key = name.back() - '0';
        } else if (name == MetaDataElement) {
            std::string keyText;
            // An element of older files without "key" is key 0.
            if (archive.GetAttribute("key", keyText, false)) {
                archive.GetAttributeUInt64("key", key, false);
                // An element whose key reads as UINT64_MAX is skipped rather than stored under a
                // truncated key.
                if (key == UINT64_MAX)
                    continue;
            }
        } else {
            continue;
        }
        int64_t id = 0;
        if (archive.GetInt64(id))
            metaDataBlocks[static_cast<uint32_t>(key)] = static_cast<uint32_t>(id);
    }
}

void MetaDataContainer::WriteMetaDataIds(CXmlArchive& archive) const
{
    for (const auto& [key, id] : metaDataBlocks) {
        archive.BeginElement(MetaDataElement, true);
        archive.AddAttributeInt64("key", key);
        archive.AddTextInt64(id, false);
        archive.EndElement(false);
    }
}

} // namespace DM
