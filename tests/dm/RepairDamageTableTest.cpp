// Records and blocks of a closed trace damaged one at a time, the way a
// faulty writer or memory stores them again with valid checksums, each
// repaired and its copy compared with the undamaged original: every sample
// the damage left sound comes back with its stamp and value, nothing else
// comes back, and the report says whether all did.

#include "TraceTestSupport.h"

#include "core/TextHelpers.h"

#include "dm/Compressors.h"
#include "dm/IndexEntry.h"
#include "dm/TimeBlockHeader.h"
#include "dm/XmlBlock.h"

#include <functional>
#include <optional>
#include <map>
#include <ostream>

using namespace trace_test;
using blockfile_test::ReadAll;
using blockfile_test::WriteAll;

namespace {

using SignalSamples = std::map<std::wstring, std::vector<Sample>>;

uint32_t VaryingSize(int64_t k)
{
    return static_cast<uint32_t>(1 + k % 7);
}

// Three sources: "Bus" with signals of 8-byte, 1-byte and varying samples
// and one more of 8-byte samples half a period later, "Bench" with a time
// base of 8-byte samples and a 2-byte signal sharing its stamps, "Cab" with
// a REAL and a signed integer; 400 samples each, 1 ms apart, in blocks of
// about 800 bytes.
void WriteSampleTrace(const std::filesystem::path& path)
{
    const uint32_t savedTarget = DM::DataBlockTarget;
    DM::DataBlockTarget = 804;
    DM::Trace trace;
    ASSERT_EQ(trace.Open(path, true, false), 0u);
    DM::Source* bus = nullptr;
    DM::Source* bench = nullptr;
    DM::Source* cab = nullptr;
    ASSERT_EQ(trace.AddSource(bus, L"Bus", L"CAN", 1), 0u);
    ASSERT_EQ(trace.AddSource(bench, L"Bench", L"IO", 0), 0u);
    ASSERT_EQ(trace.AddSource(cab, L"Cab", L"IO", 0), 0u);
    DM::Signal *wide = nullptr, *narrow = nullptr, *varying = nullptr, *twin = nullptr, *base = nullptr,
               *dependent = nullptr, *level = nullptr, *offset = nullptr;
    ASSERT_EQ(bus->AddSignal(wide, L"Wide", 13, 8, false), 0u);
    ASSERT_EQ(bus->AddSignal(narrow, L"Narrow", 2, 1, false), 0u);
    ASSERT_EQ(bus->AddSignal(varying, L"Varying", 21, -1, true), 0u);
    ASSERT_EQ(bus->AddSignal(twin, L"Twin", 13, 8, false), 0u);
    ASSERT_EQ(bench->AddSignal(base, L"Base", 13, 8, false), 0u);
    ASSERT_EQ(bench->AddSignal(dependent, L"Dependent", 6, 2, false), 0u);
    ASSERT_EQ(cab->AddSignal(level, L"Level", 10, 4, false), 0u);
    ASSERT_EQ(cab->AddSignal(offset, L"Offset", 7, 2, false), 0u);
    ASSERT_EQ(base->ShareTimeWith(0), 0u);
    ASSERT_EQ(dependent->ShareTimeWith(0), 0u);
    const auto halfLater = [](int64_t k) { return RegularStamp(k) + Period / 2; };
    for (int64_t k = 0; k < 400; ++k) {
        Append(wide, 0, k, 1, 8, RegularStamp);
        Append(narrow, 1, k, 1, 1, RegularStamp);
        const Bytes v = ValueOf(2, k, VaryingSize(k));
        ASSERT_EQ(varying->AddSample(v.data(), VaryingSize(k), RegularStamp(k)), 0u);
        Append(twin, 5, k, 1, 8, halfLater);
        Append(base, 3, k, 1, 8, RegularStamp);
        Append(dependent, 4, k, 1, 2, RegularStamp);
        Append(level, 6, k, 1, 4, RegularStamp);
        Append(offset, 7, k, 1, 2, RegularStamp);
    }
    ASSERT_EQ(trace.Close(), 0u);
    DM::DataBlockTarget = savedTarget;
}

SignalSamples ReadAllSignals(const std::filesystem::path& path)
{
    SignalSamples out;
    DM::Trace trace;
    if (trace.Open(path, false, true) != 0)
        return out;
    ForEachSignal(trace, [&](DM::Source&, DM::Signal& signal) {
        std::vector<Sample>& samples = out[signal.GetName()] = ReadSamples(&signal);
        EXPECT_EQ(signal.GetSampleCount(), static_cast<int64_t>(samples.size())) << "claims only what it reads";
    });
    (void)trace.Close();
    return out;
}

// Where the blocks of the original lie: records by source name, and the
// entries of each signal's index by signal name.
struct Layout {
    std::map<std::wstring, uint32_t> records;
    std::map<std::wstring, std::vector<DM::IndexEntry>> entries;
    std::map<std::wstring, uint32_t> indexes;
    // The owner word of each time block: its data block, or a shared one's list.
    std::map<uint32_t, uint32_t> owners;
};

Layout LayoutOf(const std::filesystem::path& path)
{
    Layout layout;
    DM::Trace trace;
    EXPECT_EQ(trace.Open(path, false, true), 0u);
    ForEachSignal(trace, [&](DM::Source& source, DM::Signal& signal) {
        layout.records[source.GetName()] = source.GetBlockId();
        layout.indexes[signal.GetName()] = signal.GetIndexBlockId();
        DM::Block* index = nullptr;
        ASSERT_EQ(trace.GetBlockManager().AccessBlock(signal.GetIndexBlockId(), index, DM::AccessMode::Read), 0u);
        for (uint32_t at = 0; at + DM::IndexEntry::Size <= index->GetLength(); at += DM::IndexEntry::Size)
            layout.entries[signal.GetName()].push_back(DM::IndexEntry::Read(index->GetData() + at));
        trace.GetBlockManager().ReleaseBlock(index, DM::AccessMode::Read, false);
        for (const DM::IndexEntry& entry : layout.entries[signal.GetName()]) {
            DM::Block* time = nullptr;
            ASSERT_EQ(trace.GetBlockManager().AccessBlock(entry.timeBlockId, time, DM::AccessMode::Read), 0u);
            layout.owners[entry.timeBlockId] = DM::LoadLE32(time->GetData());
            trace.GetBlockManager().ReleaseBlock(time, DM::AccessMode::Read, false);
        }
    });
    EXPECT_EQ(trace.Close(), 0u);
    return layout;
}

std::string AsText(const Bytes& payload)
{
    return std::string(payload.begin(), payload.end());
}

Bytes AsPayload(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The record with the first occurrence of what replaced by with.
std::function<Bytes(Bytes, const Layout&)> Replace(std::string what, std::string with)
{
    return [what, with](Bytes payload, const Layout&) {
        std::string text = AsText(payload);
        const size_t at = text.find(what);
        EXPECT_NE(at, std::string::npos) << what;
        if (at != std::string::npos)
            text.replace(at, what.size(), with);
        return AsPayload(text);
    };
}

// The first "DirBlockId" of a record names the block id gives.
Bytes NameIndex(Bytes payload, uint32_t id)
{
    std::string text = AsText(payload);
    const size_t at = text.find("<DirBlockId>") + 12;
    text.replace(at, text.find('<', at) - at, std::to_string(id));
    return AsPayload(text);
}

// Stamp number i of a time block, as stored.
void SetStamp(Bytes& payload, int64_t i, int64_t stamp)
{
    DM::StoreLE64(payload.data() + DM::TimeBlockHeader::Length + 8 * i, static_cast<uint64_t>(stamp));
}

// Stores the block again holding what change makes of its payload, deflated
// as it stands (the time coder would keep only stamps in order).
void StoreAgain(const std::filesystem::path& path, uint32_t id,
                const std::function<Bytes(Bytes, const Layout&)>& change, const Layout& layout)
{
    DM::BlockManager blocks;
    blocks.SetCompressor(DM::CompressorId::TimeZlib, &DM::GetZlibTimeCompression());
    ASSERT_EQ(blocks.OpenFile(path, false, false), 0u);
    DM::Block block(0, 0, 0);
    ASSERT_EQ(blocks.ReadBlock(id, block), 0u);
    const Bytes changed = change(Bytes(block.GetData(), block.GetData() + block.GetLength()), layout);
    DM::Block rewritten(id, block.GetKind(), DM::CompressorId::Zlib);
    std::copy(changed.begin(), changed.end(), rewritten.Resize(static_cast<uint32_t>(changed.size())));
    ASSERT_EQ(blocks.WriteBlock(rewritten), 0u);
    ASSERT_EQ(blocks.CloseFile(false), 0u);
}

// What the report says the copy lacks of what the damaged file held.
struct Shortfall {
    uint32_t signals = 0;
    uint64_t samples = 0;
};

using BlockOf = std::function<uint32_t(const Layout&)>;
using Change = std::function<Bytes(Bytes, const Layout&)>;

// One block damaged: stored again as the change makes it, or, without a
// change, lost with all its copies.
struct Hit {
    BlockOf block;
    Change change;
};

struct Damage {
    std::string what;
    // The block to store again: a source's record, or the index, data or
    // time block of a signal's entry.
    BlockOf block;
    Change change;
    // Samples of the original that do not come back, by signal.
    std::map<std::wstring, std::function<bool(int64_t)>> lost;
    // Signals that do not come back at all.
    std::vector<std::wstring> gone;
    // Samples that damage moved or whose record it broke are still held by
    // the damaged file: the report counts them. Samples it took the stamps
    // or values of are no longer there to be found.
    Shortfall shortfall;
    // Left as a writer killed before the close leaves it: no directory, and
    // records saved before the last samples.
    bool crashed = false;
    // A second block damaged, done after the first.
    std::optional<Hit> also = std::nullopt;
    // Signals the copy names anew, by their name in the original.
    std::map<std::wstring, std::wstring> renamed = {};
};

// A lost block: no copy of it reads.
const Change Lost = nullptr;

void PrintTo(const Damage& damage, std::ostream* out)
{
    *out << damage.what;
}

auto Record(const wchar_t* source)
{
    return [source](const Layout& l) { return l.records.at(source); };
}
auto TimeOf(const wchar_t* signal, size_t entry)
{
    return [signal, entry](const Layout& l) { return l.entries.at(signal).at(entry).timeBlockId; };
}
auto DataOf(const wchar_t* signal, size_t entry)
{
    return [signal, entry](const Layout& l) { return l.entries.at(signal).at(entry).dataBlockId; };
}
auto IndexOf(const wchar_t* signal)
{
    return [signal](const Layout& l) { return l.indexes.at(signal); };
}
// The shared-time list that the time block of a signal's entry names.
auto ListOf(const wchar_t* signal, size_t entry)
{
    return [signal, entry](const Layout& l) { return l.owners.at(l.entries.at(signal).at(entry).timeBlockId); };
}
// One bit of the word at offset flipped.
auto FlipBit(size_t offset, unsigned bit)
{
    return [offset, bit](Bytes p, const Layout&) {
        p.at(offset + bit / 8) ^= static_cast<uint8_t>(1u << (bit % 8));
        return p;
    };
}
auto Only(int64_t lost)
{
    return [lost](int64_t k) { return k == lost; };
}
auto From(int64_t first)
{
    return [first](int64_t k) { return k >= first; };
}

// A time block that names another first sample: that of the block before
// it, of the block after it, or a number of its own.
enum class Neighbour { Before, After };
auto FirstSampleOf(const wchar_t* signal, size_t entry, Neighbour neighbour)
{
    return [=](Bytes p, const Layout& l) {
        const auto& entries = l.entries.at(signal);
        DM::StoreLE64(p.data() + 4,
                      static_cast<uint64_t>(entries.at(neighbour == Neighbour::Before ? entry - 1 : entry + 1).firstSample));
        return p;
    };
}
auto FirstSample(int64_t first)
{
    return [first](Bytes p, const Layout&) {
        DM::StoreLE64(p.data() + 4, static_cast<uint64_t>(first));
        return p;
    };
}

// A signal's record cut from inside its sample count to inside its index
// reference, as a torn write leaves it.
auto CutCountAndIndexOf(std::string signal)
{
    return [signal](Bytes p, const Layout&) {
        std::string text = AsText(p);
        const size_t named = text.find("<Name>" + signal + "</Name>");
        const size_t count = text.find("<Samples>", named);
        const size_t index = text.find("</DirBlockId>", count);
        EXPECT_NE(index, std::string::npos) << signal;
        if (index != std::string::npos)
            text.erase(count + 4, index + 5 - (count + 4));
        return AsPayload(text);
    };
}

// The text of a signal's element in its record given by what the layout says.
auto SignalElementOf(std::string signal, std::string element, std::function<std::string(const Layout&)> value)
{
    return [=](Bytes p, const Layout& l) {
        std::string text = AsText(p);
        const size_t named = text.find("<Name>" + signal + "</Name>");
        const size_t at = text.find("<" + element + ">", named);
        EXPECT_NE(at, std::string::npos) << signal << " " << element;
        if (named != std::string::npos && at != std::string::npos) {
            const size_t begin = at + element.size() + 2;
            text.replace(begin, text.find('<', begin) - begin, value(l));
        }
        return AsPayload(text);
    };
}

// One id field of an index entry set to what the layout gives.
auto EntryField(size_t entry, uint32_t offset, BlockOf id)
{
    return [=](Bytes p, const Layout& l) {
        DM::StoreLE32(p.data() + entry * DM::IndexEntry::Size + offset, id(l));
        return p;
    };
}

// The owner word of a data block naming the index that the layout gives.
auto OwnerWord(BlockOf index)
{
    return [=](Bytes p, const Layout& l) {
        DM::StoreLE32(p.data(), index(l));
        return p;
    };
}

auto Between(int64_t first, int64_t end)
{
    return [=](int64_t k) { return k >= first && k < end; };
}

constexpr int64_t FarOut = 0x000000FFFF000000;

// A time block with stamp i cut out: the stamps after it move up one.
auto CutStamp(int64_t i)
{
    return [i](Bytes p, const Layout&) {
        const auto at = p.begin() + DM::TimeBlockHeader::Length + 8 * i;
        p.erase(at, at + 8);
        return p;
    };
}

// A data block of fixed-size samples with value i stored twice.
auto RepeatValue(int64_t i, uint32_t size)
{
    return [i, size](Bytes p, const Layout&) {
        const auto at = p.begin() + 4 + i * size;
        const Bytes value(at, at + size);
        p.insert(at, value.begin(), value.end());
        return p;
    };
}


const Damage Damages[] = {
    {"trace record: a source entry's tag broken", [](const Layout&) { return 1u; },
     Replace("<SourceConfigBlockId index=\"1\"", "<SourceConfig#BlockId index=\"1\""), {}, {}, {}},
    {"trace record: cut in half",
     [](const Layout&) { return 1u; }, [](Bytes p, const Layout&) { p.resize(p.size() / 2); return p; }, {}, {}, {}},
    {"source record: a control byte in the indent", Record(L"Bus"), Replace("\t<Name>Narrow", "\x19<Name>Narrow"), {},
     {}, {}},
    {"source record: a signal's line break become a vertical tab", Record(L"Bus"),
     Replace("<Signal index=\"1\">\n", "<Signal index=\"1\">\x0B"), {}, {}, {}},
    {"source record: a signal's end tag broken", Record(L"Bus"), Replace("</Signal>", "</Sig>"), {}, {}, {}},
    {"source record: a NUL in the middle", Record(L"Bus"), Replace("<Type>", std::string("\0<Type>", 7)), {}, {}, {}},
    {"source record: counts and times garbled", Record(L"Bus"),
     [](Bytes p, const Layout& l) {
         return Replace("<Samples>400<", "<Samples>4x0<")(Replace("<MaxTime>", "<MaxTime>9")(std::move(p), l), l);
     },
     {}, {}, {}},
    // A last time that one flipped bit made earlier cuts no stamp that goes
    // on in step with those before it.
    {"source record: a signal's last time a bit too early", Record(L"Bus"),
     Replace("399000001</MaxTime>", "319000001</MaxTime>"), {}, {}, {}},
    {"source record: bytes of its name no longer UTF-8", Record(L"Bench"), Replace("<Name>Bench<", "<Name>Be\xff\xfeh<"),
     {}, {}, {}},
    // Its samples stay, under a name that says it was lost.
    {"source record: a signal's name lost", Record(L"Bus"), Replace("<Name>Narrow</Name>", "<Nme>Narrow</Nme>"), {},
     {}, {}, false, std::nullopt, {{L"Narrow", L"Recovered signal 1 (name lost)"}}},
    // No type alone has 1-byte samples: a guessed one would show the values
    // as what they are not, so the signal is left out and counted.
    {"source record: a signal's type and slot lost", Record(L"Bus"),
     [](Bytes p, const Layout& l) {
         return Replace("<Type>2</Type>", "<Tpe>2</Tpe>")(Replace("<Signal index=\"1\">", "<Signal>")(std::move(p), l), l);
     },
     {}, {L"Narrow"}, {1, 400}},
    {"source record: a DOUBLE's type lost", Record(L"Bus"), Replace("<Type>13</Type>", "<Tpe>13</Tpe>"), {}, {L"Wide"},
     {1, 400}},
    {"source record: a REAL's type lost", Record(L"Cab"), Replace("<Type>10</Type>", "<Tpe>10</Tpe>"), {}, {L"Level"},
     {1, 400}},
    {"source record: a signed integer's type lost", Record(L"Cab"), Replace("<Type>7</Type>", "<Tpe>7</Tpe>"), {},
     {L"Offset"}, {1, 400}},
    // The digits a damaged text starts with are no type.
    {"source record: a type's text left with more than its number", Record(L"Bus"),
     Replace("<Type>13</Type>", "<Type>1yingSize>0</Type>"), {}, {L"Wide"}, {1, 400}},
    // Its type and its blocks agree on the size.
    {"source record: a sample size lost", Record(L"Bus"), Replace("<SampleSize>8</SampleSize>", "<SampleWize>8</SampleWize>"),
     {}, {}, {}},
    // Narrow's data and time block still name its index; nothing else names
    // Wide's but its first time.
    {"source record: a signal's sample count and index reference cut", Record(L"Bus"), CutCountAndIndexOf("Narrow"), {},
     {}, {}},
    {"source record: a full signal's sample count and index reference cut", Record(L"Bus"), CutCountAndIndexOf("Wide"),
     {}, {}, {}},
    // Wide names Narrow's index; each keeps its own, which its blocks name.
    {"source record: an index of another signal's size", Record(L"Bus"),
     [](Bytes p, const Layout& l) { return NameIndex(std::move(p), l.indexes.at(L"Narrow")); }, {}, {}, {}},
    {"source record: an index naming a time block", Record(L"Bench"),
     [](Bytes p, const Layout& l) { return NameIndex(std::move(p), l.entries.at(L"Wide")[0].timeBlockId); }, {}, {},
     {}},
    {"time block: one stamp out of order", TimeOf(L"Wide", 1),
     [](Bytes p, const Layout&) { SetStamp(p, 30, RegularStamp(7)); return p; }, {{L"Wide", Only(130)}}, {}, {0, 1}},
    {"time block: stamps garbage from one on", TimeOf(L"Wide", 3),
     [](Bytes p, const Layout&) {
         for (int64_t i = 60; i < 100; ++i)
             SetStamp(p, i, (int64_t{0x3A} << 56) + i);
         return p;
     },
     {{L"Wide", From(360)}}, {}, {0, 40}},
    // Without the close's records nothing bounds the stamps but the next
    // block, as heavy as this one.
    {"time block: stamps garbage in order from one on, not closed", TimeOf(L"Wide", 2),
     [](Bytes p, const Layout&) {
         for (int64_t i = 60; i < 100; ++i)
             SetStamp(p, i, (int64_t{0x3A} << 56) + i);
         return p;
     },
     {{L"Wide", [](int64_t k) { return k >= 260 && k < 300; }}}, {}, {0, 40}, true},
    // Nor a last block, but the times the sound blocks of the trace span.
    {"last time block: stamps garbage in order far beyond the trace, not closed", TimeOf(L"Wide", 3),
     [](Bytes p, const Layout&) {
         for (int64_t i = 60; i < 100; ++i)
             SetStamp(p, i, (int64_t{0x3A} << 56) + i);
         return p;
     },
     {{L"Wide", From(360)}}, {}, {0, 40}, true},
    // 99 stamps are left, 39 of them shifted out of their words; 34 of
    // those read as flagged without value, and so are no samples.
    {"time block: four bytes cut among the stamps", TimeOf(L"Wide", 1),
     [](Bytes p, const Layout&) {
         const auto at = p.begin() + DM::TimeBlockHeader::Length + 8 * 60 + 3;
         p.erase(at, at + 4);
         return p;
     },
     {{L"Wide", [](int64_t k) { return k >= 160 && k < 200; }}}, {}, {0, 5}},
    {"time block: its data block's id garbled", TimeOf(L"Narrow", 0),
     [](Bytes p, const Layout&) { DM::StoreLE32(p.data(), 0xCAFEF00D); return p; }, {}, {}, {}},
    // Values without stamps are no samples.
    {"time block: all but its header's first bytes cut off", TimeOf(L"Wide", 1),
     [](Bytes p, const Layout&) { p.resize(3); return p; }, {{L"Wide", [](int64_t k) { return k >= 100 && k < 200; }}},
     {}, {}},
    {"time block: first-sample number wrong", TimeOf(L"Wide", 2), FirstSample(777), {}, {}, {}},
    {"time block: first-sample number the block before's", TimeOf(L"Wide", 2),
     FirstSampleOf(L"Wide", 2, Neighbour::Before), {}, {}, {}},
    {"time block: first-sample number the block after's", TimeOf(L"Wide", 2),
     FirstSampleOf(L"Wide", 2, Neighbour::After), {}, {}, {}},
    {"time block: first-sample number 0", TimeOf(L"Wide", 3), FirstSample(0), {}, {}, {}},
    {"time block: first-sample number far out", TimeOf(L"Wide", 1), FirstSample(FarOut), {}, {}, {}},
    {"varying time block: first-sample number the block before's", TimeOf(L"Varying", 1),
     FirstSampleOf(L"Varying", 1, Neighbour::Before), {}, {}, {}},
    {"varying time block: first-sample number the block after's", TimeOf(L"Varying", 1),
     FirstSampleOf(L"Varying", 1, Neighbour::After), {}, {}, {}},
    {"varying time block: first-sample number 0", TimeOf(L"Varying", 2), FirstSample(0), {}, {}, {}},
    {"varying time block: first-sample number far out", TimeOf(L"Varying", 1), FirstSample(FarOut), {}, {}, {}},
    {"shared time block: first-sample number far out", TimeOf(L"Base", 2), FirstSample(FarOut), {}, {}, {}},
    {"time block: a varying signal's stamp out of order", TimeOf(L"Varying", 0),
     [](Bytes p, const Layout&) { SetStamp(p, 5, RegularStamp(1)); return p; }, {{L"Varying", Only(5)}}, {}, {0, 1}},
    // The index entries still pair each data block with its time block:
    // one bit of a list, or of the owner word naming it, costs no sample.
    {"shared-time list: one bit of an entry", ListOf(L"Base", 1), FlipBit(0, 27), {}, {}, {}},
    {"shared-time list: one bit of its second entry", ListOf(L"Base", 2), FlipBit(4, 2), {}, {}, {}},
    {"shared-time list: two bytes cut from its first entry", ListOf(L"Base", 2),
     [](Bytes p, const Layout&) { p.erase(p.begin() + 1, p.begin() + 3); return p; }, {}, {}, {}},
    {"shared time block: one bit of its owner word naming no block", TimeOf(L"Base", 1), FlipBit(0, 27), {}, {}, {}},
    {"shared time block: one bit of its owner word naming another block", TimeOf(L"Base", 1), FlipBit(0, 0), {}, {},
     {}},
    {"shared time block: one bit of its owner word naming another block, not closed", TimeOf(L"Base", 2),
     FlipBit(0, 1), {}, {}, {}, true},
    // Two words of one pairing damaged: where the index entries still pair
    // the blocks and the stamps fit, the samples stay.
    {"pair: one bit of a list's entry, and its shared time block's first-sample number 0", ListOf(L"Base", 3),
     FlipBit(4, 7), {}, {}, {}, false, Hit{TimeOf(L"Base", 3), FirstSample(0)}},
    {"pair: a shared time block's owner word naming no block, and its data block's naming another index",
     TimeOf(L"Base", 3), FlipBit(0, 23), {}, {}, {}, false, Hit{DataOf(L"Base", 3), OwnerWord(IndexOf(L"Twin"))}},
    {"shared time block: one stamp out of order", TimeOf(L"Base", 2),
     [](Bytes p, const Layout&) { SetStamp(p, 50, RegularStamp(3)); return p; },
     {{L"Base", Only(250)}, {L"Dependent", Only(250)}},
     {}, {0, 2}},
    // In a closed file a data block with fewer values than its stamps lost
    // bytes somewhere, and which of its values stand at which stamps cannot
    // be told: the 40 samples it holds are lost. A killed writer leaves
    // such blocks whole, its time block ahead of them: stamps without values
    // are no samples.
    {"data block: cut short", DataOf(L"Wide", 0), [](Bytes p, const Layout&) { p.resize(4 + 8 * 40); return p; },
     {{L"Wide", Between(0, 100)}}, {}, {0, 40}},
    // A time base holds a value for each of its stamps; one short of them
    // in a closed file, where the record does not end it there, lost one
    // somewhere.
    {"data block: a time base's last one a sample short", DataOf(L"Base", 3),
     [](Bytes p, const Layout&) { p.erase(p.begin() + 4 + 8 * 20, p.begin() + 4 + 8 * 21); return p; },
     {{L"Base", From(300)}}, {}, {0, 99}},
    {"data block: cut short, not closed", DataOf(L"Wide", 0),
     [](Bytes p, const Layout&) { p.resize(4 + 8 * 40); return p; }, {{L"Wide", Between(40, 100)}}, {}, {}, true},
    // A block that holds no whole number of samples holds none: where the
    // bytes came in, the values after them are shifted.
    {"data block: grown past its samples", DataOf(L"Wide", 1),
     [](Bytes p, const Layout&) { p.insert(p.end(), 13, 0x5A); return p; }, {{L"Wide", Between(100, 200)}}, {},
     {0, 100}},
    // The index of a 2-byte signal naming a block of 8-byte samples takes
    // nothing of it: the block's own references give it to Wide.
    {"index block: an entry naming a data block of another size", IndexOf(L"Dependent"),
     EntryField(1, DM::IndexEntry::DataBlockIdOffset, DataOf(L"Wide", 1)), {}, {}, {}},
    // Two damages at once. Values without stamps are no samples; a block
    // whose references cannot be reconciled is lost, and counted.
    {"pair: an index entry naming the next time block, and its own lost", IndexOf(L"Wide"),
     EntryField(1, DM::IndexEntry::TimeBlockIdOffset, TimeOf(L"Wide", 2)), {{L"Wide", Between(100, 200)}}, {}, {},
     false, Hit{TimeOf(L"Wide", 1), Lost}},
    {"pair: another signal's entry naming a data block whose time block is lost", IndexOf(L"Twin"),
     EntryField(1, DM::IndexEntry::DataBlockIdOffset, DataOf(L"Wide", 1)), {{L"Wide", Between(100, 200)}}, {}, {},
     false, Hit{TimeOf(L"Wide", 1), Lost}},
    {"pair: an index lost and a data block's owner word naming another index", IndexOf(L"Wide"), Lost,
     {{L"Wide", Between(100, 200)}}, {}, {0, 100}, false, Hit{DataOf(L"Wide", 1), OwnerWord(IndexOf(L"Twin"))}},
    {"pair: an index lost and a data block's owner word naming another index, not closed", IndexOf(L"Wide"), Lost,
     {{L"Wide", Between(100, 200)}}, {}, {0, 100}, true, Hit{DataOf(L"Wide", 1), OwnerWord(IndexOf(L"Twin"))}},
    // One flipped bit of an owner word can name another signal's block.
    {"data block: its owner word naming another signal's index", DataOf(L"Wide", 1),
     [](Bytes p, const Layout& l) { DM::StoreLE32(p.data(), l.indexes.at(L"Narrow")); return p; }, {}, {}, {}},
    {"time block: its owner word naming another signal's data block", TimeOf(L"Wide", 1),
     [](Bytes p, const Layout& l) { DM::StoreLE32(p.data(), l.entries.at(L"Narrow")[0].dataBlockId); return p; }, {},
     {}, {}},
    {"data block: its owner word garbled", DataOf(L"Narrow", 0),
     [](Bytes p, const Layout&) { DM::StoreLE32(p.data(), 0xCAFEF00D); return p; }, {}, {}, {}},
    {"index block: entries garbled", IndexOf(L"Narrow"),
     [](Bytes p, const Layout&) {
         for (size_t i = 0; i < p.size(); ++i)
             p[i] = static_cast<uint8_t>(p[i] * 31 + 7);
         return p;
     },
     {}, {}, {}},
    // A stamp cut from a time block, or a value repeated in a data block,
    // leaves more values than stamps, as a killed writer's last save may:
    // only in a signal's last pair, or the one before it, of a file not
    // closed. There the samples of the stamps before the gap the cut leaves
    // stay; a value repeated in a block no shorter than its signal's others
    // is one more than the writer puts in a block. Elsewhere the pair is
    // left out and counted; no value stands at a stamp not its own.
    {"time block: a stamp cut from the first pair, not closed", TimeOf(L"Wide", 0), CutStamp(50),
     {{L"Wide", Between(0, 100)}}, {}, {0, 99}, true},
    {"time block: a stamp cut from the second pair, not closed", TimeOf(L"Wide", 1), CutStamp(50),
     {{L"Wide", Between(100, 200)}}, {}, {0, 99}, true},
    {"time block: a stamp cut from the pair before the last, not closed", TimeOf(L"Wide", 2), CutStamp(50),
     {{L"Wide", Between(250, 300)}}, {}, {0, 49}, true},
    {"time block: a stamp cut from the last pair, not closed", TimeOf(L"Wide", 3), CutStamp(50),
     {{L"Wide", From(350)}}, {}, {0, 49}, true},
    {"time block: a stamp cut from the last pair", TimeOf(L"Wide", 3), CutStamp(50), {{L"Wide", From(300)}}, {},
     {0, 99}},
    {"data block: a value repeated in the first pair, not closed", DataOf(L"Wide", 0), RepeatValue(50, 8),
     {{L"Wide", Between(0, 100)}}, {}, {0, 100}, true},
    {"data block: a value repeated in the second pair, not closed", DataOf(L"Wide", 1), RepeatValue(50, 8),
     {{L"Wide", Between(100, 200)}}, {}, {0, 100}, true},
    {"data block: a value repeated in the pair before the last, not closed", DataOf(L"Wide", 2), RepeatValue(50, 8),
     {{L"Wide", Between(200, 300)}}, {}, {0, 100}, true},
    {"data block: a value repeated in the last pair, not closed", DataOf(L"Wide", 3), RepeatValue(50, 8),
     {{L"Wide", From(300)}}, {}, {0, 100}, true},
    {"data block: a value repeated in the last pair", DataOf(L"Wide", 3), RepeatValue(50, 8),
     {{L"Wide", From(300)}}, {}, {0, 100}},
    // Base's record names Wide's index and Wide's last data block, which was
    // full, its pair closed, when the file was: no record of it names that
    // block. Wide's record and the index's blocks agree, and Base's own
    // index, which no record names now, shares its stamps with Dependent's.
    {"source record: a time base naming another signal's index and full data block", Record(L"Bench"),
     [](Bytes p, const Layout& l) {
         p = SignalElementOf("Base", "DirBlockId",
                             [](const Layout& l) { return std::to_string(l.indexes.at(L"Wide")); })(std::move(p), l);
         return SignalElementOf("Base", "DataBlockId", [](const Layout& l) {
             return std::to_string(l.entries.at(L"Wide").back().dataBlockId);
         })(std::move(p), l);
     },
     {}, {}, {}},
};

// A record whose "DataBlockId" names another signal's data block, for every
// pair of signals of one source: each keeps its own samples.
// Each field of an index entry in the middle of a signal's index, changed
// alone: the entry is dropped or names what its blocks do not, and every
// block stays intact. An entry dropped takes nothing of its neighbours'.
std::vector<Damage> EntryFieldDamages()
{
    // A change of the entry, given the signal's own entries and the layout.
    using Field = void (*)(DM::IndexEntry&, const std::vector<DM::IndexEntry>&, size_t, const Layout&);
    const std::pair<const char*, Field> fields[] = {
        {"data block id naming its index's first data block",
         [](DM::IndexEntry& e, const std::vector<DM::IndexEntry>& own, size_t, const Layout&) {
             e.dataBlockId = own.at(0).dataBlockId;
         }},
        {"data block id naming another signal's data block",
         [](DM::IndexEntry& e, const std::vector<DM::IndexEntry>&, size_t, const Layout& l) {
             e.dataBlockId = l.entries.at(L"Narrow").at(0).dataBlockId;
         }},
        {"data block id naming a block the file does not hold",
         [](DM::IndexEntry& e, const std::vector<DM::IndexEntry>&, size_t, const Layout&) { e.dataBlockId = 57'000; }},
        {"time block id naming its index's first time block",
         [](DM::IndexEntry& e, const std::vector<DM::IndexEntry>& own, size_t, const Layout&) {
             e.timeBlockId = own.at(0).timeBlockId;
         }},
        {"time block id naming a block the file does not hold",
         [](DM::IndexEntry& e, const std::vector<DM::IndexEntry>&, size_t, const Layout&) { e.timeBlockId = 57'000; }},
        {"first sample going back",
         [](DM::IndexEntry& e, const std::vector<DM::IndexEntry>& own, size_t entry, const Layout&) {
             e.firstSample = own.at(entry - 1).firstSample - 28;
         }},
        {"first sample the entry before's",
         [](DM::IndexEntry& e, const std::vector<DM::IndexEntry>& own, size_t entry, const Layout&) {
             e.firstSample = own.at(entry - 1).firstSample;
         }},
        {"first sample far out",
         [](DM::IndexEntry& e, const std::vector<DM::IndexEntry>&, size_t, const Layout&) { e.firstSample = FarOut; }},
        {"start time 0", [](DM::IndexEntry& e, const std::vector<DM::IndexEntry>&, size_t, const Layout&) { e.startTime = 0; }},
        {"start time far out",
         [](DM::IndexEntry& e, const std::vector<DM::IndexEntry>&, size_t, const Layout&) { e.startTime = FarOut; }},
    };
    std::vector<Damage> all;
    for (const auto& [signal, entry] : {std::pair{L"Wide", size_t{2}}, {L"Varying", size_t{1}}, {L"Twin", size_t{2}},
                                        {L"Base", size_t{2}}, {L"Dependent", size_t{2}}})
        for (const auto& [what, field] : fields) {
            const std::wstring name(signal);
            const size_t at = entry;
            const Field change = field;
            all.push_back({"index entry: " + std::string(name.begin(), name.end()) + "'s " + what, IndexOf(signal),
                           [name, at, change](Bytes p, const Layout& l) {
                               DM::IndexEntry e = DM::IndexEntry::Read(p.data() + at * DM::IndexEntry::Size);
                               change(e, l.entries.at(name), at, l);
                               e.Write(p.data() + at * DM::IndexEntry::Size);
                               return p;
                           },
                           {}, {}, {}});
        }
    return all;
}

std::vector<Damage> AllDamages()
{
    std::vector<Damage> all(std::begin(Damages), std::end(Damages));
    const std::vector<Damage> entryFields = EntryFieldDamages();
    all.insert(all.end(), entryFields.begin(), entryFields.end());
    const std::vector<std::string> bus = {"Wide", "Narrow", "Varying", "Twin"};
    for (const std::string& signal : bus)
        for (const std::string& other : bus) {
            if (signal == other)
                continue;
            const std::wstring otherName(other.begin(), other.end());
            all.push_back({"source record: " + signal + "'s data block reference naming " + other + "'s",
                           Record(L"Bus"), SignalElementOf(signal, "DataBlockId", [otherName](const Layout& l) {
                               return std::to_string(l.entries.at(otherName).back().dataBlockId);
                           }),
                           {}, {}, {}});
        }
    return all;
}

class RepairDamageTable : public blockfile_test::ScratchFolder, public ::testing::WithParamInterface<Damage> {};

TEST_P(RepairDamageTable, CopyHoldsEverySoundSampleOfTheOriginalAndNothingElse)
{
    const Damage& d = GetParam();
    const auto path = Path("damaged.kvtrace");
    WriteSampleTrace(path);
    const SignalSamples original = ReadAllSignals(path);
    ASSERT_EQ(original.size(), 8u);
    const Layout layout = LayoutOf(path);
    std::vector<Hit> hits{{d.block, d.change}};
    if (d.also)
        hits.push_back(*d.also);
    for (const Hit& hit : hits)
        if (hit.change)
            StoreAgain(path, hit.block(layout), hit.change, layout);
    // The block's earlier copies are gone, as when their space was taken
    // again: what comes back comes from the damaged copy.
    Bytes file = ReadAll(path);
    for (const Hit& hit : hits) {
        const uint32_t id = hit.block(layout);
        for (const BlockInfo& copy : ScanLiveBlocks(file, true))
            if (copy.id == id && (!hit.change || copy.magic == DM::FreedBlockMagic))
                DestroyBlock(file, copy);
    }
    if (d.crashed)
        MarkNotClosed(file);
    WriteAll(path, file);

    DM::CRepairer repairer;
    ASSERT_NO_FATAL_FAILURE(RepairToTheEnd(repairer, path, Path("repaired.kvtrace")));
    const SignalSamples copy = ReadAllSignals(Path("repaired.kvtrace"));
    for (const auto& [name, samples] : copy) {
        const auto was = std::find_if(d.renamed.begin(), d.renamed.end(), [&](const auto& r) { return r.second == name; });
        EXPECT_TRUE(original.count(name) != 0 || was != d.renamed.end()) << WideToUtf8(name) << ": not in the original";
    }
    for (const auto& [name, samples] : original) {
        SCOPED_TRACE(name);
        const auto kept = copy.find(d.renamed.count(name) != 0 ? d.renamed.at(name) : name);
        if (std::find(d.gone.begin(), d.gone.end(), name) != d.gone.end()) {
            EXPECT_EQ(kept, copy.end());
            continue;
        }
        ASSERT_NE(kept, copy.end());
        const auto lost = d.lost.find(name);
        std::vector<Sample> expected;
        for (int64_t k = 0; k < static_cast<int64_t>(samples.size()); ++k)
            if (lost == d.lost.end() || !lost->second(k))
                expected.push_back(samples[k]);
        // Samples without value may stand in for lost ones where the stamps
        // leave room for them; the original holds none.
        std::vector<Sample> withValue;
        for (const Sample& sample : kept->second)
            if ((sample.stamp & DM::NoValueFlag) == 0)
                withValue.push_back(sample);
        EXPECT_LE(kept->second.size() - withValue.size(), samples.size() - expected.size());
        ASSERT_EQ(withValue.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(withValue[i], expected[i]) << i;
    }
    // The report counts what the copy holds, and besides it what the
    // damaged file held that the copy lacks.
    uint64_t held = 0;
    for (const auto& [name, samples] : copy)
        for (const Sample& sample : samples)
            held += (sample.stamp & DM::NoValueFlag) == 0 ? 1 : 0;
    EXPECT_EQ(repairer.GetRecoveredSignalCount(), copy.size());
    EXPECT_EQ(repairer.GetRecoveredSampleCount(), held);
    EXPECT_EQ(repairer.GetFoundSignalCount() - repairer.GetRecoveredSignalCount(), d.shortfall.signals);
    EXPECT_EQ(repairer.GetFoundSampleCount() - repairer.GetRecoveredSampleCount(), d.shortfall.samples);
}

// With the record's earlier copy still in the file, what damage took from
// the latest one comes from it: a name whose bytes were mended, an element
// whose tag broke, and of a signal's record its name, its type and its slot.
using RepairWithEarlierCopies = blockfile_test::ScratchFolder;

TEST_F(RepairWithEarlierCopies, ADamagedRecordTakesWhatItLostFromItsEarlierCopy)
{
    const auto path = Path("damaged.kvtrace");
    WriteSampleTrace(path);
    const SignalSamples original = ReadAllSignals(path);
    const Layout layout = LayoutOf(path);
    // The records as written, which storing them again may overwrite where
    // their space is taken again.
    const Bytes written = ReadAll(path);
    StoreAgain(path, layout.records.at(L"Bench"), [](Bytes p, const Layout& l) {
        p = Replace("<Name>Bench</Name>", "<Name>Be\xff\xfeh</Na\xff" "e>")(std::move(p), l);
        p = Replace("<Type>13</Type>", "<Type>13 x</Type>")(std::move(p), l);
        return Replace("<TypeName>IO<", "<Type\xffName>IO<")(std::move(p), l);
    }, layout);
    StoreAgain(path, layout.records.at(L"Bus"), [](Bytes p, const Layout& l) {
        p = Replace("<Type>13</Type>", "<Tpe>13</Tpe>")(std::move(p), l);
        p = Replace("<Signal index=\"3\">", "<Signal indmx=\"3\">")(std::move(p), l);
        return Replace("<Name>Narrow</Name>", "<Nme>Narrow</Nme>")(std::move(p), l);
    }, layout);
    // Their earlier copies stay in the file, freed, as a writer that saved
    // them again leaves them.
    Bytes file = ReadAll(path);
    for (const BlockInfo& block : ScanLiveBlocks(written))
        if (block.id == layout.records.at(L"Bench") || block.id == layout.records.at(L"Bus")) {
            const auto begin = written.begin() + static_cast<std::ptrdiff_t>(block.position);
            Bytes copy(begin, begin + DM::BlockHeaderSize + block.stored);
            DM::StoreLE16(copy.data(), DM::FreedBlockMagic);
            file.insert(file.end(), copy.begin(), copy.end());
        }
    WriteAll(path, file);

    DM::CRepairer repairer;
    ASSERT_NO_FATAL_FAILURE(RepairToTheEnd(repairer, path, Path("repaired.kvtrace")));
    EXPECT_EQ(ReadAllSignals(Path("repaired.kvtrace")), original);
    std::map<std::wstring, std::wstring> typeBySource;
    std::map<std::wstring, uint32_t> typeBySignal;
    std::map<std::wstring, uint32_t> slotBySignal;
    size_t signals = 0;
    DM::Trace trace;
    ASSERT_EQ(trace.Open(Path("repaired.kvtrace"), false, true), 0u);
    ForEachSignal(trace, [&](DM::Source& source, DM::Signal& signal) {
        typeBySource[source.GetName()] = source.GetTypeName();
        typeBySignal[signal.GetName()] = signal.GetType();
        slotBySignal[signal.GetName()] = signal.GetIndex();
        ++signals;
    });
    // A signal whose slot was lost keeps the one its earlier copy gives it,
    // and is not taken from that copy a second time.
    EXPECT_EQ(signals, original.size());
    EXPECT_EQ(slotBySignal.at(L"Twin"), 3u);
    EXPECT_EQ(trace.Close(), 0u);
    EXPECT_EQ(typeBySource,
              (std::map<std::wstring, std::wstring>{{L"Bus", L"CAN"}, {L"Bench", L"IO"}, {L"Cab", L"IO"}}));
    EXPECT_EQ(typeBySignal.at(L"Wide"), 13u);
    EXPECT_EQ(typeBySignal.at(L"Base"), 13u);
    EXPECT_EQ(typeBySignal.at(L"Narrow"), 2u);
}

INSTANTIATE_TEST_SUITE_P(Damages, RepairDamageTable, ::testing::ValuesIn(AllDamages()),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             std::string name;
                             for (const char c : info.param.what)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

} // namespace
