// Damaged, hostile and odd reports: each leaves the report file as it was
// (same bytes and time stamp, no side file), says why in the log where the
// import could not read something, and adds only what is sound.

#include "TrfImportSupport.h"

#include "../core/LogCapture.h"
#include "core/OutsideText.h"

#include <gmock/gmock.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using namespace trf_test;
using trf_fixture::ExecSql;
using trf_fixture::Metadata;
using trf_fixture::Range;
using trf_fixture::Result;
using trf_fixture::Spot;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Returns the whole file as raw bytes. The bad-report test compares these bytes from before and
// after each import.
std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Returns the sorted names in the folder, so two listings compare equal whatever order the
// iterator yields them in. Any side file an import leaves behind shows up as an extra name.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Turns text into an SQL string literal by doubling every single quote: it's becomes 'it''s'.
// Metadata JSON goes through this before it is pasted into an INSERT.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

// Both arguments are SQL fragments pasted as they are. A text id must come already quoted
// ("'abc'"), while "500", "42" or "NULL" go in as a number or a null.
std::string PlotEntityRow(const std::string& entityId, const std::string& metadataSql)
{
    return "INSERT INTO plotentity VALUES (" + entityId + ", " + metadataSql + ");";
}

// A sound metadata object with one colour and one range. Cases that damage a row, duplicate it or
// file it under another id start from it.
const std::string kOneRange = Metadata({{"ok", "#00FF00"}}, {Result("r", {Range("ok", "1", "2")})});
// The one message expected whenever row 500's metadata cannot be used as a JSON object, whatever
// the cause: a number, NULL, a BLOB, text that does not parse, or an array.
const std::wstring kUnreadable500 =
    L"E0 The plot entity '500' of the report cannot be read: its metadata is not a JSON object.";

// The message for a list member of the wrong JSON type. WrongType500(L"views") names "views" in
// double quotes.
std::wstring WrongType500(const wchar_t* list)
{
    return std::wstring(L"E0 The plot entity '500' of the report cannot be read: its metadata member \"") + list +
           L"\" is not a JSON array.";
}

// Nests depth ranges, each inside the children of the one before. With depth 2 this gives
// {range,"children":[{range,"children":[]}]} inside a result's children. Both loops run depth
// times, so every "{...[" opened is closed by a matching "]}".
std::string Nested(int depth)
{
    std::string json;
    for (int i = 0; i < depth; ++i)
        json += R"({"verdict":"ok","type":"rangeInstance","t":[1,2],"children":[)";
    for (int i = 0; i < depth; ++i)
        json += "]}";
    return Metadata({{"ok", "#00FF00"}}, {R"({"children":[)" + json + "]}"});
}

// One case of the bad-report table, run by the test below.
struct BadReport {
    // Handed to SCOPED_TRACE, so that a failing expectation names its case.
    const char* name;
    // SQL that makes the report; empty for the cases that write bytes.
    std::string sql;
    // Written as the whole file when sql is empty. Empty bytes then make a zero-length file.
    std::string bytes;
    // Ids as the command line gives them: "RIID:..." or an entity id.
    std::wstring id;
    // Log lines expected after the import, in order, in the form Import builds ("E0 ..." or "W1
    // ..."). An empty list means no line at all.
    std::vector<std::wstring> messages;
    // How many flags the import must add to the document in this case.
    size_t flags;
};

