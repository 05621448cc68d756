#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "dm/ResultCodes.h"

class CXmlArchive;

namespace DM {

class ITraceContext;

// Keys to XML blocks with free-form records of the application (document
// settings, view settings, import configuration); shared by trace, source
// and signal. All operations run under the trace lock.
class MetaDataContainer {
public:
    explicit MetaDataContainer(ITraceContext* trace) : trace(trace) {}
    virtual ~MetaDataContainer() = default;
    MetaDataContainer(const MetaDataContainer&) = delete;
    MetaDataContainer& operator=(const MetaDataContainer&) = delete;

    bool HasMetaData(uint32_t key) const;
    // 11 when the key has no block; else the block's XML text, which the
    // caller parses with CXmlArchive::FromText.
    [[nodiscard]] ResultCode ReadMetaData(uint32_t key, std::string& text) const;
    // Writes the archive's output text into the key's block, creating it on
    // first use; a failed write keeps the key's mapping as it was.
    [[nodiscard]] ResultCode WriteMetaData(uint32_t key, const CXmlArchive& archive);

    // The "MetaDataBlockId" elements of the archive's current element.
    void ReadMetaDataIds(CXmlArchive& archive);
    void WriteMetaDataIds(CXmlArchive& archive) const;

    const std::map<uint32_t, uint32_t>& GetMetaDataBlocks() const { return metaDataBlocks; }

protected:
    std::map<uint32_t, uint32_t> metaDataBlocks;
    ITraceContext* trace;
};

} // namespace DM
