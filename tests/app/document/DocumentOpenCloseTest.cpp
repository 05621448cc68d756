/*
 * Exercises how the document opens, closes and records trace files, using a test host that logs
 * repair requests and recent-file entries and a recorder that captures every message box. Each
 * open test first builds a trace on disk: a valid one, one with altered bytes, or a file held by
 * another trace. It then opens the file through OpenDocument and checks the boxes shown, the
 * repairs requested and the bytes left on disk. The close tests allocate documents with new, set
 * delete or rename flags, and pin the time zone so timestamped names come out the same on every
 * machine. The host and box logs accumulate across opens, so tests clear them before each step
 * they check.
 */
#include "DocumentTestSupport.h"

#include "../../core/FileSizeLimit.h"
#include "../../core/ScratchDir.h"
#include "../../core/TimeZonePin.h"
#include "../../dm/TraceTestSupport.h"

#include "core/FormatString.h"
#include "core/TimeStamp.h"
#include "dm/Signal.h"
#include "dm/Source.h"
#include "dm/Trace.h"
#include "dm/TraceFileProbe.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/FlagTexts.h"
#include "dm/XmlBlock.h"
#include "platform/Resources.h"

using namespace app_test;
using blockfile_test::Bytes;

namespace {

// Fixture for the open tests: a scratch folder plus the host and box recorders, which keep their
// entries for the whole test unless cleared.
class DocumentOpenTest : public ScratchFolder {
protected:
    TestHost host;
    MessageBoxes boxes;
};

// The storage's open results and what the document makes of them.
TEST_F(DocumentOpenTest, OpenResultsMapToViewingModeMessagesOrRepair)
{
    // One row per file: how to make it, whether the open succeeds, the string resource expected in
    // the single box shown (0 for no box), and whether exactly one repair is requested.
    struct Case {
        const char* file;
        std::function<void(const std::filesystem::path&)> make;
        bool opens;
        UINT message;  // 0: none
        bool repair;
    };
    // A valid trace with one source "src" holding one signal, which the opening case expects to
    // find; every damaged case starts from it.
    const auto good = [](const std::filesystem::path& p) { WriteTrace(p, {{L"src", {{10, 20}}}}); };
    // Builds a maker that writes the valid trace, applies change to its raw bytes and writes them
    // back, so each damaged file differs from a valid one only where change touches it.
    const auto damaged = [good](std::function<void(blockfile_test::Bytes&)> change) {
        return [good, change](const std::filesystem::path& p) {
            good(p);
            auto bytes = blockfile_test::ReadAll(p);
            change(bytes);
            blockfile_test::WriteAll(p, bytes);
        };
    };
    const Case cases[] = {
        {"legacy.KV3TRACE", good, true, 166, false},
        {"missing.kvtrace", [](const std::filesystem::path&) {}, false, 169, false},
        {"garbage.kvtrace", [](const std::filesystem::path& p) { blockfile_test::WriteAll(p, blockfile_test::Bytes(64, 0x5A)); }, false, 167, false},
        {"newer.kvtrace", damaged([](blockfile_test::Bytes& b) { b[7] = '9'; blockfile_test::FixHeaderChecksum(b); }), false, 161, false},
        {"crashed.kvtrace", damaged(trace_test::MarkNotClosed), false, 0, true},
        {"compressor.kvtrace", damaged([](blockfile_test::Bytes& b) {
             // Takes the little-endian 64-bit value at byte 8 as the directory block's offset; the
             // block checksum is recomputed after the edit, so the open meets the altered byte
             // itself, not a checksum mismatch.
             const std::uint64_t directory = DM::LoadLE64(b.data() + 8);
             b[directory + 7] = 0x7E;
             blockfile_test::FixBlockChecksum(b, directory);
         }), false, 0, true},
        // Its "Trace" record does not load; its directory is stored as this
        // program would not store it, so any write of it would show.
        {"record.kvtrace", [good](const std::filesystem::path& p) {
             good(p);
             // Reopens the file writably at block level and stores an XML block rooted at "Other"
             // under id 1, so the trace holds a record that the document cannot load as its own.
             DM::BlockManager blocks;
             ASSERT_EQ(blocks.Open(p, false, false), 0u);
             CXmlArchive other(true);
             other.BeginElement("Other", true);
             other.EndElement(true);
             std::uint32_t id = 1;
             ASSERT_EQ(DM::WriteXmlBlock(blocks, id, other), 0u);
             ASSERT_EQ(blocks.Close(), 0u);
             auto bytes = blockfile_test::ReadAll(p);
             // Rewriting the directory in a form this program never produces makes any later write
             // by the document change the bytes that are compared after the open.
             ASSERT_NO_FATAL_FAILURE(trace_test::StoreDirectoryUncompressed(bytes));
             blockfile_test::WriteAll(p, bytes);
         }, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto path = Path(c.file);
        c.make(path);
        // Snapshot taken after making the file and before opening it, so the final comparison
        // proves that the open and the document's destruction left every byte as it was.
        const auto before = blockfile_test::ReadAll(path);
        boxes.shown.clear();
        host.repairs.clear();
        {
            OpenDocument document;
            EXPECT_EQ(document->OnOpenDocument(path.wstring()), c.opens);
            if (c.message == 0) {
                EXPECT_TRUE(boxes.shown.empty());
            } else {
                ASSERT_EQ(boxes.shown.size(), 1u);
                EXPECT_EQ(boxes.shown[0].text, plat::LoadString(c.message));
                EXPECT_EQ(boxes.shown[0].type, plat::MB_OK | plat::MB_ICONEXCLAMATION);
            }
            EXPECT_EQ(host.repairs.size(), c.repair ? 1u : 0u);
            // Only the legacy-extension case opens, and then only read-only with its one signal;
            // OnCloseDocument is called only for that case.
            if (c.opens) {
                EXPECT_TRUE(document->IsReadOnly());
                EXPECT_EQ(document->GetSignals().size(), 1u);
                document->OnCloseDocument();
            }
        }
        EXPECT_EQ(blockfile_test::ReadAll(path), before) << "a refused or read-only file is never written";
    }
}

// Another program (another viewer) that holds the trace, for writing or
// only for reading, keeps every other open out; the message says the file is
// in use, not that it is missing or read-only.
TEST_F(DocumentOpenTest, AFileAnotherProgramHoldsIsSaidToBeInUse)
{
    const auto path = Path("held.kvtrace");
    WriteTrace(path, {{L"src", {{10, 20}}}});
    // Both kinds of holder are tried, because the refusal and the in-use message must not depend
    // on whether the holder writes.
    for (const bool holderReadsOnly : {false, true}) {
        SCOPED_TRACE(holderReadsOnly ? "held for reading" : "held for writing");
        boxes.shown.clear();
        // Opened outside the registry of this process, as another process does.
        DM::Trace other;
        ASSERT_EQ(other.Open(path, false, holderReadsOnly), 0u);
        OpenDocument document;
        EXPECT_FALSE(document->OnOpenDocument(path.wstring()));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, plat::LoadString(168));
        EXPECT_TRUE(host.repairs.empty());
        // Releasing the holder at the end of each round lets the next round, and the final open,
        // start from a file nobody holds.
        ASSERT_EQ(other.Close(), 0u);
    }
    boxes.shown.clear();
    OpenDocument document;
    EXPECT_TRUE(document->OnOpenDocument(path.wstring())) << "once let go, it opens";
    EXPECT_TRUE(boxes.shown.empty());
    document->OnCloseDocument();
    // rfind with position 0 returning 0 is a prefix test: the resource text must begin with this
    // phrase.
    EXPECT_EQ(plat::LoadString(168).rfind(L"This file is in use by another program", 0), 0u);
}

// The host is set up to request a repair and to name the repaired copy, so the open returns true
// without loading the original; SetPathName then switches to the copy, loads its two signals,
// takes the copy's file name as the title and adds only the copy to the recent list.
TEST_F(DocumentOpenTest, RepairedCopyBecomesTheDocumentsPathAndARequestSkipsTheOpen)
{
    const auto original = Path("original.kvtrace");
    WriteTrace(original, {{L"src", {{10, 20}}}});
    host.repairTarget = Path("repaired.kvtrace").wstring();
    WriteTrace(Path("repaired.kvtrace"), {{L"src", {{1, 2, 3}, {4}}}});
    host.repairRequested = true;

    OpenDocument document;
    ASSERT_TRUE(document->OnOpenDocument(original.wstring()));
    EXPECT_TRUE(host.repairWasRequested) << "the Repair command goes to the dialog without opening";
    document->SetPathName(original.wstring(), true);
    EXPECT_EQ(document->GetPathName(), host.repairTarget);
    EXPECT_EQ(document->GetTitle(), L"repaired.kvtrace");
    // A "+" entry marks a path added to the recent list; "-" marks one removed, as the rename test
    // shows.
    EXPECT_EQ(host.recent, std::vector<std::wstring>{L"+" + host.repairTarget});
    EXPECT_EQ(document->GetSignals().size(), 2u);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DocumentOpenTest, DocumentRecordIsWrittenInItsOrderAndKeepsPartsItDoesNotEdit)
{
    const auto empty = Path("empty.kvtrace");
    WriteTrace(empty, {{L"src", {}}});
    const auto full = Path("full.kvtrace");
    WriteTrace(full, {{L"src", {{100, 200}, {150}}}});
    // Parts of the record this document keeps as they are stored.
    {
        // Writes a Document record into metadata slot 0 of the full trace before any document
        // opens it; its StartTime and ScriptSettings must survive the document's rewrite. The
        // scope closes the file so the document can open it.
        DM::CSharedTraceFile file;
        ASSERT_EQ(file.Open(full, false, false), 0u);
        CXmlArchive writer(true);
        writer.BeginElement("Document", true);
        writer.AddElementInt64("StartTime", 5);
        writer.BeginElement("ScriptSettings", true);
        writer.AddElementUtf8("Script", "check.py");
        writer.EndElement(true);
        writer.EndElement(true);
        ASSERT_EQ(file.GetTrace()->WriteMetaData(0, writer), 0u);
    }

    // The parts the document writes after its two view elements, in this order, whether or not the
    // trace holds samples.
    const std::vector<std::string> parts = {"FlagList", "ScriptSettings", "FileSplitSettings", "EnumTypeDefinitionStore",
                                            "Attachments", "CSignalListCtrlSettings"};
    {
        OpenDocument document;
        ASSERT_TRUE(document->OnOpenDocument(empty.wstring()));
        EXPECT_TRUE(document->IsEmpty());
        document->OnCloseDocument();
    }
    std::vector<std::string> expected = {"VisGraph", "VisTable"};
    expected.insert(expected.end(), parts.begin(), parts.end());
    EXPECT_EQ(DocumentRecordChildren(empty), expected) << "an empty range writes no times";
    {
        // Reopening the file it has just written shows that the view reads VisGraph back and
        // receives exactly one HintOpened update.
        OpenDocument document;
        ASSERT_TRUE(document->OnOpenDocument(empty.wstring()));
        EXPECT_TRUE(document.view.loadedGraph) << "the first view reads its elements back";
        EXPECT_EQ(document.view.hints, (std::vector<int>{CKelvoraDoc::HintOpened}));
    }

    {
        // Taken before the document is constructed, so an end time set at construction cannot be
        // earlier.
        const std::int64_t constructed = TimeStamp::Now().ToNanoseconds();
        OpenDocument document;
        ASSERT_TRUE(document->OnOpenDocument(full.wstring()));
        // StartTime without EndTime sets the start only; the end stays the
        // construction time, which the signals' end (201) does not pass.
        EXPECT_EQ(document->GetStartTime(), 5);
        EXPECT_GE(document->GetEndTime(), constructed);
        document->OnCloseDocument();
    }
    // With a time range, StartTime and EndTime come first, ahead of the view elements.
    expected.insert(expected.begin(), {"StartTime", "EndTime"});
    EXPECT_EQ(DocumentRecordChildren(full), expected);

    // Opened read-only, since the third argument is true, to check that the seeded script and
    // StartTime 5 are still stored after the document rewrote the record.
    DM::CSharedTraceFile file;
    ASSERT_EQ(file.Open(full, false, true), 0u);
    std::string text;
    ASSERT_EQ(file.GetTrace()->ReadMetaData(0, text), 0u);
    EXPECT_NE(text.find("<Script>check.py</Script>"), std::string::npos) << text;
    EXPECT_NE(text.find("<StartTime>5</StartTime>"), std::string::npos) << text;
}

// Fixture that pins the time zone and works in a folder named "run.v2", so dots in folder names
// are tested apart from file extensions; TearDown removes the whole scratch directory.
class DocumentCloseTest : public TimeZonePinned {
protected:
    void SetUp() override
    {
        TimeZonePinned::SetUp();
        folder = MakeScratchDir("app-close") / "run.v2";
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder.parent_path());
        TimeZonePinned::TearDown();
    }
    // Opens a document on the trace, which is then deleted by its own close.
    CKelvoraDoc* Open(const std::filesystem::path& path)
    {
        auto* document = new CKelvoraDoc;
        EXPECT_TRUE(document->OnOpenDocument(path.wstring()));
        // SetPathName after the open records the path, and with it the "+" entry in the host's
        // recent list.
        document->SetPathName(path.wstring(), true);
        return document;
    }

