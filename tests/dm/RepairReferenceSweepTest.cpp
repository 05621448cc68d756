// Every block reference of every record of the five-signal trace changed,
// one at a time and in pairs, the way one bad word of a writer or memory
// changes it, and each damaged copy repaired: the copy holds no sample that
// the original does not hold under that signal at that stamp, each signal
// whose own index reference is unchanged keeps at least what the damaged
// file served of it, and the report counts what the copy holds and what it
// lost. Bench/Base and Bench/Dependent share their time blocks, and Bench/Base
// and Bus/Wide have the same shape and times.

#include "TraceTestSupport.h"

#include "TestPaths.h"
#include "dm/IndexEntry.h"

#include <map>
#include <random>
#include <set>

using namespace trace_test;
using blockfile_test::ReadAll;
using blockfile_test::WriteAll;

namespace {

using SignalSamples = std::map<std::wstring, std::vector<Sample>>;

std::filesystem::path FiveSignals()
{
    return std::filesystem::path(kvtest::SourceDir()) / "tests/dm/crash-files/repair-five-signal-original.kvtrace";
}

// Each signal's samples with value; empty when the trace does not open.
SignalSamples ReadWithValue(const std::filesystem::path& path)
{
    SignalSamples out;
    DM::Trace trace;
    if (trace.Open(path, false, true) != 0)
        return out;
    ForEachSignal(trace, [&](DM::Source& source, DM::Signal& signal) {
        std::vector<Sample>& kept = out[source.GetName() + L"/" + signal.GetName()];
        for (Sample& sample : ReadSamples(&signal))
            if ((sample.stamp & DM::NoValueFlag) == 0)
                kept.push_back(std::move(sample));
    });
    (void)trace.Close();
    return out;
}

// One block reference of a record: where its number stands in the record's
// text, the signal whose entry holds it (empty for the "Trace" record), and
// what it names.
struct Reference {
    uint32_t record;
    size_t at;
    size_t length;
    std::wstring signal;
    std::string element;
};

struct Trace {
    Bytes file;
    std::map<uint32_t, std::string> records;
    std::vector<Reference> references;
    std::map<uint8_t, std::vector<uint32_t>> idsOfKind;
    // Each signal's index block, and the data and time blocks that start and
    // end a signal.
    std::map<std::wstring, uint32_t> indexes;
    std::set<uint32_t> endData;
    std::set<uint32_t> endTimes;
};

Trace Inspect(const std::filesystem::path& path)
{
    Trace t;
    t.file = ReadAll(path);
    for (const BlockInfo& block : WalkBlocks(t.file)) {
        t.idsOfKind[block.kind].push_back(block.id);
        if (block.kind == DM::BlockKind::Xml)
            t.records[block.id] = XmlTextOf(t.file, block);
    }
    for (const auto& [id, text] : t.records) {
        std::string source;
        if (const size_t name = text.find("<Name>"); name != std::string::npos && text.find("<Source>") != std::string::npos)
            source = text.substr(name + 6, text.find('<', name + 6) - name - 6);
        std::wstring signal;
        for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
            if (text.compare(at, 8, "<Signal ") == 0) {
                const size_t name = text.find("<Name>", at) + 6;
                const std::string n = source + "/" + text.substr(name, text.find('<', name) - name);
                signal.assign(n.begin(), n.end());
            }
            for (const char* element : {"DirBlockId", "DataBlockId", "TimeBlockId", "SourceConfigBlockId"}) {
                const std::string tag = std::string("<") + element;
                if (text.compare(at, tag.size(), tag) != 0 || (text[at + tag.size()] != '>' && text[at + tag.size()] != ' '))
                    continue;
                const size_t begin = text.find('>', at) + 1;
                const size_t length = text.find('<', begin) - begin;
                t.references.push_back({id, begin, length, signal, element});
                if (std::string(element) == "DirBlockId")
                    t.indexes[signal] = static_cast<uint32_t>(std::stoul(text.substr(begin, length)));
            }
        }
    }
    DM::BlockManager blocks;
    EXPECT_EQ(blocks.OpenFile(path, false, true), 0u);
    for (const auto& [signal, id] : t.indexes) {
        DM::Block index(0, 0, 0);
        EXPECT_EQ(blocks.ReadBlock(id, index), 0u);
        for (const uint32_t at : {0u, index.GetLength() - DM::IndexEntry::Size}) {
            const DM::IndexEntry entry = DM::IndexEntry::Read(index.GetData() + at);
            t.endData.insert(entry.dataBlockId);
            t.endTimes.insert(entry.timeBlockId);
        }
    }
    EXPECT_EQ(blocks.CloseFile(false), 0u);
    return t;
}

