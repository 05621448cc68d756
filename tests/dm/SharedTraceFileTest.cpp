/*
 * Checks that CSharedTraceFile handles opening one path share a single DM::Trace, whose user
 * counts and read-only mode follow the handles still open on it. Misuse answers 11, and a failed
 * open leaves nothing behind. When the last writable handle closes, the trace is saved. Also
 * covers the text form of a signal link id, and the attachments list written to and read back from
 * XML.
 */
#include "TraceTestSupport.h"

#include "core/CXmlArchive.h"
#include "dm/CSharedTraceFile.h"
#include "dm/LinkIdText.h"
#include "dm/TraceAttachments.h"

#include <cstring>
#include <string>

using namespace trace_test;

namespace {

using SharedTraceFileTest = blockfile_test::ScratchFolder;

TEST_F(SharedTraceFileTest, UsersShareOneTraceAndItsModeFollowsThem)
{
    const auto path = Path("shared.kvtrace");
    WriteTrace(path, {8}, 10);
    DM::CSharedTraceFile a, b, c;
    // The second argument asks for the file to be created and the third for read-only use. Two
    // read-only users leave the shared trace read-only.
    ASSERT_EQ(a.Open(path, false, true), 0u);
    ASSERT_EQ(b.Open(path, false, true), 0u);
    ASSERT_EQ(a.GetTrace(), b.GetTrace());
    DM::Trace* trace = a.GetTrace();
    EXPECT_EQ(trace->GetUsers(), 2);
    EXPECT_EQ(trace->GetReadOnlyUsers(), 2);
    EXPECT_TRUE(trace->IsReadOnly());

    // One writable user is enough to make the shared trace writable, while a and b stay read-only
    // handles.
    ASSERT_EQ(c.Open(path, false, false), 0u);
    EXPECT_EQ(c.GetTrace(), trace);
    EXPECT_FALSE(trace->IsReadOnly());
    EXPECT_TRUE(a.IsReadOnly()) << "the handle keeps its own mode";
    EXPECT_FALSE(c.IsReadOnly());
    EXPECT_EQ(trace->GetUsers(), 3);

    ASSERT_EQ(c.Close(), 0u);
    EXPECT_FALSE(c.IsOpen());
    EXPECT_TRUE(trace->IsReadOnly()) << "only read-only users are left";
    // Closing a handle that is already closed is misuse and answers 11.
    EXPECT_EQ(c.Close(), 11u);
    ASSERT_EQ(a.Close(), 0u);
    // Of the three users only b is left, so the count drops from 3 to 1.
    EXPECT_EQ(trace->GetUsers(), 1);
    ASSERT_EQ(b.Close(), 0u);

    // The last user gone, the next open makes a new trace.
    DM::CSharedTraceFile d;
    ASSERT_EQ(d.Open(path, false, false), 0u);
    EXPECT_EQ(d.GetTrace()->GetUsers(), 1);
    EXPECT_EQ(d.GetTrace()->GetReadOnlyUsers(), 0);
}

TEST_F(SharedTraceFileTest, MisuseAnswers11AndFailedOpensChangeNothing)
{
    const auto path = Path("m.kvtrace");
    DM::CSharedTraceFile a, b;
    ASSERT_EQ(a.Open(path, true, false), 0u);
    EXPECT_EQ(a.Open(path, false, false), 11u) << "handle already open";
    // The path is already open through a, so creating it again is refused, and a's trace keeps its
    // single user.
    EXPECT_EQ(b.Open(path, true, false), 11u) << "an open file cannot be created anew";
    EXPECT_FALSE(b.IsOpen());
    EXPECT_EQ(a.GetTrace()->GetUsers(), 1);
    // Opening a file that does not exist without asking to create it answers 1.
    EXPECT_EQ(b.Open(Path("missing.kvtrace"), false, false), 1u);
    EXPECT_FALSE(b.IsOpen());
    // A failed first open enters nothing: a later open creates normally.
    ASSERT_EQ(b.Open(Path("missing.kvtrace"), true, false), 0u);
    EXPECT_NE(b.GetTrace(), a.GetTrace());
}

TEST_F(SharedTraceFileTest, PathsAreComparedByCodeUnits)
{
    DM::CSharedTraceFile lower, upper;
    ASSERT_EQ(lower.Open(Path("a.kvtrace"), true, false), 0u);
    // Paths that differ only in case get two separate traces, because the shared table does not
    // fold case.
    ASSERT_EQ(upper.Open(Path("A.kvtrace"), true, false), 0u);
    EXPECT_NE(lower.GetTrace(), upper.GetTrace());
}

TEST_F(SharedTraceFileTest, LastWriterLeavingSavesBeforeTheTraceTurnsReadOnly)
{
    const auto path = Path("w.kvtrace");
    WriteTrace(path, {8}, 10);
    DM::CSharedTraceFile reader, writer;
    ASSERT_EQ(reader.Open(path, false, true), 0u);
    ASSERT_EQ(writer.Open(path, false, false), 0u);
    DM::Trace* trace = writer.GetTrace();
    DM::Source* source = nullptr;
    ASSERT_EQ(trace->AddSource(source, L"Added", L"IO", 3), 0u);
    DM::Signal* signal = nullptr;
    ASSERT_EQ(source->AddSignal(signal, L"New", 13, 8, false), 0u);
    Append(signal, 9, 0, 5, 8, RegularStamp);
    // The writer is the last writable user, so closing it saves the added source and samples; the
    // reader alone then keeps the trace read-only.
    ASSERT_EQ(writer.Close(), 0u);
    ASSERT_TRUE(trace->IsReadOnly());

    // A second, independent reader sees the file as closed with the new
    // source, its signal and every sample.
    DM::Trace copy;
    // A plain DM::Trace opened outside the shared table, so it reads what the close stored in the
    // file.
    ASSERT_EQ(copy.Open(path, false, true), 0u);
    ASSERT_NE(copy.GetSource(1), nullptr);
    EXPECT_EQ(copy.GetSource(1)->GetName(), L"Added");
    DM::Signal* stored = copy.GetSource(1)->GetSignal(0);
    ASSERT_NE(stored, nullptr);
    const auto samples = ReadSamples(stored);
    ASSERT_EQ(samples.size(), 5u);
    EXPECT_EQ(samples[4].stamp, StartTime + 4 * Period);
    EXPECT_EQ(samples[4].bytes, ValueOf(9, 4, 8));
}

TEST(LinkIdText, FormatAndParse)
{
    DM::LinkId id;
    id.sourceSlot = 1;
    id.signalSlot = 3;
    id.indexBlockId = 0x2A;
    // The block id is written as 8 lower-case hex digits, then the source slot as 2 and the signal
    // slot as 4, separated by spaces.
    EXPECT_EQ(DM::FormatSignalLinkId(id), "0000002a 01 0003");
    // Aggregate order is source slot, signal slot, block id, the same order that start{5, 6, 7}
    // uses below.
    DM::LinkId max{0xFF, 0xFFFF, 0xFFFFFFFF};
    EXPECT_EQ(DM::FormatSignalLinkId(max), "ffffffff ff ffff");

    const DM::LinkId back = DM::ParseSignalLinkId(DM::LinkId{}, "0000002a 01 0003");
    EXPECT_EQ(std::memcmp(&back, &id, sizeof id), 0);

    struct Case {
        const char* text;
        uint32_t block;
        uint8_t source;
        uint16_t slot;
    };
    // Parsing starts from {source 5, slot 6, block 7}.
    const Case cases[] = {
        {"", 7, 5, 6},
        {"2a", 0x2A, 5, 6},
        {"  0x2A 0X1f", 0x2A, 0x1F, 6},
        {"1 102 12345", 1, 0x02, 0x2345},
        {"123456789 1 1", 0xFFFFFFFF, 1, 1},
        {"-1 -1", 0xFFFFFFFF, 0xFF, 6},
        {"zz", 7, 5, 6},
        {"0x 1", 0, 5, 6},  // "0" is read, "x" stops everything after it
        {"a,b", 0xA, 5, 6},
        {"1 2 3 4", 1, 2, 3},
    };
    // Hex fields are read as block, source, slot, and fields that are not given keep the start
    // values. For example, "1 102 12345" gives block 1, source 0x02 and slot 0x2345, while
    // "123456789" as a block id gives 0xFFFFFFFF.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const DM::LinkId start{5, 6, 7};
        // The plain, narrow and wide parsers must agree on every case. The wide text widens each
        // char on its own.
        for (const DM::LinkId& parsed :
             {DM::ParseSignalLinkId(start, c.text), DM::ParseSignalLinkIdA(start, c.text),
              DM::ParseSignalLinkIdW(start, std::wstring(c.text, c.text + std::strlen(c.text)).c_str())}) {
            // Copies: the fields of the packed id are unaligned.
            EXPECT_EQ(uint32_t{parsed.indexBlockId}, c.block);
            EXPECT_EQ(uint8_t{parsed.sourceSlot}, c.source);
            EXPECT_EQ(uint16_t{parsed.signalSlot}, c.slot);
        }
    }
    // Null text leaves the start id unchanged.
    EXPECT_EQ(uint32_t{DM::ParseSignalLinkIdA(DM::LinkId{5, 6, 7}, nullptr).indexBlockId}, 7u);
}

