/*
 * Tests the bus-logging part of the MDF4 import: how a trace file name is chosen per bus, how
 * format-details text splits into a map, and the conversion job itself. The BusLoggingImport
 * fixture writes an MDF4 file with the one channel V and a closed trace holding Speed and Flag. It
 * talks to a local XML-RPC test server whose config can hold requests, answer with a fault, add
 * warnings or name that trace as the written output. Each test then reads back the recorded write
 * requests, the written-file list, the signals linked into the document and the message log.
 */
#include "Mdf4Fixture.h"
#include "Mdf4ImportHarness.h"
#include "Mdf4TestSupport.h"
#include "BusTreeFixture.h"
#include "XmlRpcTestServer.h"

#include "dm/LinkIdText.h"
#include "exchange/BusNamespaceJson.h"
#include "exchange/CXmlRpcClient.h"
#include "exchange/XmlRpcRequest.h"
#include "exchange/mdfimport/BusLoggingConversion.h"
#include "exchange/mdfimport/FormatDetails.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include "TestPaths.h"

namespace {

using namespace mdf4_test;
using namespace std::chrono_literals;

// Names are built from the document stem, the bus key and the first number whose file does not
// exist yet: R, K and 1 give R_K_1.kvtrace, and each file made on disk pushes the next call one
// number up.
TEST(BusTraceFileName, CountsPastExistingFilesAndMakesTheKeyValid)
{
    const auto folder = kvtest::ScratchDir() / "kv_bus_names";
    std::filesystem::create_directories(folder);
    const auto document = folder / "R.kvtrace";
    EXPECT_EQ(MakeBusTraceFileName(document, L"K"), folder / "R_K_1.kvtrace");
    std::ofstream(folder / "R_K_1.kvtrace") << "x";
    EXPECT_EQ(MakeBusTraceFileName(document, L"K"), folder / "R_K_2.kvtrace");
    std::ofstream(folder / "R_K_2.kvtrace") << "x";
    EXPECT_EQ(MakeBusTraceFileName(document, L"K"), folder / "R_K_3.kvtrace");
    // The characters ':' and '/' become underscores and a run of them gives only one, so
    // CAN:1/x::y turns into CAN_1_x_y.
    EXPECT_EQ(MakeBusTraceFileName(document, L"CAN:1/x::y"), folder / "R_CAN_1_x_y_1.kvtrace");
    std::filesystem::remove_all(folder);
}

TEST(BusTraceFileName, GivesUpWhereNoNumberCanHelp)
{
    const auto folder = kvtest::ScratchDir() / "kv_bus_no_names";
    std::filesystem::create_directories(folder);
    const auto document = folder / "R.kvtrace";
    // Every number gives a name too long for the file system.
    EXPECT_EQ(MakeBusTraceFileName(document, std::wstring(300, L'K')), std::nullopt);
    // A folder reached through a loop of links cannot be looked into.
    std::filesystem::create_directory_symlink(folder / "loop", folder / "loop");
    EXPECT_EQ(MakeBusTraceFileName(folder / "loop" / "R.kvtrace", L"K"), std::nullopt);
    // Every number taken.
    for (int n = 1; n <= kMaxBusTraceFileNumber; ++n)
        std::ofstream(folder / ("R_K_" + std::to_string(n) + ".kvtrace"));
    EXPECT_EQ(MakeBusTraceFileName(document, L"K"), std::nullopt);
    // Freeing number 7 in the middle shows the search takes the first free number, not one past
    // the highest.
    std::filesystem::remove(folder / "R_K_7.kvtrace");
    EXPECT_EQ(MakeBusTraceFileName(document, L"K"), folder / "R_K_7.kvtrace");
    std::filesystem::remove_all(folder);
}

TEST(FormatDetails, PiecesSplitAtTheirFirstEqualsSign)
{
    using Map = std::map<std::wstring, std::wstring>;
    // Pieces are separated by "##" and each splits at its first "=". In "a=1=2##a=3" the first
    // piece gives a = "1=2", which a=3 then replaces, so a later key wins. A piece without "="
    // lands under the empty key, and the empty piece after a trailing "##" adds nothing.
    const struct {
        const wchar_t* text;
        Map expected;
    } cases[] = {
        {L"b=2##a=1", {{L"a", L"1"}, {L"b", L"2"}}},
        {L"a=1", {{L"a", L"1"}}},
        {L"", {}},
        {L"a=1=2##a=3", {{L"a", L"3"}}},
        {L"plain##x=", {{L"", L"plain"}, {L"x", L""}}},
        {L"a=1#b=2", {{L"a", L"1"}, {L"", L"2"}}}, // a single "#" still skips two characters
        {L"a=1##", {{L"a", L"1"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseFormatDetails(c.text), c.expected) << c.text;
}

// An MDF4 file with one channel, a trace the server "writes" for each bus,
// a document to import into and a client of the test's server.
class BusLoggingImport : public ::testing::Test {
protected:
    XmlRpcTestServer server;
    // The server is declared before the client, so it is constructed first and Port() already
    // holds its port when the client is made.
    CXmlRpcClient client{"Kelvora", "127.0.0.1", server.Port(), 1, {30s, 60s}};
    ImportTarget target;
    std::filesystem::path mdf = ScratchPath();
    std::filesystem::path written = ScratchPath("_written").replace_extension(".kvtrace");
    // The link ids of Speed and Flag as the trace formats them, kept to compare against the links
    // the import makes.
    std::string speedLinkId;
    std::string flagLinkId;

    // V, the channel of this MDF4 file, is the one signal the import itself brings in, which is
    // why tests skip it among linked signals and count it when nothing is linked.
    void SetUp() override
    {
        Mdf4Writer w;
        const std::uint64_t cn = AddCnChain(w, {Master(), {"V", 0, 0, 0, 0, 8, 8}});
        ChainDataGroups(w, {AddDg(w, AddCg(w, {0, 2, 9}, cn), w.AddDT(Record().F64(0).U8(1).bytes))});
        w.Save(mdf);

        DM::Trace trace;
        ASSERT_EQ(trace.Open(written, true, false), 0u);
        DM::Source* source = nullptr;
        ASSERT_EQ(trace.AddSource(source, L"Bus", L"VARDELIX", 0), 0u);
        DM::Signal* speed = nullptr;
        DM::Signal* flag = nullptr;
        // Speed takes 4-byte samples and the symbol SPD; Flag takes 1-byte samples and true as its
        // last argument, which the linking test reads back as an event stream.
        ASSERT_EQ(source->AddSignal(speed, L"Speed", 9, 4, false), 0u);
        ASSERT_EQ(source->AddSignal(flag, L"Flag", 16, 1, true), 0u);
        speed->SetSymbol(L"SPD");
        speedLinkId = DM::FormatSignalLinkId(*speed->GetLinkIdBytes());
        flagLinkId = DM::FormatSignalLinkId(*flag->GetLinkIdBytes());
        ASSERT_EQ(trace.Close(), 0u);
    }

    // Besides the two fixture files, this removes every file in the document's folder named after
    // its stem plus an underscore, which covers the stem_key_n traces a conversion wrote.
    void TearDown() override
    {
        std::filesystem::remove(mdf);
        std::filesystem::remove(written);
        const auto document = std::filesystem::path(target.Document().GetPathName());
        for (const auto& entry : std::filesystem::directory_iterator(document.parent_path()))
            if (entry.path().filename().string().starts_with(document.stem().string() + "_"))
                std::filesystem::remove(entry.path());
    }

    std::wstring DocumentStem()
    {
        return std::filesystem::path(target.Document().GetPathName()).stem().wstring();
    }

    // Keeps only the write requests, in the order the server recorded them, so index i is the i-th
    // bus sent.
    std::vector<RecordedRequest> Writes() const
    {
        std::vector<RecordedRequest> writes;
        for (RecordedRequest& r : server.Requests())
            if (r.method == "WriteBusSignalsToKvtrace")
                writes.push_back(std::move(r));
        return writes;
    }

    // Polls the job every 5 ms until it reports the wanted percent or the server's patience runs
    // out, and returns the last value read; -2 comes back if no call ever changed it.
    static int WaitForProgress(BusLoggingConversion& job, int percent)
    {
        int now = -2;
        const auto end = std::chrono::steady_clock::now() + XmlRpcTestServer::kPatience;
        while (std::chrono::steady_clock::now() < end) {
            job.GetProgress(now);
            if (now == percent)
                break;
            std::this_thread::sleep_for(5ms);
        }
        return now;
    }
};

TEST_F(BusLoggingImport, ThreeBusesProgressOneByOneAndTheirTracesAreLinked)
{
    // "hold" keeps each write request waiting until the test releases it, so progress can be
    // checked between buses.
    server.SetConfig(R"({"hold": ["WriteBusSignalsToKvtrace"], "trace": ")" + written.string() + R"(", "warnings": ["w"]})");
    CMdfImportFilter filter(mdf.wstring().c_str(), &client);
    BusLoggingSettings& settings = filter.GetBusLogging().GetSettings();
    settings.signalTrees = {{L"A", MakeBusTree(L"A", {L"Ecu/S1", L"Ecu/S2"})},
                            {L"B:/x", MakeBusTree(L"B:/x", {L"Ecu/S2"})},
                            {L"C", MakeBusTree(L"C", {L"Ecu/S1"})}};
    settings.deviceMap = {{L"A", L"devA"}, {L"B:/x", L"devB"}, {L"C", L"devC"}};
    ModeSettings mode(1);
    filter.SetTarget(&target.Document().GetDeviceManager(), &target.Document(), &mode);
    ASSERT_TRUE(filter.Import());

    BusLoggingConversion& job = filter.GetBusLogging();
    int percent = -2;
    // Each round waits until the request of bus n has arrived. While it is held, progress stands
    // at (n-1)*100/3 with integer division: 0, 33 and 66. After its release progress reaches
    // n*100/3, that is 33 and 66, and the third release is checked against 100 below.
    for (int bus = 1; bus <= 3; ++bus) {
        ASSERT_TRUE(server.WaitForRequests(bus));
        EXPECT_TRUE(job.GetProgress(percent));
        EXPECT_EQ(percent, (bus - 1) * 100 / 3);
        server.Release(bus);
        if (bus < 3) {
            EXPECT_EQ(WaitForProgress(job, bus * 100 / 3), bus * 100 / 3);
        }
    }
    EXPECT_EQ(WaitForProgress(job, 100), 100);
    const auto end = std::chrono::steady_clock::now() + XmlRpcTestServer::kPatience;
    while (job.GetProgress(percent) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(job.GetProgress(percent));
    // Step is called until it returns false, and Finish(false) then ends the import; the aborted
    // test below passes true and gets no links or warnings.
    while (filter.Step(percent)) {
    }
    filter.Finish(false);

    const auto writes = Writes();
    ASSERT_EQ(writes.size(), 3u);
    const std::filesystem::path folder = std::filesystem::path(target.Document().GetPathName()).parent_path();
    const std::wstring stem = DocumentStem();
    // Each bus gets stem_key_1 with ':' and '/' folded into one underscore, a mapping text of
    // device=key, and its checked signals as key/path.
    const struct {
        std::wstring file;
        std::string mapping;
        std::vector<std::string> paths;
    } expected[] = {
        {stem + L"_A_1.kvtrace", "devA=A", {"A/Ecu/S1", "A/Ecu/S2"}},
        {stem + L"_B_x_1.kvtrace", "devB=B:/x", {"B:/x/Ecu/S2"}},
        {stem + L"_C_1.kvtrace", "devC=C", {"C/Ecu/S1"}},
    };
    std::vector<std::wstring> files;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto path = folder / expected[i].file;
        files.push_back(path.wstring());
        std::vector<std::string> pathArray;
        for (const std::string& p : expected[i].paths)
            pathArray.push_back(p);
        // The request carries, in order, the MDF4 path, the target trace path, the mapping text
        // and the array of signal paths.
        EXPECT_EQ(writes[i].body, BuildXmlRpcRequest("WriteBusSignalsToKvtrace",
                                                     {mdf.string(), path.string(), expected[i].mapping, pathArray}));
    }
    EXPECT_EQ(job.GetWrittenFiles(), files);

    // Each written trace's two signals are linked into the import's source.
    std::vector<std::tuple<std::wstring, std::wstring, std::wstring, std::string, bool>> linked;
    // Every signal but V is a link. The server config names the fixture trace as each bus's
    // output, so each of the three files adds Speed with the symbol SPD and Flag as an event
    // stream with no symbol, under the fixture's link ids.
    for (CDevice* device : target.Document().GetDeviceManager().GetDevices()) {
        DM::Source* source = device->GetSource();
        for (std::uint32_t slot = 0; slot < source->GetSignalSlotCount(); ++slot) {
            DM::Signal* s = source->GetSignal(slot);
            if (s && s->GetName() != L"V")
                linked.emplace_back(s->GetName(), s->GetSymbol(), s->GetLinkFile(), s->GetLinkId(), s->IsEventStream());
            if (s && s->GetName() == L"Flag") {
                EXPECT_EQ(s->GetSampleSize(), 1u);
            }
        }
    }
    std::vector<std::tuple<std::wstring, std::wstring, std::wstring, std::string, bool>> expectedLinks;
    for (const std::wstring& file : files) {
        expectedLinks.emplace_back(L"Speed", L"SPD", file, speedLinkId, false);
        expectedLinks.emplace_back(L"Flag", L"", file, flagLinkId, true);
    }
    EXPECT_EQ(linked, expectedLinks);

    // One server warning per bus, codes from 2 on.
    const auto& log = *filter.GetMessageLog();
    std::vector<std::pair<std::int32_t, std::wstring>> messages;
    for (const auto& [code, message] : log)
        messages.emplace_back(code, message.text);
    EXPECT_EQ(messages, (std::vector<std::pair<std::int32_t, std::wstring>>{{2, L"w"}, {3, L"w"}, {4, L"w"}}));
}

TEST_F(BusLoggingImport, AMissingDeviceNameWarnsBeforeTheServersMessages)
{
    // A bus with an empty device name still gets its request, with empty mapping text, and warning
    // 23015 comes first as code 2. The server's empty warning adds no message, so first and second
    // take codes 3 and 4.
    server.SetConfig(R"({"warnings": ["first", "", "second"]})");
    CMdfImportFilter filter(mdf.wstring().c_str(), &client);
    BusLoggingSettings& settings = filter.GetBusLogging().GetSettings();
    settings.signalTrees = {{L"K", MakeBusTree(L"K", {L"Ecu/S1"})}};
    settings.deviceMap = {{L"K", L""}};
    const ImportOutcome outcome = target.Run(filter);
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_NE(Writes()[0].body.find("<string></string>"), std::string::npos) << "empty mapping text";
    std::vector<std::pair<std::int32_t, std::wstring>> messages;
    for (const auto& [code, message] : outcome.messages)
        messages.emplace_back(code, message.text);
    EXPECT_EQ(messages, (std::vector<std::pair<std::int32_t, std::wstring>>{
                            {2, L"text 23015"}, {3, L"first"}, {4, L"second"}}));
    // Nothing was written, so nothing is linked.
    EXPECT_EQ(outcome.signals.size(), 1u);
}

TEST_F(BusLoggingImport, AFaultBecomesAWarningAndABusWithoutCheckedSignalsIsNotSent)
{
    server.SetConfig(R"({"answers": {"WriteBusSignalsToKvtrace": {"fault": "bus database missing"}}})");
    CMdfImportFilter filter(mdf.wstring().c_str(), &client);
    BusLoggingSettings& settings = filter.GetBusLogging().GetSettings();
    // A has a checked signal, B an empty tree and C no tree, so only A is sent. Its fault text
    // becomes the single warning, with code 2, yet the written-file list still has three entries.
    settings.signalTrees = {
        {L"A", MakeBusTree(L"A", {L"Ecu/S1"})}, {L"B", MakeBusTree(L"B", {})}, {L"C", nullptr}};
    settings.deviceMap = {{L"A", L"a"}, {L"B", L"b"}, {L"C", L"c"}};
    const ImportOutcome outcome = target.Run(filter);
    ASSERT_EQ(Writes().size(), 1u);
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_TRUE(outcome.HasMessage(2, L"bus database missing"));
    EXPECT_EQ(filter.GetBusLogging().GetWrittenFiles().size(), 3u);
}

TEST_F(BusLoggingImport, ABusWithoutAFileNameIsPassedOverWithAWarning)
{
    CMdfImportFilter filter(mdf.wstring().c_str(), &client);
    BusLoggingSettings& settings = filter.GetBusLogging().GetSettings();
    // A 300-character key leaves no usable file name, so no request goes out; the one message,
    // code 2 with text 23023, is a warning, not an error, and only V is imported.
    const std::wstring longKey(300, L'K');
    settings.signalTrees = {{longKey, MakeBusTree(longKey, {L"Ecu/S1"})}};
    settings.deviceMap = {{longKey, L"dev"}};
    const ImportOutcome outcome = target.Run(filter);
    EXPECT_TRUE(outcome.finishedInTime);
    EXPECT_TRUE(Writes().empty());
    EXPECT_TRUE(filter.GetBusLogging().GetWrittenFiles().empty());
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_TRUE(outcome.HasMessage(2, L"text 23023"));
    EXPECT_FALSE(outcome.messages.at(2).isError);
    EXPECT_EQ(outcome.signals.size(), 1u);
}

TEST_F(BusLoggingImport, StartNeedsTheDataSourceAlsoWithoutAChosenBus)
{
    CMdfImportFilter filter(mdf.wstring().c_str(), &client);
    BusLoggingConversion& job = filter.GetBusLogging();
    // Without a target document there is no data source.
    EXPECT_FALSE(job.Start());
    ModeSettings mode(1);
    filter.SetTarget(&target.Document().GetDeviceManager(), &target.Document(), &mode);
    // With the target set, Start succeeds although no bus is chosen; the job then reports no
    // progress, leaves -1 as its value and sends nothing.
    EXPECT_TRUE(job.Start());
    int percent = 0;
    EXPECT_FALSE(job.GetProgress(percent));
    EXPECT_EQ(percent, -1);
    // The data source the job asked for joins the document when the filter finishes.
    filter.Finish(true);
    EXPECT_EQ(target.Document().GetDeviceManager().GetDevices().size(), 1u);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(BusLoggingImport, AnAbortedImportLinksAndReportsNothing)
{
    server.SetConfig(R"({"trace": ")" + written.string() + R"(", "warnings": ["w"]})");
    CMdfImportFilter filter(mdf.wstring().c_str(), &client);
    filter.GetBusLogging().GetSettings().signalTrees = {{L"A", MakeBusTree(L"A", {L"Ecu/S1"})}};
    filter.GetBusLogging().GetSettings().deviceMap = {{L"A", L"a"}};
    ModeSettings mode(1);
    filter.SetTarget(&target.Document().GetDeviceManager(), &target.Document(), &mode);
    ASSERT_TRUE(filter.Import());
    // The write is sent and its file is made, but Finish(true) then drops the server's warning and
    // links no signal to a file.
    EXPECT_EQ(WaitForProgress(filter.GetBusLogging(), 100), 100);
    filter.Finish(true);
    ASSERT_EQ(Writes().size(), 1u);
    ASSERT_TRUE(std::filesystem::exists(filter.GetBusLogging().GetWrittenFiles().at(0)));
    for (const auto& [code, message] : *filter.GetMessageLog())
        EXPECT_NE(message.text, L"w") << code;
    for (CDevice* device : target.Document().GetDeviceManager().GetDevices())
        for (std::uint32_t slot = 0; slot < device->GetSource()->GetSignalSlotCount(); ++slot)
            if (DM::Signal* s = device->GetSource()->GetSignal(slot)) {
                EXPECT_EQ(s->GetLinkFile(), L"") << s->GetName();
            }
}

} // namespace
