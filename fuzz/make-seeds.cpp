// fuzz-seeds KIND OUTDIR [INPUT]
//
// Writes the starting inputs of the fuzz targets from the program's own
// writers, so that no binary seed needs to be kept in the repository:
//   records TRACE DIR   every XML block of a trace (trace, sources, settings)
//   metadata REPORT DIR the "metadata" texts of a report's plot entities
//   mdf4 DIR            MDF4 files of the MDF4 tests' byte-level writer
//   copydata DIR        hand-over payloads of a few paths
//   xmlrpc DIR          answers of the test-automation server, as its tests give them
// fuzz/make-seeds runs it after the sample-trace and sample-report tools.

#include "dm/MetaDataContainer.h"
#include "dm/Signal.h"
#include "dm/Source.h"
#include "dm/Trace.h"
#include "kelvora-app/shell/CopyDataPayload.h"
#include "tests/exchange/Mdf4Fixture.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace mdf4_test;

bool WriteFile(const std::filesystem::path& path, const void* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

void AddBlocks(std::vector<std::uint32_t>& ids, const DM::MetaDataContainer& owner)
{
    for (const auto& [key, block] : owner.GetMetaDataBlocks())
        ids.push_back(block);
}

int WriteRecords(const char* tracePath, const std::filesystem::path& dir)
{
    DM::Trace trace;
    if (trace.Open(tracePath, false, true) != 0)
        return 1;
    std::vector<std::uint32_t> ids{trace.GetTraceBlockId()};
    AddBlocks(ids, trace);
    for (std::uint32_t s = 0; s < trace.GetSourceSlotCount(); ++s) {
        const DM::Source* source = trace.GetSource(s);
        if (source == nullptr)
            continue;
        ids.push_back(source->GetBlockId());
        AddBlocks(ids, *source);
        for (std::uint32_t i = 0; i < source->GetSignalSlotCount(); ++i) {
            if (const DM::Signal* signal = source->GetSignal(i))
                AddBlocks(ids, *signal);
        }
    }
    const std::string stem = std::filesystem::path(tracePath).stem().string();
    for (std::uint32_t id : ids) {
        std::string text;
        if (trace.ReadXmlBlock(id, text) != 0)
            return 1;
        if (!WriteFile(dir / (stem + "-block-" + std::to_string(id) + ".xml"), text.data(), text.size()))
            return 1;
    }
    return trace.Close() == 0 ? 0 : 1;
}

int WriteMetadata(const char* report, const std::filesystem::path& dir)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    int written = 0;
    if (sqlite3_open_v2(report, &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT metadata FROM plotentity", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            const int size = sqlite3_column_bytes(statement, 0);
            if (text != nullptr &&
                WriteFile(dir / ("metadata-" + std::to_string(written) + ".json"), text, static_cast<std::size_t>(size)))
                ++written;
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return written > 0 ? 0 : 1;
}

// A sorted group: double master, integers of both byte orders, a bit field,
// a linear conversion, an invalidation bit; in a DT block.
void SortedGroup(Mdf4Writer& w, std::vector<std::uint64_t>& groups)
{
    const std::uint64_t linear = w.Add("CC", {0, 0, 0, 0}, CcData(1, {1, 2}));
    const std::uint64_t cn = AddCnChain(w, {
        Master(),
        {"A", 0, 0, 0, 0, 8, 16, 0, 0, 0, 0, 2},
        {"B", 0, 0, 3, 0, 10, 16},
        {"Bits", 0, 0, 0, 2, 12, 3},
        {"Lin", 0, 0, 0, 0, 13, 8, linear},
        {"Text", 0, 0, 7, 0, 14, 8},
    });
    std::vector<Bytes> records;
    for (int k = 0; k < 4; ++k) {
        records.push_back(Record()
                              .F64(k * 0.5)
                              .U16(static_cast<std::uint16_t>(10 * (k + 1)))
                              .U16BE(static_cast<std::uint16_t>(300 + k))
                              .U8(static_cast<std::uint8_t>(k << 2 | 0x83))
                              .U8(static_cast<std::uint8_t>(k))
                              .U8('a')
                              .U8(0)
                              .U8(k == 1 ? 1 : 0)
                              .bytes);
    }
    groups.push_back(AddDg(w, AddCg(w, {0, 4, 15, 1}, cn), w.AddDT(Concat(records))));
}

// Unsorted with 1-byte record ids: a float channel and a VLSD group.
void UnsortedGroup(Mdf4Writer& w, std::vector<std::uint64_t>& groups)
{
    const std::uint64_t cg2 = AddCg(w, {2, 1, 0, 0, 1}, 0);
    const std::uint64_t cg1 = AddCg(w, {1, 2, 12}, AddCnChain(w, {Master(), {"C", 0, 0, 4, 0, 8, 32}}), cg2);
    const Bytes data = Concat({
        Record().U8(1).F64(0.05).F32(1.5f).bytes,
        Record().U8(2).U32(3).U8('a').U8('b').U8('c').bytes,
        Record().U8(1).F64(0.15).F32(-2.25f).bytes,
    });
    groups.push_back(AddDg(w, cg1, w.AddDT(data), 1));
}

// A variable-length group that carries channels: each record brings its own
// length, and the channels read 9 bytes of it. Most records are exactly that
// long, so that a mutation that shortens one is likely.
void VariableLengthGroup(Mdf4Writer& w, std::vector<std::uint64_t>& groups)
{
    const std::uint64_t cn = AddCnChain(w, {Master(), {"E", 0, 0, 0, 0, 8, 8}});
    Cg group{3, 64, 9};
    group.flags = 1;
    std::vector<Bytes> records;
    for (int k = 0; k < 64; ++k) {
        Record record = Record().U8(3).U32(k == 5 ? 12 : 9).F64(k * 0.01).U8(static_cast<std::uint8_t>(k));
        if (k == 5)
            record.U8(0).U8(0).U8(0);
        records.push_back(record.bytes);
    }
    groups.push_back(AddDg(w, AddCg(w, group, cn), w.AddDT(Concat(records)), 1));
}

// A list of two compressed blocks, the second transposed.
void ZippedGroup(Mdf4Writer& w, std::vector<std::uint64_t>& groups)
{
    const std::uint64_t cn = AddCnChain(w, {Master(), {"D", 0, 0, 0, 0, 8, 16}});
    Bytes all;
    for (int k = 0; k < 6; ++k) {
        const Bytes r = Record().F64(k * 0.1).U16(static_cast<std::uint16_t>(1000 + k)).bytes;
        all.insert(all.end(), r.begin(), r.end());
    }
    const Bytes first(all.begin(), all.begin() + 30), second(all.begin() + 30, all.end());
    const std::uint64_t dz1 = w.AddDZ("DT", first);
    const std::uint64_t dz2 = w.AddDZ("DT", second, 1, 10);
    Bytes list{0, 0, 0, 0};
    PutU32(list, 2);
    PutU64(list, 0);
    PutU64(list, first.size());
    const std::uint64_t dl = w.Add("DL", {0, dz1, dz2}, list);
    groups.push_back(AddDg(w, AddCg(w, {0, 6, 10}, cn), dl));
}

int WriteMdf4(const std::filesystem::path& dir)
{
    struct File {
        const char* name;
        void (*build)(Mdf4Writer&, std::vector<std::uint64_t>&);
    };
    const File files[] = {{"sorted.mf4", SortedGroup},
                          {"unsorted.mf4", UnsortedGroup},
                          {"variable-length.mf4", VariableLengthGroup},
                          {"zipped.mf4", ZippedGroup}};
    for (const File& file : files) {
        Mdf4Writer w;
        std::vector<std::uint64_t> groups;
        file.build(w, groups);
        ChainDataGroups(w, groups);
        w.Save(dir / file.name);
    }
    // All three groups in one file.
    Mdf4Writer w;
    std::vector<std::uint64_t> groups;
    for (const File& file : files)
        file.build(w, groups);
    ChainDataGroups(w, groups);
    w.Save(dir / "all.mf4");
    return 0;
}

int WriteCopyData(const std::filesystem::path& dir)
{
    const wchar_t* paths[] = {L"/home/user/traces/run 1.kvtrace", L"C:\\Traces\\Prüfstand 7.kvtrace", L"\U0001F697.trf"};
    int n = 0;
    for (const wchar_t* path : paths) {
        const auto payload = MakeCopyDataPath(path);
        if (!WriteFile(dir / ("payload-" + std::to_string(n++)), payload.data(), payload.size()))
            return 1;
    }
    return 0;
}

std::string Response(const std::string& value)
{
    return "<?xml version=\"1.0\"?>\n<methodResponse>\n<params>\n<param>\n<value>" + value +
           "</value>\n</param>\n</params>\n</methodResponse>\n";
}

int WriteXmlRpc(const std::filesystem::path& dir)
{
    const std::string bus = R"({"bus": {"key": "CAN1", "children": [{"name": "Engine", "type": 1, "children": [)"
                            R"({"name": "Speed", "type": 2}, {"name": "Torque", "type": 2}]}]}})";
    const std::string answers[] = {
        Response("<int>42</int>"),
        Response("<boolean>1</boolean>"),
        Response("<double>-1.5e3</double>"),
        Response("<string>" + bus + "</string>"),
        Response(bus),
        Response("<array><data><value><i4>1</i4></value><value><i4>2</i4></value></data></array>"),
        Response("<array><data><value><double>0.5</double></value><value><double>2</double></value></data></array>"),
        Response("<array><data><value><string>a</string></value><value>b</value></data></array>"),
        "<methodResponse><fault><value><struct><member><name>faultCode</name><value><int>4</int></value></member>"
        "<member><name>faultString</name><value><string>Too many parameters.</string></value></member>"
        "</struct></value></fault></methodResponse>",
    };
    int n = 0;
    for (const std::string& answer : answers) {
        if (!WriteFile(dir / ("answer-" + std::to_string(n++) + ".xml"), answer.data(), answer.size()))
            return 1;
    }
    // Nested just within the depth bound, and markup the parser passes over
    // holding elements nested past it: one changed byte of the markup turns
    // them into elements, on whichever side of the bound the check puts them.
    const auto nested = [](int levels, const std::string& open, const std::string& close) {
        std::string opens, closes;
        for (int i = 0; i < levels; ++i) {
            opens += open;
            closes += close;
        }
        return opens + closes;
    };
    std::vector<std::string> deep{Response(nested(250, "<value>", "</value>"))};
    const std::pair<const char*, const char*> hiding[] = {
        {"<![CDATA[>", "]]>"}, {"<!-- >", "-->"}, {"<?pi >", "?>"}, {"<!DOCTYPE d [>", "]>"}, {"<x a='>", "'/>"}};
    for (const auto& [open, close] : hiding)
        deep.push_back(Response(open + nested(300, "<a>", "</a>") + close + "<int>1</int>"));
    for (const std::string& answer : deep) {
        if (!WriteFile(dir / ("deep-" + std::to_string(n++) + ".xml"), answer.data(), answer.size()))
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: fuzz-seeds records TRACE DIR | metadata REPORT DIR | mdf4 DIR | copydata DIR | xmlrpc DIR\n");
        return 2;
    }
    const std::string kind = argv[1];
    const std::filesystem::path dir = argv[argc - 1];
    std::filesystem::create_directories(dir);
    if (kind == "records" && argc == 4)
        return WriteRecords(argv[2], dir);
    if (kind == "metadata" && argc == 4)
        return WriteMetadata(argv[2], dir);
    if (kind == "mdf4")
        return WriteMdf4(dir);
    if (kind == "copydata")
        return WriteCopyData(dir);
    if (kind == "xmlrpc")
        return WriteXmlRpc(dir);
    std::fprintf(stderr, "fuzz-seeds: unknown kind %s\n", argv[1]);
    return 2;
}