    std::filesystem::path folder;
    TestHost host;
    MessageBoxes boxes;
};

// A valid "_YYYY-MM-DD_HH-MM-SS" suffix is replaced; otherwise the stamp goes after the file
// name's stem and before its extension. For example, "run.a.kvtrace" becomes stem "run.a" +
// "_2024-01-02_03-04-05" + ".kvtrace". A dotted folder such as run.v2 is not an extension, and a
// malformed stamp ending "5x" is kept with a new stamp appended.
TEST_F(DocumentCloseTest, TimestampedNamesTakeTheExtensionFromTheFileNameOnly)
{
    const std::time_t t = TimeStamp().FromCalendar(2024, 1, 2, 3, 4, 5, 0).GetSeconds();
    const struct {
        const wchar_t* path;
        const wchar_t* expected;
    } cases[] = {
        {L"/rec/run_2023-12-31_23-59-59.kvtrace", L"/rec/run_2024-01-02_03-04-05.kvtrace"},
        {L"/rec/run.a.kvtrace", L"/rec/run.a_2024-01-02_03-04-05.kvtrace"},
        {L"/rec/run", L"/rec/run_2024-01-02_03-04-05"},
        {L"/rec/run.v2/trace", L"/rec/run.v2/trace_2024-01-02_03-04-05"},
        {L"/rec/_2023-12-31_23-59-59.kvtrace", L"/rec/_2024-01-02_03-04-05.kvtrace"},
        {L"/rec/run_2023-12-31_23-59-5x.kvtrace", L"/rec/run_2023-12-31_23-59-5x_2024-01-02_03-04-05.kvtrace"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CKelvoraDoc::MakeTimestampedName(c.path, t), c.expected) << c.path;
}

TEST_F(DocumentCloseTest, DeleteAndRenameOnClose)
{
    const auto deleted = folder / "temporary.kvtrace";
    WriteTrace(deleted, {{L"src", {{1, 2}}}});
    CKelvoraDoc* document = new CKelvoraDoc;
    // Delete-on-close is set before the open; this document never gets a recent entry, even though
    // SetPathName is called.
    document->SetDeleteOnClose(true);
    ASSERT_TRUE(document->OnOpenDocument(deleted.wstring()));
    document->SetPathName(deleted.wstring(), true);
    document->OnCloseDocument();
    EXPECT_FALSE(std::filesystem::exists(deleted));
    EXPECT_TRUE(host.recent.empty()) << "a temporary document is never remembered";

    // 2024-01-02 03:04:05 local time (CET).
    const std::int64_t start = TimeStamp().FromCalendar(2024, 1, 2, 3, 4, 5, 0).ToNanoseconds();
    // A file without an extension inside the dotted folder; the new name comes from the start time
    // of the trace's first sample.
    const auto split = folder / "trace";
    WriteTrace(split, {{L"src", {{start, start + 1000}}}});
    document = Open(split);
    document->SetRenameOnClose(true);
    document->OnCloseDocument();
    const auto renamed = folder / "trace_2024-01-02_03-04-05";
    EXPECT_FALSE(std::filesystem::exists(split));
    ASSERT_TRUE(std::filesystem::exists(renamed)) << "the file stays in its dotted folder";
    // The open adds the old path; the rename removes it and adds the new one, in that order.
    EXPECT_EQ(host.recent, (std::vector<std::wstring>{L"+" + split.wstring(), L"-" + split.wstring(),
                                                      L"+" + renamed.wstring()}));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DocumentCloseTest, AFailedRenameKeepsTheNameTellsTheUserAndFinishesTheClose)
{
    const std::int64_t start = TimeStamp().FromCalendar(2024, 1, 2, 3, 4, 5, 0).ToNanoseconds();
    const auto split = folder / "busy.kvtrace";
    WriteTrace(split, {{L"src", {{start}}}});
    // A folder with content under the new name makes the rename fail.
    const auto blocker = folder / "busy_2024-01-02_03-04-05.kvtrace";
    std::filesystem::create_directories(blocker / "inside");
    CKelvoraDoc* document = Open(split);
    document->SetRenameOnClose(true);
    // Drops the "+" entry from the open so that only entries made by the close are checked; a
    // failed rename makes none.
    host.recent.clear();
    document->OnCloseDocument();
    EXPECT_TRUE(std::filesystem::exists(split));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find(split.wstring()), std::wstring::npos) << "the message names the file";
    EXPECT_TRUE(host.recent.empty());
    // The close released the trace: the file opens again as a fresh trace.
    DM::CSharedTraceFile again;
    ASSERT_EQ(again.Open(split, false, false), 0u);
    // A user count of 1 means only this handle holds the trace, so the failed close did not leave
    // the document registered as a user.
    EXPECT_EQ(again.GetTrace()->GetUsers(), 1);
}