// Most cases add tables, rows or statements to the fixture's report schema. A few create their own
// tables, and two write raw bytes instead of SQL.
std::vector<BadReport> BadReports()
{
    const std::string schema = trf_fixture::ReportSchema();
    // Wrong types at every level: a result that is a number, children that are a number, a numeric
    // name beside an array description, and children with numeric verdict or type. Other children
    // have t as text, too short, mixed or non-numeric. The last child has sound verdict, type and
    // t, but its tags, name, description, rightOpen and children are of the wrong types. The case
    // expects one flag, and that last child is the only one with sound verdict, type and t.
    const std::string wrongTypes =
        R"({"views":[{"tagdata":{"ok":{"style":{"color":"#00FF00"}}}}],"results":[5,{"children":5},{"name":5,"description":[],"children":[5,)"
        R"({"verdict":5,"type":"rangeInstance","t":[1,2]},{"verdict":"ok","type":5,"t":[1,2]},)"
        R"({"verdict":"ok","type":"rangeInstance","t":"abc"},{"verdict":"ok","type":"rangeInstance","t":[1]},)"
        R"({"verdict":"ok","type":"rangeInstance","t":[1,"x"]},{"verdict":"ok","type":"spotInstance","t":"x"},)"
        R"({"verdict":"ok","type":"rangeInstance","t":[1,2],"tags":5,"name":5,"description":[],"rightOpen":"yes",)"
        R"("children":{}}]}]})";
    // One view with 100000 signal ids, no traces, and 100000 empty result objects. The case
    // expects no message and no flag, so size alone must neither fail the import nor add anything.
    std::string hugeArray = R"({"views":[{"signalIds":[)";
    for (int i = 0; i < 100000; ++i)
        hugeArray += (i ? "," : "") + std::to_string(i);
    hugeArray += R"(],"tagdata":{"ok":{"style":{"color":"#00FF00"}}}}],"traces":[],"results":[)";
    for (int i = 0; i < 100000; ++i)
        hugeArray += (i ? "," : "") + std::string("{}");
    hugeArray += "]}";

    // Errors 26 and 1 are SQLite's codes for a file that is not a database and for a general
    // error. Ids that look like SQL ("0 OR 1=1", "1; DROP TABLE entity") are expected back
    // verbatim in a "no plot entity" message, so they are matched as plain values. Cyclic or
    // missing report-item parents must end in "leads to no plot" rather than looping. In "metadata
    // before entity_id" the columns are swapped, and the one expected flag shows that row 500 was
    // used, not row 600 with its two ranges.
    return {
        {"not a database", "", std::string(4096, 'x'), L"", {L"E0 Failed to read table 'plotentity', Error 26"}, 0},
        {"empty file", "", "", L"", {L"E0 Failed to read table 'plotentity', Error 1"}, 0},
        {"tables missing", "CREATE TABLE entity (id, reportitem_id, type);", "", L"500",
         {L"E0 Failed to read table 'plotentity', Error 1"}, 0},
        {"entity columns missing", "CREATE TABLE entity (id); CREATE TABLE plotentity (entity_id, metadata);", "",
         L"500", {L"E0 Failed to read table 'entity', Error 1"}, 0},
        {"report item tables missing", schema + "DROP TABLE reportitem_data;", "", L"RIID:5",
         {L"E0 Failed to read table 'reportitem', 'reportitem_data', Error 1"}, 0},
        {"metadata column missing", "CREATE TABLE plotentity (entity_id);INSERT INTO plotentity VALUES (1);", "", L"",
         {L"E0 The plot entity '1' of the report cannot be read: its metadata is not a JSON object."}, 0},
        {"metadata as integer", schema + PlotEntityRow("500", "42"), "", L"500", {kUnreadable500}, 0},
        {"metadata as real", schema + PlotEntityRow("500", "4.5"), "", L"500", {kUnreadable500}, 0},
        {"metadata as NULL", schema + PlotEntityRow("500", "NULL"), "", L"500", {kUnreadable500}, 0},
        {"metadata as BLOB", schema + PlotEntityRow("500", "CAST(" + Quoted(kOneRange) + " AS BLOB)"), "", L"500",
         {kUnreadable500}, 0},
        {"a second row of the entity unreadable",
         schema + PlotEntityRow("500", Quoted(kOneRange)) + PlotEntityRow("500", "'x'"), "", L"500",
         {kUnreadable500}, 0},
        {"an entity's row under another id", schema + "INSERT INTO entity VALUES (500, 11, 'plotentity');" +
                                                 PlotEntityRow("'abc'", Quoted(kOneRange)),
         "", L"500", {L"E0 The report holds no plot entity '500'."}, 0},
        {"plot entities of other column types",
         schema + "DROP TABLE plotentity; CREATE TABLE plotentity (entity_id REAL, metadata BLOB);" +
             PlotEntityRow("500", Quoted(kOneRange)),
         "", L"500", {L"E0 The report holds no plot entity '500'."}, 0},
        {"ids as text", schema + "DROP TABLE plotentity;" +
                            "CREATE TABLE plotentity (entity_id TEXT, metadata TEXT);" +
                            PlotEntityRow("'abc'", Quoted(kOneRange)),
         "", L"abc", {}, 1},
        {"a view in a table's place",
         "CREATE VIEW plotentity AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
         "SELECT x AS entity_id, 'm' AS metadata FROM c;",
         "", L"", {L"E0 Failed to read table 'plotentity', Error 1"}, 0},
        {"statement as an entity id", schema + PlotEntityRow("500", Quoted(kOneRange)), "", L"1; DROP TABLE entity",
         {L"E0 The report holds no plot entity '1; DROP TABLE entity'."}, 0},
        {"condition as an entity id", schema + PlotEntityRow("500", Quoted(kOneRange)), "", L"0 OR 1=1",
         {L"E0 The report holds no plot entity '0 OR 1=1'."}, 0},
        {"condition as a report item", schema + "INSERT INTO entity VALUES (500, 11, 'plotentity');" +
                                           PlotEntityRow("500", Quoted(kOneRange)),
         "", L"RIID:0 OR 1=1", {L"E0 The report item '0 OR 1=1' leads to no plot."}, 0},
        {"SQL and formats as verdicts are shown literally",
         schema + PlotEntityRow("500", Quoted(Metadata({}, {Result("r", {Range("0 OR 1=1", "1", "2"),
                                                                          Spot("%s%n%ls", "1")})}))),
         "", L"500",
         {L"W1 No color for the following verdict: 0 OR 1=1", L"W2 No color for the following verdict: %s%n%ls"}, 0},
        {"cyclic parents",
         schema + "INSERT INTO reportitem VALUES (1, 2), (2, 1);"
                  "INSERT INTO reportitem_data VALUES (1, '', 'STEP'), (2, '', 'STEP');",
         "", L"RIID:1", {L"E0 The report item '1' leads to no plot."}, 0},
        {"parent without a row",
         schema + "INSERT INTO reportitem VALUES (1, 7);INSERT INTO reportitem_data VALUES (1, 'e', 'EPISODE');", "",
         L"RIID:1", {L"E0 The report item '1' leads to no plot."}, 0},
        {"JSON that does not parse", schema + PlotEntityRow("500", Quoted(kOneRange.substr(0, 30))), "", L"500",
         {kUnreadable500}, 0},
        {"JSON that is no object", schema + PlotEntityRow("500", Quoted("[" + kOneRange + "]")), "", L"500",
         {kUnreadable500}, 0},
        {"members of the wrong type", schema + PlotEntityRow("500", Quoted(wrongTypes)), "", L"500", {}, 1},
        // Lists of the wrong type make the row as unusable as text that does
        // not parse, even beside a sound list; the first one is named.
        {"views, traces and results of the wrong type",
         schema + PlotEntityRow("500", Quoted(R"({"views":5,"traces":"x","results":{"a":1}})")), "", L"500",
         {WrongType500(L"views")}, 0},
        {"traces of the wrong type",
         schema + PlotEntityRow("500", Quoted(Metadata({{"ok", "#00FF00"}}, {Result("r", {Range("ok", "1", "2")})},
                                                       R"("traces":{})"))),
         "", L"500", {WrongType500(L"traces")}, 0},
        {"results of the wrong type", schema + PlotEntityRow("500", Quoted(R"({"views":[],"results":"r"})")), "",
         L"500", {WrongType500(L"results")}, 0},
        {"a second row of the entity with lists of the wrong type",
         schema + PlotEntityRow("500", Quoted(kOneRange)) + PlotEntityRow("500", Quoted(R"({"results":null})")), "",
         L"500", {WrongType500(L"results")}, 0},
        {"colours without '#' or of the wrong type",
         schema + PlotEntityRow("500", Quoted(R"({"views":[{"tagdata":{"a":{"style":{"color":"00FF00"}},)"
                                              R"("b":{"style":{"color":5}},"c":{"style":5},"d":5}}],)"
                                              R"("results":[{"children":[)" +
                                              Range("a", "1", "2") + "," + Range("b", "1", "2") + "," +
                                              Range("c", "1", "2") + "," + Range("d", "1", "2") + "]}]}")),
         "", L"500",
         {L"W1 No color for the following verdict: a", L"W2 No color for the following verdict: b",
          L"W3 No color for the following verdict: c", L"W4 No color for the following verdict: d"},
         0},
        {"times outside a trace's range",
         schema + PlotEntityRow("500", Quoted(Metadata({{"ok", "#00FF00"}},
                                                       {Result("r", {Range("ok", "1e300", "2", R"("children":[)" +
                                                                                      Range("ok", "1", "2") + "]"),
                                                                     Range("ok", "1", "1e19"),
                                                                     Range("ok", "-1800000000", "2"),
                                                                     Range("ok", "1", "3000000000"),
                                                                     Spot("ok", "-1e300"), Spot("ok", "1e300")})}))),
         "", L"500", {}, 0},
        {"metadata before entity_id",
         "CREATE TABLE entity (id, reportitem_id, type);"
         "CREATE TABLE plotentity (metadata TEXT, entity_id INTEGER);"
         "INSERT INTO plotentity VALUES (" + Quoted(Metadata({{"ok", "#00FF00"}}, {Result("r", {Range("ok", "1", "2"),
                                                                                               Range("ok", "3", "4")})})) +
             ", 600), (" + Quoted(kOneRange) + ", 500);",
         "", L"500", {}, 1},
        {"nesting thousands deep", schema + PlotEntityRow("500", Quoted(Nested(5000))), "", L"500", {}, 64},
        {"huge arrays", schema + PlotEntityRow("500", Quoted(hugeArray)), "", L"500", {}, 0},
    };
}