// What one reference is set to: none, every index, the data or time blocks
// that start and end each signal, a block of another kind, and one the file
// does not hold.
std::vector<uint32_t> ValuesFor(const Trace& t, const Reference& r)
{
    const auto of = [&](uint8_t kind) {
        const auto found = t.idsOfKind.find(kind);
        return found != t.idsOfKind.end() ? found->second : std::vector<uint32_t>{};
    };
    std::vector<uint32_t> values{0, 999};
    const auto add = [&](const std::vector<uint32_t>& ids) { values.insert(values.end(), ids.begin(), ids.end()); };
    if (r.element == "DirBlockId") {
        add(of(DM::BlockKind::SignalIndex));
        values.push_back(*t.endData.begin());
        values.push_back(*t.endTimes.begin());
    } else if (r.element == "DataBlockId") {
        add({t.endData.begin(), t.endData.end()});
        values.push_back(of(DM::BlockKind::SignalIndex).front());
    } else if (r.element == "TimeBlockId") {
        add({t.endTimes.begin(), t.endTimes.end()});
        values.push_back(of(DM::BlockKind::SharedTimeList).front());
    } else {
        add(of(DM::BlockKind::Xml));
    }
    return values;
}

struct Change {
    const Reference* reference;
    uint32_t value;
};

// The damaged file: each record stored again with its references changed.
void WriteDamaged(const Trace& t, const std::vector<Change>& changes, const std::filesystem::path& path)
{
    WriteAll(path, t.file);
    std::map<uint32_t, std::string> texts;
    // From the last position on, so that earlier positions stay where they are.
    std::vector<Change> ordered = changes;
    std::sort(ordered.begin(), ordered.end(),
              [](const Change& a, const Change& b) { return a.reference->at > b.reference->at; });
    for (const Change& c : ordered) {
        auto [text, added] = texts.try_emplace(c.reference->record, t.records.at(c.reference->record));
        text->second.replace(c.reference->at, c.reference->length, std::to_string(c.value));
    }
    DM::BlockManager blocks;
    ASSERT_EQ(blocks.OpenFile(path, false, false), 0u);
    for (const auto& [id, text] : texts) {
        DM::Block record(id, DM::BlockKind::Xml, DM::CompressorId::Zlib);
        std::copy(text.c_str(), text.c_str() + text.size() + 1, record.Resize(static_cast<uint32_t>(text.size() + 1)));
        ASSERT_EQ(blocks.WriteBlock(record), 0u);
    }
    ASSERT_EQ(blocks.CloseFile(false), 0u);
}

std::string Describe(const std::vector<Change>& changes)
{
    std::string what;
    for (const Change& c : changes) {
        const std::string signal(c.reference->signal.begin(), c.reference->signal.end());
        what += (what.empty() ? "" : " and ") + (signal.empty() ? std::string("Trace") : signal) + "'s " +
                c.reference->element + " " + std::to_string(c.value);
    }
    return what;
}