// A close that cannot write leaves the file as it was when it was opened:
// closed, opening without repair, its cursor where it was; the user learns
// that the session's changes are lost. (Damage found in the file's blocks
// leaves it to be repaired instead: DamagedBlockSessionTest.)
TEST_F(DocumentCloseTest, AFailedCloseLeavesTheFileAsItWasAndSaysTheChangesAreLost)
{
    const auto path = folder / "kept.kvtrace";
    WriteTrace(path, {{L"src", {{10, 20, 30}, {11, 21, 31}}}});
    {
        CKelvoraDoc* document = Open(path);
        ASSERT_TRUE(document->GetFlagList().AddFlag(kRedCursorName, 15, kRedCursorColor));
        document->OnCloseDocument();
        // Once more, so that the record holds the cursor as a document
        // writes it after reading it.
        Open(path)->OnCloseDocument();
    }
    // Taken after two full sessions; its size becomes the disk limit for the failing close.
    const Bytes before = blockfile_test::ReadAll(path);
    boxes.shown.clear();
    CKelvoraDoc* document = Open(path);
    // Moving the cursor to 25 and adding 500 flags, whose names vary and whose times cycle from 10
    // to 29, gives the close more to write than the limit allows.
    document->GetFlagList().MoveFlag(document->GetFlagList().GetRedCursor(), 25);
    // More than the free space the file lists could take.
    for (int flag = 0; flag < 500; ++flag)
        ASSERT_TRUE(document->GetFlagList().AddFlag(L"Flag " + std::to_wstring(flag * 7919 % 100003), 10 + flag % 20));
    {
        // The disk holds what the file held when it was opened, no more.
        const FileSizeLimit limit(before.size());
        // The limit lasts only for this close; once the scope ends, normal writes work again for
        // the reopen.
        document->OnCloseDocument();
    }
    ASSERT_EQ(boxes.shown.size(), 1u);
    const std::wstring& text = boxes.shown[0].text;
    // The message begins with resource 175 formatted with the path, and the system's reason for
    // the failure follows it.
    EXPECT_EQ(text.rfind(FormatString(plat::LoadString(175).c_str(), path.wstring().c_str()), 0), 0u) << text;
    EXPECT_NE(text.find(L"File too large"), std::wstring::npos) << text;
    EXPECT_EQ(DM::ProbeTraceFile(path).condition, DM::TraceFileCondition::Closed);
    boxes.shown.clear();
    document = Open(path);
    EXPECT_TRUE(host.repairs.empty()) << "opens without repair";
    ASSERT_NE(document->GetFlagList().GetRedCursor(), nullptr);
    EXPECT_EQ(document->GetFlagList().GetRedCursor()->GetTime(), 15) << "the cursor as it was";
    document->OnCloseDocument();
}

} // namespace