// The trace is opened once for all cases, so flags from earlier cases stay in the document. That
// is why each case counts only the flags it adds.
TEST_F(TrfImportTest, BadReportsAreReadSafelyAndLeaveTheFileAsItWas)
{
    OpenTrace(kAbsoluteStart);
    for (const BadReport& bad : BadReports()) {
        SCOPED_TRACE(bad.name);
        // Starting every case without a report keeps one case's tables out of the next.
        std::filesystem::remove(report);
        if (!bad.sql.empty()) {
            ASSERT_TRUE(ExecSql(report, bad.sql));
        } else {
            // Covers both the 4096-byte case and the empty case, which leaves a zero-length file.
            std::ofstream(report, std::ios::binary) << bad.bytes;
        }
        // An old time stamp, so that any write would show.
        const auto stamp = std::filesystem::last_write_time(report) - std::chrono::hours(24);
        // Set after the report is fully written, so the only later change to the stamp could come
        // from the import.
        std::filesystem::last_write_time(report, stamp);
        // Snapshots the contents, the folder listing and the flag count, all compared once the
        // import has run.
        const std::string bytes = ReadBytes(report);
        const auto entries = FolderEntries(folder);
        const size_t flagsBefore = Flags().size();

        Import([&](CTrfImportFilter& filter) {
            // A starts-with check. "RIID:0 OR 1=1" sets report item "0 OR 1=1" after the
            // five-character prefix; any other non-empty id is an entity id, and an empty id sets
            // neither.
            if (bad.id.rfind(L"RIID:", 0) == 0)
                filter.SetReportItemId(bad.id.substr(5));
            else if (!bad.id.empty())
                filter.SetEntityId(bad.id);
        });

        // ElementsAreArray checks the count and the order of the lines exactly. Import refills
        // messages on every run.
        EXPECT_THAT(messages, ElementsAreArray(bad.messages));
        EXPECT_EQ(Flags().size() - flagsBefore, bad.flags);
        EXPECT_EQ(ReadBytes(report), bytes);
        EXPECT_EQ(std::filesystem::last_write_time(report), stamp);
        EXPECT_EQ(FolderEntries(folder), entries);
    }
}

