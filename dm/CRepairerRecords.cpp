// The records of the repair: the copy of each record to keep (a damaged one
// rebuilt from what reads of it), what the records say of their signals, and
// at the end the "Signal" records of every "Source" record brought in line
// with the rebuilt indexes and a "Trace" record naming what the copy holds.

#include "dm/CRepairer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "core/CXmlArchive.h"
#include "core/FormatString.h"
#include "core/ResourceString.h"
#include "core/TextCodec.h"
#include "dm/ByteOrder.h"
#include "dm/ITraceContext.h"
#include "dm/IndexEntry.h"
#include "dm/RecordMerge.h"
#include "dm/RecordSalvage.h"
#include "dm/Signal.h"
#include "dm/SignalCompressors.h"
#include "dm/SignalStoreValues.h"
#include "dm/Source.h"
#include "dm/StorageSettings.h"
#include "dm/TimeBlockHeader.h"
#include "dm/TraceValues.h"
#include "dm/TypeSampleSize.h"

namespace DM {

namespace {

constexpr const char* TraceElement = "Trace";
constexpr const char* SourceElement = "Source";
constexpr const char* SignalElement = "Signal";
constexpr const char* SourceEntryElement = "SourceConfigBlockId";
// The name of a signal whose record lost its own: its slot follows.
constexpr UINT IDS_NAMELESS_SIGNAL = 413;

bool IsSettingsElement(const std::string& name)
{
    return name == "MetaDataBlockId" || name == "MetaDataBlockId_1" || name == "MetaDataBlockId_2";
}

std::string BlockText(const Block& block)
{
    const char* data = reinterpret_cast<const char*>(block.GetData());
    return std::string(data, data != nullptr ? strnlen(data, block.GetLength()) : 0);
}

// Every byte of a damaged record, for what can still be read of it: a stray
// NUL ends the text as a record reads, not what was stored after it.
std::string AllOfRecord(const Block& block)
{
    const char* data = reinterpret_cast<const char*>(block.GetData());
    std::string text(data, data != nullptr ? block.GetLength() : 0);
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

// A record that reads in full: every tag well formed and closed in turn, and
// its text UTF-8 as the records of the program are.
bool ReadsWhole(const std::string& text)
{
    bool whole = false;
    (void)SalvageXmlRecord(text, &whole);
    CXmlArchive doc = CXmlArchive::FromText(text.c_str(), false);
    std::string root;
    std::wstring wide;
    return whole && doc.NextElement(root, false) && doc.GetErrorCount() == 0 &&
           textcodec::DecodeUtf8(text, wide, false);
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

[[nodiscard]] ResultCode WriteXmlText(BlockManager& output, uint32_t id, const char* text)
{
    const size_t length = std::strlen(text) + 1;
    if (length > MaxBlockPayload)
        return Result::LimitReached;
    Block record(id, BlockKind::Xml, GeneralCompressor());
    std::memcpy(record.Resize(static_cast<uint32_t>(length)), text, length);
    return output.WriteBlock(record);
}

void WriteNumber(CXmlArchive* reader, const char* name, int64_t value, CXmlArchive& writer)
{
    writer.BeginElement(name, true);
    if (reader != nullptr)
        reader->CopyAttributesTo(writer);
    writer.AddTextInt64(value, false);
    writer.EndElement(false);
}

// Copies the reader's attributes of its current element but one.
void CopyAttributesBut(CXmlArchive& reader, std::string_view skipped, CXmlArchive& writer)
{
    std::string name, value;
    for (bool more = reader.NextAttribute(name, value, false); more; more = reader.NextAttribute(name, value, true))
        if (name != skipped)
            writer.AddAttribute(name.c_str(), value.c_str());
}

// The "Type" a signal's record gives or, where damage took it, the one type
// whose samples have the shape its samples have; -1 when no single type has
// it: a guess would pass values off as what they are not.
int64_t TypeOf(CXmlArchive& signal, const CRepairer::SampleShape& shape)
{
    const int64_t type = ReadSignalType(signal);
    if (type >= 0)
        return type;
    if (shape.known && shape.varying)
        return BlobType;
    if (shape.known && shape.size == static_cast<uint32_t>(SampleSizeOfType(VideoType)))
        return VideoType;
    return -1;
}

uint32_t ReadBlockId(CXmlArchive& signal, const char* element)
{
    int64_t id = 0;
    return signal.FindElement(element, false, false) && signal.GetInt64(id) && id > 0 && id <= UINT32_MAX
               ? static_cast<uint32_t>(id)
               : 0u;
}

int64_t ReadNumber(CXmlArchive& signal, const char* element, int64_t lost)
{
    int64_t value = 0;
    return signal.FindElement(element, false, false) && signal.GetInt64(value) ? value : lost;
}

// The shape the record's own elements give its samples.
CRepairer::SampleShape DeclaredShape(CXmlArchive& signal)
{
    CRepairer::SampleShape shape;
    int64_t varying = 0, size = 0;
    if (!ReadWholeNumber(signal, "SampleSize", size))
        size = -1;
    if (ReadWholeNumber(signal, "IsVaryingSize", varying) && varying == 1) {
        shape.known = shape.varying = true;
    } else if (size > 0 && size <= UINT32_MAX) {
        shape.known = true;
        shape.size = static_cast<uint32_t>(size);
    }
    return shape;
}

// The signals of one source's record that its entries named so far. An
// entry names one of them again with the same slot under the same name, or
// the same index block in the same slot or under the same name; two entries
// of one name in other slots with other index blocks are two signals.
class NamedSignals {
public:
    // Whether the entry names a signal an earlier one named; if not, it is noted.
    bool Repeats(CXmlArchive& source, CXmlArchive& signal, uint32_t index)
    {
        uint64_t slot = 0;
        const bool slotted = source.GetAttributeUInt64("index", slot, false);
        std::string name;
        const bool named = signal.FindElement("Name", false, false) && signal.GetText(name);
        if ((slotted && named && m_slotNames.count({slot, name}) != 0) ||
            (index != 0 && slotted && m_indexSlots.count({index, slot}) != 0) ||
            (index != 0 && named && m_indexNames.count({index, name}) != 0))
            return true;
        if (slotted && named)
            m_slotNames.emplace(slot, name);
        if (index != 0 && slotted)
            m_indexSlots.emplace(index, slot);
        if (index != 0 && named)
            m_indexNames.emplace(index, name);
        return false;
    }

private:
    std::set<std::pair<uint64_t, std::string>> m_slotNames;
    std::set<std::pair<uint32_t, uint64_t>> m_indexSlots;
    std::set<std::pair<uint32_t, std::string>> m_indexNames;
};

} // namespace

// The slots of one source's signals: each keeps its own, and one whose slot
// damage took, or gave to a second signal, takes the lowest that none claims.
class SignalSlots {
public:
    void Claim(CXmlArchive& source)
    {
        uint64_t slot = 0;
        if (source.GetAttributeUInt64("index", slot, false) && slot < SignalSlotLimit)
            m_claimed.insert(slot);
    }

    bool Take(CXmlArchive& source, uint32_t& slot)
    {
        uint64_t own = 0;
        if (source.GetAttributeUInt64("index", own, false) && own < SignalSlotLimit && m_taken.insert(own).second) {
            slot = static_cast<uint32_t>(own);
            return true;
        }
        while (m_free < SignalSlotLimit && (m_claimed.count(m_free) != 0 || m_taken.count(m_free) != 0))
            ++m_free;
        if (m_free == SignalSlotLimit)
            return false;
        m_taken.insert(m_free);
        slot = static_cast<uint32_t>(m_free);
        return true;
    }

private:
    std::set<uint64_t> m_claimed;
    std::set<uint64_t> m_taken;
    uint64_t m_free = 0;
};

ResultCode CRepairer::RecordCopyStep(bool& stageEnded, int& percent)
{
    uint32_t id = 0;
    uint8_t kind = 0;
    if (!WalkSalvaged(stageEnded, percent, 75, 2, id, kind))
        return Result::Success;
    if (kind == BlockKind::SignalIndex) {
        Block index(0, 0, 0);
        const ResultCode code = m_output.ReadBlock(id, index);
        if (code == Result::Success)
            m_entries.Enter(id, index.GetData(), index.GetLength());
        return code;
    }
    if (kind != BlockKind::Xml)
        return Result::Success;
    const ResultCode code = ChooseRecordCopy(id);
    if (code == Result::Success)
        CollectRecordFacts(id);
    return code;
}

ResultCode CRepairer::ChooseRecordCopy(uint32_t id)
{
    Block current(0, 0, 0);
    ResultCode code = m_output.ReadBlock(id, current);
    if (code != Result::Success)
        return code;
    const std::string latest = BlockText(current);
    const bool whole = ReadsWhole(latest);
    if (whole && SignalsDescribed(latest))
        return Result::Success;
    std::string older;
    try {
        for (const Copy& copy : OtherCopies(id)) {
            if (!ValidateHeader(copy.position) || m_work->GetKind() != BlockKind::Xml)
                continue;
            std::string text = BlockText(*m_work);
            if (ReadsWhole(text)) {
                older = std::move(text);
                break;
            }
        }
    } catch (const FileException&) {
        m_work.reset();
        return Result::RepairReadFailed;
    }
    m_work.reset();
    if (whole && older.empty())
        return Result::Success;
    const std::string rebuilt = whole ? latest : SalvageXmlRecord(AllOfRecord(current));
    const std::string record = older.empty() ? rebuilt : rebuilt.empty() ? older : MergeRecords(rebuilt, older);
    if (record.empty() || record == latest)
        return Result::Success;
    return WriteXmlText(m_output, id, record.c_str());
}

void CRepairer::CollectRecordFacts(uint32_t xmlId)
{
    Block block(0, 0, 0);
    if (m_output.ReadBlock(xmlId, block) != Result::Success)
        return;
    const std::string text = BlockText(block);
    CXmlArchive doc = CXmlArchive::FromText(text.c_str(), false);
    CollectNamedIds(doc, 0);
    CXmlArchive again = CXmlArchive::FromText(text.c_str(), false);
    CollectSignalRecords(xmlId, again);
}

void CRepairer::CollectSignalRecords(uint32_t xmlId, CXmlArchive& doc)
{
    std::string name;
    if (!doc.NextElement(name, false) || name != SourceElement)
        return;
    CXmlArchive source = doc.GetElementArchive(false);
    uint32_t ordinal = 0;
    NamedSignals seen;
    for (bool more = source.NextElement(name, false); more; more = source.NextElement(name, true)) {
        if (name != SignalElement)
            continue;
        CXmlArchive signal = source.GetElementArchive(false);
        RecordRefs refs;
        refs.sourceId = xmlId;
        refs.ordinal = ordinal++;
        refs.named = ReadBlockId(signal, "DirBlockId");
        // An entry that names a signal an earlier one names is left out: a
        // record whose entries damage repeated holds each signal once.
        if (seen.Repeats(source, signal, refs.named))
            continue;
        refs.dataId = ReadBlockId(signal, "DataBlockId");
        refs.timeId = ReadBlockId(signal, "TimeBlockId");
        refs.declared = DeclaredShape(signal);
        refs.type = ReadSignalType(signal);
        refs.record.minTime = ReadNumber(signal, "MinTime", -1);
        refs.record.maxTime = ReadNumber(signal, "MaxTime", -1);
        refs.record.samples = ReadNumber(signal, "Samples", -1);
        m_recordByKey[{xmlId, refs.ordinal}] = m_records.size();
        m_records.push_back(refs);
    }
}

uint32_t CRepairer::UnnamedIndexFor(const RecordRefs& refs)
{
    if (m_contestedIndexes.count(refs.named) != 0 || refs.record.shape.varying || !refs.record.shape.known)
        return 0;
    if (!m_unnamedIndexesKnown) {
        // Such an index takes a record only where each of its blocks holds
        // exactly one sample of the record's size for each stamp: it is
        // known by its first stamp and that size.
        for (const auto& [id, kept] : m_rebuiltIndexes) {
            if (kept == 0 || m_signalRecords.count(id) != 0 || m_contestedIndexes.count(id) != 0)
                continue;
            const FactList& facts = m_factsPerIndex.at(id);
            const auto first = std::find_if(facts.begin(), facts.end(), [](const Fact& f) { return !f.filler; });
            const uint32_t size = first != facts.end() && first->count > 0 ? (first->dataLength - 4) / first->count : 0;
            if (size > 0 && AcceptedIndex(SampleShape{true, false, size}, id) != 0)
                m_unnamedByStart.emplace(std::pair(first->firstStamp, size), id);
        }
        m_unnamedIndexesKnown = true;
    }
    // Two that would fit leave it open which is the signal's; one that
    // shares its stamps with the signals of another source is theirs.
    const auto [begin, end] = m_unnamedByStart.equal_range(std::pair(refs.record.minTime, refs.record.shape.size));
    uint32_t match = 0;
    for (auto it = begin; it != end; ++it) {
        if (m_takenIndexes.count(it->second) != 0)
            continue;
        if (match != 0)
            return 0;
        match = it->second;
    }
    if (match == 0)
        return 0;
    const uint32_t tied = TiedSource(match);
    return tied == 0 || tied == refs.sourceId ? match : 0;
}

uint32_t CRepairer::OwnerWordOf(uint32_t dataId) const
{
    const auto shape = m_shapes.find(dataId);
    return shape != m_shapes.end() && shape->second.kind == BlockKind::SignalData ? shape->second.owner : 0;
}

bool CRepairer::IsSalvagedIndex(uint32_t id) const
{
    const auto kind = m_salvagedKinds.find(id);
    return kind != m_salvagedKinds.end() && kind->second == BlockKind::SignalIndex;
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
    if (!WalkSalvaged(stageEnded, percent, 95, 5, id, kind))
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
    if (!doc.NextElement(rootName, false) || rootName != SourceElement)
        return Result::Success;

    CXmlArchive writer(true);
    writer.BeginElement(SourceElement, true);
    doc.CopyAttributesTo(writer);
    CXmlArchive source = doc.GetElementArchive(false);
    SignalSlots slots;
    std::string name;
    for (bool more = source.NextElement(name, false); more; more = source.NextElement(name, true))
        if (name == SignalElement)
            slots.Claim(source);
    std::set<std::string> described;
    uint32_t ordinal = 0;
    for (bool more = source.NextElement(name, false); more; more = source.NextElement(name, true)) {
        if (NamesLostSettingsBlock(source, name))
            continue;
        if (name != SignalElement) {
            described.insert(name);
            CopyElement(source, name, writer);
            continue;
        }
        if ((code = RebuildSignal(id, ordinal++, source, writer, slots)) != Result::Success)
            return code;
    }
    // A source is known by its name; its type may have been lost with damage.
    if (described.count("Name") == 0)
        return Result::Success;
    if (described.count("TypeName") == 0)
        writer.AddElementUtf8("TypeName", "");
    if (described.count("TypeIndex") == 0)
        writer.AddElementInt64("TypeIndex", 0);
    writer.EndElement(true);
    const std::string record = writer.GetOutput();
    if ((code = WriteXmlText(m_output, id, record.c_str())) != Result::Success)
        return code;
    std::vector<uint32_t> loaded;
    if (SourceRecordLoads(m_output, record, id, loaded))
        m_loadableSources[id] = std::move(loaded);
    return Result::Success;
}

uint32_t CRepairer::AcceptedIndex(const SampleShape& shape, uint32_t id) const
{
    if (id == 0 || m_takenIndexes.count(id) != 0 || m_contestedIndexes.count(id) != 0)
        return 0;
    const auto rebuilt = m_rebuiltIndexes.find(id);
    if (rebuilt == m_rebuiltIndexes.end())
        return m_salvagedKinds.count(id) == 0 ? id : 0;
    // Its samples must be of the record's shape: the shape they were placed
    // under, or, for blocks placed without one, exactly one sample of its
    // size for each stamp.
    const auto facts = m_factsPerIndex.find(id);
    if (facts == m_factsPerIndex.end() || ShapeOfIndex(id) == shape)
        return id;
    for (const Fact& fact : facts->second) {
        if (fact.filler)
            continue;
        if (shape.varying || !shape.known || (fact.dataLength - 4) % shape.size != 0 ||
            (fact.dataLength - 4) / shape.size != fact.count)
            return 0;
    }
    return id;
}

ResultCode CRepairer::RebuildSignal(uint32_t sourceId, uint32_t ordinal, CXmlArchive& source, CXmlArchive& writer,
                                    SignalSlots& slots)
{
    CXmlArchive signal = source.GetElementArchive(false);
    // An entry that repeats an earlier one of the same signal is left out.
    const auto found = m_recordByKey.find({sourceId, ordinal});
    if (found == m_recordByKey.end())
        return Result::Success;
    const RecordRefs& refs = m_records[found->second];
    const uint32_t resolved = refs.resolved;
    // A signal is known by its type and the shape of its samples; a slot
    // lost or taken twice is a free one. Without them the record is left
    // out, and its index with it, so that no other record takes its samples.
    const SampleShape& shape = refs.record.shape;
    const int64_t type = TypeOf(signal, shape);
    uint32_t slot = 0;
    const auto leaveOut = [&] {
        m_signalsWithoutIndex += resolved == 0 || m_rebuiltIndexes.count(resolved) == 0 ? 1 : 0;
        m_seenSignals.insert(resolved != 0 ? resolved : m_nextOwnSignalKey++);
        if (resolved != 0)
            m_takenIndexes.insert(resolved);
        return Result::Success;
    };
    if (!source.HasContent() || type < 0 || !shape.known)
        return leaveOut();
    // The index its references resolved to; else the one index no record
    // names that starts at its first time. Else an empty one: a record
    // naming a missing or foreign index block would make the first access
    // fail and put the whole trace in an error state.
    uint32_t id = AcceptedIndex(shape, resolved);
    if (id == 0 || m_rebuiltIndexes.count(id) == 0) {
        const uint32_t unnamed = UnnamedIndexFor(refs);
        if (unnamed != 0)
            id = unnamed;
    }
    // A name lost with damage is made good where the signal has samples.
    std::wstring name;
    const bool named = signal.FindElement("Name", false, false) && signal.GetWString(name);
    const auto rebuilt = m_rebuiltIndexes.find(id);
    if ((!named && (rebuilt == m_rebuiltIndexes.end() || rebuilt->second == 0)) || !slots.Take(source, slot))
        return leaveOut();
    if (id == 0) {
        const ResultCode code = AssignFreshId(id);
        if (code != Result::Success)
            return code;
    }
    if (m_rebuiltIndexes.count(id) == 0) {
        ++m_signalsWithoutIndex;
        Block empty(id, BlockKind::SignalIndex, CompressorId::Zlib);
        const ResultCode code = m_output.WriteBlock(empty);
        if (code != Result::Success)
            return code;
        m_rebuiltIndexes[id] = 0;
        m_factsPerIndex[id];
    }
    m_takenIndexes.insert(id);
    m_seenSignals.insert(id);
    m_keptSignalsBySource[sourceId].insert(id);
    const FactList& facts = m_factsPerIndex[id];
    const Fact* first = facts.empty() ? nullptr : &facts.front();
    const Fact* last = facts.empty() ? nullptr : &facts.back();
    uint32_t merged = 0;
    for (const Fact& fact : facts) {
        if (fact.listId == 0)
            break;
        ++merged;
    }
    // The counts, times, shape and blocks come from the rebuilt index,
    // written where the record had them or, where damage took them, at the end.
    const std::pair<const char*, int64_t> numbers[] = {
        {"Type", type},
        {"SampleSize", shape.varying ? 0 : shape.size},
        {"IsVaryingSize", shape.varying ? 1 : 0},
        {"MinTime", first ? first->firstStamp : MaxSampleTime},
        {"MaxTime", last ? last->lastStamp + 1 : 0},
        {"Samples", last ? last->firstSample + last->count : 0},
        {"DirBlockId", id},
        {"DataBlockId", last ? last->dataBlockId : 0},
        {"TimeBlockId", last ? last->timeBlockId : 0},
        {"TimeMergeProgress", merged},
    };
    std::set<std::string> written;
    writer.BeginElement(SignalElement, true);
    CopyAttributesBut(source, "index", writer);
    writer.AddAttributeInt64("index", slot);
    if (!named)
        writer.AddElementWide("Name", FormatString(LoadResourceString(IDS_NAMELESS_SIGNAL).c_str(), slot).c_str());
    std::string element;
    for (bool more = signal.NextElement(element, false); more; more = signal.NextElement(element, true)) {
        if (element == "LastValueSample" || NamesLostSettingsBlock(signal, element))
            continue;
        const auto number = std::find_if(std::begin(numbers), std::end(numbers),
                                         [&](const auto& n) { return element == n.first; });
        if (number == std::end(numbers)) {
            CopyElement(signal, element, writer);
        } else if (written.insert(element).second) {
            WriteNumber(&signal, number->first, number->second, writer);
        }
    }
    for (const auto& [numberName, value] : numbers)
        if (written.count(numberName) == 0)
            WriteNumber(nullptr, numberName, value, writer);
    writer.EndElement(true);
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
            std::set<std::string> settings;
            for (bool more = record.NextElement(name, false); more; more = record.NextElement(name, true)) {
                if (name != SourceEntryElement) {
                    // One block per settings key.
                    const std::string mark = EntryMark(record, name);
                    if (!NamesLostSettingsBlock(record, name) && (mark.empty() || settings.insert(mark).second))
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
    CountWhatCameBack(sourceBySlot);
    for (const auto& [slot, id] : sourceBySlot) {
        writer.BeginElement(SourceEntryElement, true);
        writer.AddAttributeInt64("index", slot);
        writer.AddTextInt64(id, false);
        writer.EndElement(false);
    }
    writer.EndElement(true);
    return WriteXmlText(m_output, TraceRecordBlockId, writer.GetOutputText());
}

void CRepairer::CountWhatCameBack(const std::map<uint32_t, uint32_t>& sourceBySlot)
{
    // The copy's signals and samples; of the damaged file's, every "Signal"
    // record the copy lacks, and index blocks that no record names beyond
    // those that records which lost every reference may have named.
    std::set<uint64_t> inCopy;
    m_recoveredSignals = 0;
    m_recoveredSamples = 0;
    for (const auto& [slot, id] : sourceBySlot) {
        for (uint32_t index : m_loadableSources[id]) {
            ++m_recoveredSignals;
            const auto samples = m_rebuiltIndexes.find(index);
            if (samples != m_rebuiltIndexes.end())
                m_recoveredSamples += samples->second;
        }
        const auto kept = m_keptSignalsBySource.find(id);
        if (kept != m_keptSignalsBySource.end())
            inCopy.insert(kept->second.begin(), kept->second.end());
    }
    uint32_t lostRecords = 0;
    for (uint64_t signal : m_seenSignals)
        lostRecords += inCopy.count(signal) == 0 ? 1 : 0;
    // Index blocks, and lost ones that samples name, that no record holds.
    uint32_t unnamedIndexes = 0;
    for (const auto& [id, kind] : m_salvagedKinds)
        unnamedIndexes += kind == BlockKind::SignalIndex && m_seenSignals.count(id) == 0 ? 1 : 0;
    for (const auto& [id, facts] : m_factsPerIndex)
        unnamedIndexes += id != 0 && !facts.empty() && m_salvagedKinds.count(id) == 0 && m_seenSignals.count(id) == 0;
    m_foundSignals = m_recoveredSignals + lostRecords +
                     (unnamedIndexes > m_signalsWithoutIndex ? unnamedIndexes - m_signalsWithoutIndex : 0);
}

} // namespace DM