TEST(TraceAttachments, WriteAndReadBack)
{
    // The second path holds a non-ASCII letter, which must come out as UTF-8 bytes (checked
    // below).
    const std::vector<DM::TraceAttachment> list = {{L"a.mp4", L"", 1.5}, {L"b\u00e4.mp4", L"h264", 0}};
    CXmlArchive writer;
    DM::WriteTraceAttachments(list, writer);
    const std::string text = writer.GetOutput();
    // A zero offset and empty format details are left out, so each tag appears once: DeltaT with
    // the first entry, FormatDetails with the second.
    EXPECT_EQ(text.find("<DeltaT>"), text.rfind("<DeltaT>")) << "only the first entry has an offset";
    EXPECT_LT(text.find("<DeltaT>"), text.find("b\xC3\xA4.mp4"));
    EXPECT_EQ(text.find("<FormatDetails>"), text.rfind("<FormatDetails>"));
    EXPECT_GT(text.find("<FormatDetails>"), text.find("b\xC3\xA4.mp4"));

    CXmlArchive reader = CXmlArchive::FromText(text.c_str(), true);
    // Preloaded with a stale entry to show that reading replaces the list instead of appending to
    // it.
    std::vector<DM::TraceAttachment> back = {{L"stale", L"", 0}};
    ASSERT_TRUE(DM::ReadTraceAttachments(back, reader));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].path, L"a.mp4");
    EXPECT_EQ(back[0].deltaT, 1.5);
    EXPECT_EQ(back[1].path, L"b\u00e4.mp4");
    EXPECT_EQ(back[1].deltaT, 0);
    EXPECT_EQ(back[1].formatDetails, L"h264");
}

TEST(TraceAttachments, DamagedElementsKeepTheEntriesBefore)
{
    struct Case {
        const char* text;
        size_t entries;
    };
    // An unknown element inside Attachments, or a File without a Path, stops the read after the
    // entries before it. A wrong root element yields no entries. Each case returns false and
    // leaves an error count.
    const Case cases[] = {
        {"<Attachments><File><Path>a</Path></File><Video /><File><Path>b</Path></File></Attachments>", 1},
        {"<Attachments><File><Path>a</Path></File><File><DeltaT>2</DeltaT></File></Attachments>", 1},
        {"<Other />", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CXmlArchive reader = CXmlArchive::FromText(c.text, true);
        std::vector<DM::TraceAttachment> list;
        EXPECT_FALSE(DM::ReadTraceAttachments(list, reader));
        EXPECT_GT(reader.GetErrorCount(), 0u);
        ASSERT_EQ(list.size(), c.entries);
        if (c.entries > 0) {
            EXPECT_EQ(list[0].path, L"a");
        }
    }
}

} // namespace