TEST_F(TrfImportTest, AReportStillBeingWrittenIsReadThroughItsLog)
{
    OpenTrace(kAbsoluteStart);
    // The tables are written back; the test system's connection stays open
    // with the entity's rows in the write-ahead log only.
    ASSERT_TRUE(ExecSql(report, trf_fixture::ReportSchema() + std::string("PRAGMA journal_mode=WAL;")));
    sqlite3* writer = nullptr;
    // This connection stays open until the end of the test, so its inserts stay in the "-wal" file
    // and never reach the main file.
    ASSERT_EQ(sqlite3_open(report.string().c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer,
                           ("INSERT INTO entity VALUES (500, 11, 'plotentity');" +
                            PlotEntityRow("500", Quoted(kOneRange)))
                               .c_str(),
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(std::filesystem::exists(report.string() + "-wal"));
    // Only the main file is compared afterwards; the log belongs to the open writer.
    const std::string bytes = ReadBytes(report);
    const auto entries = FolderEntries(folder);

    // The entity's row exists only in the log, so the single expected flag shows that the import
    // read through it.
    EXPECT_TRUE(Import([](CTrfImportFilter& filter) { filter.SetEntityId(L"500"); }));
    EXPECT_TRUE(messages.empty());
    // Expects exactly one flag: the one from the first import. The refused copy must add none.
    EXPECT_EQ(Flags().size(), 1u);
    EXPECT_EQ(ReadBytes(report), bytes);
    EXPECT_EQ(FolderEntries(folder), entries);

    // A copy without the log's index would need one made beside it: refused,
    // saying why, and nothing is made.
    const auto copy = Path("copy.trf");
    // Only the database and its "-wal" file are copied. Pointing report at the copy makes the next
    // Import read it.
    std::filesystem::copy_file(report, copy);
    std::filesystem::copy_file(report.string() + "-wal", copy.string() + "-wal");
    report = copy;
    const auto copyEntries = FolderEntries(folder);
    // The import is expected to fail, and the folder listing shows it made no index file beside
    // the copy.
    EXPECT_FALSE(Import([](CTrfImportFilter& filter) { filter.SetEntityId(L"500"); }));
    EXPECT_THAT(messages, ElementsAre(L"E0 The report database is still being written. Please try again once the "
                                      L"test system has closed it."));
    EXPECT_EQ(Flags().size(), 1u);
    EXPECT_EQ(FolderEntries(folder), copyEntries);
    // Closed last, so the rows stay in the log through both imports.
    sqlite3_close(writer);
}

TEST_F(TrfImportTest, AMissingReportIsNotCreated)
{
    OpenTrace(kAbsoluteStart);
    // No report exists at this point; Error 14 is SQLite's code for a file that cannot be opened.
    EXPECT_FALSE(Import([](CTrfImportFilter& filter) { filter.SetEntityId(L"500"); }));
    EXPECT_THAT(messages, ElementsAre(L"E0 Failed to open report database, Error 14"));
    // The failed open must not leave an empty database behind.
    EXPECT_FALSE(std::filesystem::exists(report));
    EXPECT_TRUE(Flags().empty());
    // OpenTrace cleared the zooms, so a non-empty list shows the view was still set up after the
    // failure.
    ASSERT_FALSE(document.view.zooms.empty()) << "the view falls back to the shown signals";
}

TEST_F(TrfImportTest, ALongColourTextNeverReachesTheAlphaByte)
{
    OpenTrace(kAbsoluteStart);
    // "#12345678" has eight digits and "#ABC" has three; the flags come out in report order:
    // range, spot, short spot.
    ASSERT_TRUE(WriteReport(Metadata({{"ok", "#12345678"}, {"short", "#ABC"}},
                                     {Result("r", {Range("ok", "1", "2"), Spot("ok", "3"), Spot("short", "4")})})));
    ASSERT_TRUE(Import([](CTrfImportFilter& filter) { filter.SetEntityId(L"500"); }));
    const auto flags = Flags();
    ASSERT_EQ(flags.size(), 3u);
    // The last six digits 345678: R 0x34, G 0x56, B 0x78.
    EXPECT_EQ(flags[0].colour, 0x33785634u);
    // The spot of the same verdict gets the same 0x785634, with a zero top byte unlike the range
    // above.
    EXPECT_EQ(flags[1].colour, 0x00785634u);
    // "#ABC" is read as the number 0xABC, that is 000ABC: R 0x00, G 0x0A, B 0xBC, giving
    // 0x00BC0A00. It is not widened to AABBCC.
    EXPECT_EQ(flags[2].colour, 0x00BC0A00u);
}

// Names and texts beyond any sensible length are cut where they enter, with
// a line in the log: a result name of 16 MB (in two-byte characters) would
// otherwise be copied into every paint of the flag list and every record
// of the trace.
TEST_F(TrfImportTest, HugeNamesAndTextsAreCutWhereTheyEnter)
{
    const LogCapture log(1);
    OpenTrace(kAbsoluteStart);
    // 16u << 20 is 16777216 bytes, filled with the two-byte UTF-8 form of ä, so 8388608
    // characters.
    std::string huge(16u << 20, '\0');
    for (std::size_t i = 0; i < huge.size(); i += 2)
        huge.replace(i, 2, "\xC3\xA4");  // ä
    // Each of these is one character over its limit; the description uses longText.
    const std::string longName(kMaxOutsideNameLength + 1, 'n');
    const std::string longText(kMaxOutsideTextLength + 1, 't');
    // The range gets the long name and the spot a short one, so the same import shows one name cut
    // and one left whole.
    const std::string result = R"({"name":")" + huge + R"(","description":")" + longText + R"(","children":[)" +
                               Range("ok", "1", "2", R"("name":")" + longName + R"(")") + "," +
                               Spot("ok", "3", R"("name":"peak")") + "]}";
    ASSERT_TRUE(WriteReport(Metadata({{"ok", "#00FF00"}}, {result})));
    ASSERT_TRUE(Import([](CTrfImportFilter& filter) { filter.SetEntityId(L"500"); }));
    const auto flags = Flags();
    ASSERT_EQ(flags.size(), 2u);
    // The result name becomes the group name, cut to kMaxOutsideNameLength characters of ä.
    EXPECT_EQ(flags[0].group, std::wstring(kMaxOutsideNameLength, L'\u00E4'));
    EXPECT_EQ(flags[0].groupDescription, std::wstring(kMaxOutsideTextLength, L't'));
    EXPECT_EQ(flags[0].name, std::wstring(kMaxOutsideNameLength, L'n'));
    EXPECT_EQ(flags[1].name, L"peak") << "a sensible name stays whole";
    const std::vector<std::string> lines = log.Messages();
    // Counts the log lines that begin with the given text.
    const auto cut = [&](const std::string& start) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    };
    // The huge name is reported in bytes (16777216), while the others are reported in characters.
    // 4096 and 65536 are the limits used above.
    EXPECT_EQ(cut("Report name of 16777216 bytes cut to 4096 characters"), 1) << ::testing::PrintToString(lines);
    EXPECT_EQ(cut("Report description of 65537 characters cut to 65536 characters"), 1);
    EXPECT_EQ(cut("Report name of 4097 characters cut to 4096 characters"), 1);
}

} // namespace
