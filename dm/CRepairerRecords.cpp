// Stage 6 of the repair: the "Signal" records of every "Source" record are
// brought in line with the rebuilt indexes.

#include "dm/CRepairer.h"

#include <cstring>

#include "core/CXmlArchive.h"
#include "dm/SignalStoreValues.h"
#include "dm/StorageSettings.h"

namespace DM {

namespace {

// Copies the reader's current element with its attributes and content.
void CopyElement(CXmlArchive& reader, const std::string& name, CXmlArchive& writer)
{
    writer.BeginElement(name.c_str(), true);
    reader.CopyAttributesTo(writer);
    if (reader.HasContent()) {
        CXmlArchive content = reader.GetElementArchive(false);
        std::string child;
        const bool nested = content.NextElement(child, false);
        writer.AppendArchive(content, nested);
        writer.EndElement(nested);
    } else {
        writer.EndElement(false);
    }
}

void WriteNumber(CXmlArchive& reader, const std::string& name, int64_t value, CXmlArchive& writer)
{
    writer.BeginElement(name.c_str(), true);
    reader.CopyAttributesTo(writer);
    writer.AddTextInt64(value, false);
    writer.EndElement(false);
}

} // namespace

void CRepairer::CollectNamedIds(uint32_t xmlId)
{
    Block block(0, 0, 0);
    if (m_output.ReadBlock(xmlId, block) != Result::Success)
        return;
    const char* data = reinterpret_cast<const char*>(block.GetData());
    const std::string text(data, data != nullptr ? strnlen(data, block.GetLength()) : 0);
    CXmlArchive doc = CXmlArchive::FromText(text.c_str(), false);
    CollectNamedIds(doc, 0);
}

void CRepairer::CollectNamedIds(CXmlArchive& level, int depth)
{
    // Records name blocks in elements such as "DirBlockId",
    // "SourceConfigBlockId" and "MetaDataBlockId_1", at any depth.
    constexpr int MaxDepth = 16;
    std::string name;
    for (bool more = level.NextElement(name, false); more; more = level.NextElement(name, true)) {
        int64_t id = 0;
        if (name.find("BlockId") != std::string::npos) {
            if (level.GetInt64(id) && id > 0 && id <= UINT32_MAX &&
                m_salvagedKinds.count(static_cast<uint32_t>(id)) == 0)
                m_namedIds.insert(static_cast<uint32_t>(id));
        } else if (depth < MaxDepth && level.HasContent()) {
            CXmlArchive content = level.GetElementArchive(false);
            CollectNamedIds(content, depth + 1);
        }
    }
}

ResultCode CRepairer::RecordStep(bool& stageEnded, int& percent)
{
    uint32_t id = 0;
    uint8_t kind = 0;
    if (!WalkSalvaged(stageEnded, percent, 95, id, kind) || kind != BlockKind::Xml)
        return Result::Success;
    return RebuildRecord(id);
}

ResultCode CRepairer::RebuildRecord(uint32_t id)
{
    Block block(0, 0, 0);
    ResultCode code = m_output.ReadBlock(id, block);
    if (code != Result::Success)
        return code;
    const char* data = reinterpret_cast<const char*>(block.GetData());
    const std::string text(data, data != nullptr ? strnlen(data, block.GetLength()) : 0);
    CXmlArchive doc = CXmlArchive::FromText(text.c_str(), false);
    std::string rootName;
    if (!doc.NextElement(rootName, false) || rootName != "Source")
        return Result::Success;

    CXmlArchive writer(true);
    writer.BeginElement("Source", true);
    doc.CopyAttributesTo(writer);
    CXmlArchive source = doc.GetElementArchive(false);
    bool rebuilt = false;
    std::string name;
    for (bool more = source.NextElement(name, false); more; more = source.NextElement(name, true)) {
        bool signalRebuilt = false;
        if (name == "Signal" && (code = RebuildSignal(source, writer, signalRebuilt)) != Result::Success)
            return code;
        if (signalRebuilt)
            rebuilt = true;
        else
            CopyElement(source, name, writer);
    }
    writer.EndElement(true);
    if (!rebuilt)
        return Result::Success;

    const char* output = writer.GetOutputText();
    const size_t length = std::strlen(output) + 1;
    if (length > MaxBlockPayload)
        return Result::LimitReached;
    Block record(id, BlockKind::Xml, block.GetCompressorId());
    std::memcpy(record.Resize(static_cast<uint32_t>(length)), output, length);
    return m_output.WriteBlock(record);
}

ResultCode CRepairer::RebuildSignal(CXmlArchive& source, CXmlArchive& writer, bool& rebuilt)
{
    CXmlArchive signal = source.GetElementArchive(false);
    int64_t indexId = 0;
    if (!signal.FindElement("DirBlockId", false, false) || !signal.GetInt64(indexId) || indexId <= 0 ||
        indexId > UINT32_MAX)
        return Result::Success;
    const auto id = static_cast<uint32_t>(indexId);
    if (m_rebuiltIndexes.count(id) == 0) {
        // A record naming a block of another kind is left alone.
        if (m_salvagedKinds.count(id) != 0)
            return Result::Success;
        // The signal lost its index and every block of samples. A record
        // naming a missing index block would make the first access fail
        // and put the whole trace in an error state; an empty index keeps
        // the signal, now without samples.
        Block empty(id, BlockKind::SignalIndex, CompressorId::Zlib);
        const ResultCode code = m_output.WriteBlock(empty);
        if (code != Result::Success)
            return code;
        m_rebuiltIndexes.insert(id);
    }
    rebuilt = true;
    const FactSet& facts = m_factsPerIndex[id];
    const Fact* first = facts.empty() ? nullptr : &*facts.begin();
    const Fact* last = facts.empty() ? nullptr : &*facts.rbegin();
    uint32_t merged = 0;
    for (const Fact& fact : facts) {
        if (fact.listId == 0)
            break;
        ++merged;
    }

    writer.BeginElement("Signal", true);
    source.CopyAttributesTo(writer);
    std::string name;
    for (bool more = signal.NextElement(name, false); more; more = signal.NextElement(name, true)) {
        if (name == "LastValueSample")
            continue;
        if (name == "MinTime")
            WriteNumber(signal, name, first ? first->firstStamp : MaxSampleTime, writer);
        else if (name == "MaxTime")
            WriteNumber(signal, name, last ? last->lastStamp + 1 : 0, writer);
        else if (name == "Samples")
            WriteNumber(signal, name, last ? last->firstSample + last->count : 0, writer);
        else if (name == "DataBlockId")
            WriteNumber(signal, name, last ? last->dataBlockId : 0, writer);
        else if (name == "TimeBlockId")
            WriteNumber(signal, name, last ? last->timeBlockId : 0, writer);
        else if (name == "TimeMergeProgress")
            WriteNumber(signal, name, merged, writer);
        else
            CopyElement(signal, name, writer);
    }
    writer.EndElement(true);
    return Result::Success;
}

} // namespace DM