class RepairReferenceSweep : public blockfile_test::ScratchFolder {
protected:
    void ExpectSoundCopy(const Trace& t, const SignalSamples& original, const std::vector<Change>& changes)
    {
        SCOPED_TRACE(Describe(changes));
        const auto damaged = Path("damaged.kvtrace");
        const auto repaired = Path("repaired.kvtrace");
        std::filesystem::remove(repaired);
        ASSERT_NO_FATAL_FAILURE(WriteDamaged(t, changes, damaged));
        const SignalSamples served = ReadWithValue(damaged);
        DM::CRepairer repairer;
        ASSERT_NO_FATAL_FAILURE(RepairToTheEnd(repairer, damaged, repaired));
        const SignalSamples copy = ReadWithValue(repaired);

        // Nothing stands under a signal, or at a stamp, where the original
        // does not hold it, and nothing twice.
        uint64_t held = 0;
        for (const auto& [name, samples] : copy) {
            SCOPED_TRACE(name);
            const auto source = original.find(name);
            ASSERT_NE(source, original.end()) << "a signal the original does not hold";
            std::map<int64_t, Bytes> byStamp;
            for (const Sample& s : source->second)
                byStamp[s.stamp] = s.bytes;
            std::set<int64_t> seen;
            for (const Sample& s : samples) {
                const auto there = byStamp.find(s.stamp);
                ASSERT_NE(there, byStamp.end()) << "a sample at a stamp the original does not hold there";
                ASSERT_EQ(there->second, s.bytes) << "another signal's value, or another sample's";
                ASSERT_TRUE(seen.insert(s.stamp).second) << "a sample twice";
            }
            held += samples.size();
        }
        // A signal whose own index reference is unchanged keeps what the
        // damaged file served of it, also where another record's changed
        // reference names its index: the file tells the two apart.
        std::set<std::wstring> floorless;
        for (const Change& c : changes)
            if (c.reference->element == "DirBlockId")
                floorless.insert(c.reference->signal);
        for (const auto& [name, samples] : served) {
            if (floorless.count(name) != 0)
                continue;
            SCOPED_TRACE(name);
            const auto kept = copy.find(name);
            ASSERT_NE(kept, copy.end()) << "a signal the damaged file served is gone";
            std::set<std::pair<int64_t, Bytes>> keptSamples;
            for (const Sample& s : kept->second)
                keptSamples.insert({s.stamp, s.bytes});
            for (const Sample& s : samples)
                ASSERT_EQ(keptSamples.count({s.stamp, s.bytes}), 1u) << "a sample the damaged file served is gone";
        }
        // Only records changed: the damaged file holds every sample of the
        // original, and the report counts those the copy lacks.
        uint64_t all = 0;
        for (const auto& [name, samples] : original)
            all += samples.size();
        EXPECT_EQ(repairer.GetRecoveredSignalCount(), copy.size());
        EXPECT_EQ(repairer.GetFoundSignalCount(), original.size());
        EXPECT_EQ(repairer.GetRecoveredSampleCount(), held);
        EXPECT_EQ(repairer.GetFoundSampleCount(), all);
    }
};

TEST_F(RepairReferenceSweep, EveryReferenceChangedAloneAndInPairsGivesNoSampleToAnotherSignal)
{
    const Trace t = Inspect(FiveSignals());
    const SignalSamples original = ReadWithValue(FiveSignals());
    ASSERT_EQ(original.size(), 5u);
    ASSERT_EQ(t.references.size(), 17u) << "three of each of five signals, and two sources";
    std::vector<Change> singles;
    for (const Reference& r : t.references) {
        const std::string now = t.records.at(r.record).substr(r.at, r.length);
        for (uint32_t value : ValuesFor(t, r))
            if (std::to_string(value) != now)
                singles.push_back({&r, value});
    }
    for (const Change& change : singles)
        ExpectSoundCopy(t, original, {change});
    // Pairs of changes to two references, drawn with a fixed seed. One
    // record naming another signal's index while that signal's record names
    // none is a swap that no reference of the file contradicts (the damaged
    // file serves it so): such pairs are left out.
    const auto names = [&](const Change& c, const std::wstring& signal) {
        return c.reference->element == "DirBlockId" && t.indexes.count(signal) != 0 && c.value == t.indexes.at(signal);
    };
    const auto swaps = [&](const Change& a, const Change& b) {
        return b.reference->element == "DirBlockId" && names(a, b.reference->signal);
    };
    std::mt19937 random(89);
    for (int i = 0; i < 100; ++i) {
        const Change& a = singles[random() % singles.size()];
        const Change& b = singles[random() % singles.size()];
        if (a.reference != b.reference && !swaps(a, b) && !swaps(b, a))
            ExpectSoundCopy(t, original, {a, b});
    }
    // Pairs of changes to two references of one record, as one damaged
    // write of it leaves them.
    for (int i = 0; i < 100; ++i) {
        const Change& a = singles[random() % singles.size()];
        std::vector<const Change*> sameRecord;
        for (const Change& c : singles)
            if (c.reference != a.reference && c.reference->record == a.reference->record)
                sameRecord.push_back(&c);
        const Change& b = *sameRecord[random() % sameRecord.size()];
        if (!swaps(a, b) && !swaps(b, a))
            ExpectSoundCopy(t, original, {a, b});
    }
}

} // namespace
