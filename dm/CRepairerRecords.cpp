// Stage 6 of the repair: the "Signal" records of every "Source" record are
// brought in line with the rebuilt indexes, and the "Trace" record names
// what the copy holds.

#include "dm/CRepairer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/CXmlArchive.h"
#include "dm/ITraceContext.h"
#include "dm/Signal.h"
#include "dm/SignalCompressors.h"
#include "dm/SignalStoreValues.h"
#include "dm/Source.h"
#include "dm/StorageSettings.h"
#include "dm/TraceValues.h"

namespace DM {

namespace {

constexpr const char* TraceElement = "Trace";
constexpr const char* SourceEntryElement = "SourceConfigBlockId";

bool IsSettingsElement(const std::string& name)
{
    return name == "MetaDataBlockId" || name == "MetaDataBlockId_1" || name == "MetaDataBlockId_2";
}

std::string BlockText(const Block& block)
{
    const char* data = reinterpret_cast<const char*>(block.GetData());
    return std::string(data, data != nullptr ? strnlen(data, block.GetLength()) : 0);
}

// Records are loaded against the copy while the repair alone writes it, so
// nothing needs the lock.
class OutputContext final : public ITraceContext {
public:
    explicit OutputContext(BlockManager& blocks) : m_blocks(blocks) {}
    void Lock() override {}
    void Unlock() override {}
    BlockManager& GetBlockManager() override { return m_blocks; }

private:
    BlockManager& m_blocks;
};

// Whether the "Source" record loads as the trace will load it when it
// opens; if so, signals receives the index block ids of its signals.
bool SourceRecordLoads(BlockManager& output, const std::string& text, uint32_t id, std::vector<uint32_t>& signals)
{
    OutputContext context(output);
    const std::unique_ptr<Source> source = Source::LoadRecord(text, id, &context, 0);
    if (!source)
        return false;
    for (uint32_t slot = 0; slot < source->GetSignalSlotCount(); ++slot)
        if (const Signal* signal = source->GetSignal(slot))
            signals.push_back(signal->GetIndexBlockId());
    return true;
}

[[nodiscard]] ResultCode WriteXmlText(BlockManager& output, uint32_t id, uint8_t compressorId, const char* text)
{
    const size_t length = std::strlen(text) + 1;
    if (length > MaxBlockPayload)
        return Result::LimitReached;
    Block record(id, BlockKind::Xml, compressorId);
    std::memcpy(record.Resize(static_cast<uint32_t>(length)), text, length);
    return output.WriteBlock(record);
}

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

void CRepairer::CollectRecordFacts(uint32_t xmlId)
{
    Block block(0, 0, 0);
    if (m_output.ReadBlock(xmlId, block) != Result::Success)
        return;
    const std::string text = BlockText(block);
    CXmlArchive doc = CXmlArchive::FromText(text.c_str(), false);
    CollectNamedIds(doc, 0);
    CXmlArchive again = CXmlArchive::FromText(text.c_str(), false);
    CollectSampleShapes(again);
}

void CRepairer::CollectSampleShapes(CXmlArchive& doc)
{
    std::string name;
    if (!doc.NextElement(name, false) || name != "Source")
        return;
    CXmlArchive source = doc.GetElementArchive(false);
    for (bool more = source.NextElement(name, false); more; more = source.NextElement(name, true)) {
        if (name != "Signal")
            continue;
        CXmlArchive signal = source.GetElementArchive(false);
        int64_t indexId = 0;
        int64_t size = 0;
        bool varying = false;
        if (!signal.FindElement("DirBlockId", false, false) || !signal.GetInt64(indexId) || indexId <= 0 ||
            indexId > UINT32_MAX)
            continue;
        if (signal.FindElement("SampleSize", false, false) && (!signal.GetInt64(size) || size < 0 || size > UINT32_MAX))
            continue;
        if (signal.FindElement("IsVaryingSize", false, false) && !signal.GetBool(varying))
            continue;
        m_shapes[static_cast<uint32_t>(indexId)] = {static_cast<uint32_t>(size), varying};
    }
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
    if (!WalkSalvaged(stageEnded, percent, 95, id, kind))
        return RebuildTraceRecord();
    if (kind != BlockKind::Xml)
        return Result::Success;
    return RebuildRecord(id);
}

bool CRepairer::NamesLostSettingsBlock(CXmlArchive& element, const std::string& name)
{
    int64_t id = 0;
    if (!IsSettingsElement(name) || !element.GetInt64(id))
        return false;
    const auto kind = id > 0 && id <= UINT32_MAX ? m_salvagedKinds.find(static_cast<uint32_t>(id)) : m_salvagedKinds.end();
    return kind == m_salvagedKinds.end() || kind->second != BlockKind::Xml;
}

ResultCode CRepairer::RebuildRecord(uint32_t id)
{
    Block block(0, 0, 0);
    ResultCode code = m_output.ReadBlock(id, block);
    if (code != Result::Success)
        return code;
    const std::string text = BlockText(block);
    CXmlArchive doc = CXmlArchive::FromText(text.c_str(), false);
    std::string rootName;
    if (!doc.NextElement(rootName, false) || rootName != "Source")
        return Result::Success;

    CXmlArchive writer(true);
    writer.BeginElement("Source", true);
    doc.CopyAttributesTo(writer);
    CXmlArchive source = doc.GetElementArchive(false);
    bool changed = false;
    std::string name;
    for (bool more = source.NextElement(name, false); more; more = source.NextElement(name, true)) {
        if (NamesLostSettingsBlock(source, name)) {
            changed = true;
            continue;
        }
        bool signalRebuilt = false;
        if (name == "Signal" && (code = RebuildSignal(source, writer, signalRebuilt)) != Result::Success)
            return code;
        if (signalRebuilt)
            changed = true;
        else
            CopyElement(source, name, writer);
    }
    writer.EndElement(true);
    const std::string record = changed ? std::string(writer.GetOutputText()) : text;
    if (changed && (code = WriteXmlText(m_output, id, block.GetCompressorId(), record.c_str())) != Result::Success)
        return code;
    std::vector<uint32_t> signals;
    if (SourceRecordLoads(m_output, record, id, signals))
        m_loadableSources[id] = std::move(signals);
    return Result::Success;
}

ResultCode CRepairer::RebuildTraceRecord()
{
    CXmlArchive writer(true);
    writer.BeginElement(TraceElement, true);
    std::map<uint32_t, uint32_t> sourceBySlot;
    std::set<uint32_t> named;
    Block block(0, 0, 0);
    const auto kind = m_salvagedKinds.find(TraceRecordBlockId);
    if (kind != m_salvagedKinds.end() && kind->second == BlockKind::Xml &&
        m_output.ReadBlock(TraceRecordBlockId, block) == Result::Success) {
        const std::string text = BlockText(block);
        CXmlArchive doc = CXmlArchive::FromText(text.c_str(), false);
        std::string name;
        if (doc.NextElement(name, false) && name == TraceElement) {
            CXmlArchive record = doc.GetElementArchive(false);
            for (bool more = record.NextElement(name, false); more; more = record.NextElement(name, true)) {
                if (name != SourceEntryElement) {
                    if (!NamesLostSettingsBlock(record, name))
                        CopyElement(record, name, writer);
                    continue;
                }
                // The entries the trace would refuse are left out: a slot
                // taken twice, and sources whose record the copy lacks.
                uint32_t slot = 0;
                int64_t id = 0;
                if (record.HasContent() && record.GetAttributeUInt32("index", slot, false) && slot < SourceSlotLimit &&
                    sourceBySlot.count(slot) == 0 && record.GetInt64(id) && id > 0 && id <= UINT32_MAX &&
                    m_loadableSources.count(static_cast<uint32_t>(id)) != 0 &&
                    named.insert(static_cast<uint32_t>(id)).second)
                    sourceBySlot[slot] = static_cast<uint32_t>(id);
            }
        }
    }
    // Sources the damaged file's "Trace" record did not name, as when it was
    // lost or older than they are, take the free slots in order of creation.
    uint32_t freeSlot = 0;
    for (const auto& [id, signals] : m_loadableSources) {
        if (named.count(id) != 0)
            continue;
        while (freeSlot < SourceSlotLimit && sourceBySlot.count(freeSlot) != 0)
            ++freeSlot;
        if (freeSlot == SourceSlotLimit)
            break;
        sourceBySlot[freeSlot] = id;
    }
    // The copy's signals, and of the others those the damaged file still
    // named through an index block or samples.
    std::set<uint32_t> found = m_signalTraces;
    m_recoveredSignals = 0;
    for (const auto& [slot, id] : sourceBySlot) {
        const std::vector<uint32_t>& signals = m_loadableSources[id];
        m_recoveredSignals += static_cast<uint32_t>(signals.size());
        found.insert(signals.begin(), signals.end());
    }
    m_foundSignals = static_cast<uint32_t>(std::max<size_t>(found.size(), m_recoveredSignals));
    for (const auto& [slot, id] : sourceBySlot) {
        writer.BeginElement(SourceEntryElement, true);
        writer.AddAttributeInt64("index", slot);
        writer.AddTextInt64(id, false);
        writer.EndElement(false);
    }
    writer.EndElement(true);
    return WriteXmlText(m_output, TraceRecordBlockId, GeneralCompressor(), writer.GetOutputText());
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
        if (name == "LastValueSample" || NamesLostSettingsBlock(signal, name))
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
