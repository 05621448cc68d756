/*
 * Checks how a flag list is written to and read from XML text through CXmlArchive. A fixture opens
 * a scratch block file with one stored signal, so that a dimension flag can be bound to a real
 * CSignal and found again by its link id. FillEveryKind builds one flag of each kind, and
 * kEveryKind is the exact text a save must produce for it. The tests save and reload that list,
 * feed hand-written element sequences, cut the text short and merge imported lists. The fixture is
 * the ISignalContainer that Load receives, so every SignalId read is resolved through
 * GetSignalByLinkId.
 */
#include "core/CXmlArchive.h"
#include "dm/BlockManager.h"
#include "dm/Signal.h"
#include "dm/Source.h"
#include "dm/StandaloneTraceContext.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/flags/ISignalContainer.h"
#include "signals/CSignal.h"
#include "signals/PluginCreationContext.h"
#include "signals/SignalDataType.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include "TestPaths.h"

namespace {

// One stored signal in a scratch block file, resolvable by its link id.
class FlagStorageTest : public ::testing::Test, public ISignalContainer {
protected:
    FlagStorageTest()
    {
        // The test's own name goes into the file name, so each test writes to a scratch file of
        // its own.
        path = kvtest::ScratchDir() /
               ("kv_flags_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".kvtrace");
        EXPECT_EQ(blocks->Open(path, true, false), 0u);
        // The source takes the context's address, and the context refers to the block manager
        // opened just above, so this order is needed.
        source = std::make_unique<DM::Source>(L"Bus", L"MDF4 Import", 1, &context, 0);
        DM::Signal* stored = nullptr;
        // AddSignal hands back the stored signal through `stored`, and the CSignal wraps it as the
        // one signal the flags can bind to.
        EXPECT_EQ(source->AddSignal(stored, L"Speed", 13, 8, false), 0u);
        signal = std::make_unique<CSignal>(stored, nullptr, &creation);
    }
    // Teardown runs in reverse order of dependency: the CSignal goes first, then the source that
    // made its stored signal, then the block file is closed and removed.
    ~FlagStorageTest() override
    {
        signal.reset();
        source.reset();
        (void)blocks->Close(); // teardown: the tests check their own codes
        std::filesystem::remove(path);
    }

    CSignal* GetSignalByLinkId(const std::wstring& linkId) override
    {
        // Only the fixture's signal resolves, and every other link id gives null. This is how the
        // SignalIdOfNoSignal case leaves its dimension unbound.
        return linkId == signal->GetLinkIdText() ? signal.get() : nullptr;
    }

    static std::string Save(const CFlagList& list)
    {
        CXmlArchive writer;
        // A failing Save is only recorded, and whatever text was produced is still returned, so
        // the comparison that follows also reports the difference.
        EXPECT_TRUE(list.Save(writer));
        return writer.GetOutput();
    }

    // Reads the text into the list; answers Load's result.
    bool Load(CFlagList& list, const std::string& text)
    {
        CXmlArchive reader = CXmlArchive::FromText(text.c_str(), true);
        // Passes the fixture as the signal container, so a SignalId in the text binds to the
        // fixture's signal.
        return list.Load(this, reader);
    }

    std::filesystem::path path;
    std::unique_ptr<DM::BlockManager> blocks = std::make_unique<DM::BlockManager>();
    // The context is built from *blocks, so it must be declared after blocks, because members are
    // initialised in declaration order.
    DM::StandaloneTraceContext context{*blocks};
    std::unique_ptr<DM::Source> source;
    PluginCreationContext creation;
    std::unique_ptr<CSignal> signal;
};

// One flag of every kind, a three-point chain and a cursor.
void FillEveryKind(CFlagList& list, CSignal* bound)
{
    // A flag named R becomes the red cursor. Its colour 0x0000FF is written as 255, and it is
    // saved second because the shading at -3 comes before it in time.
    list.AddFlag(new CFlag(L"R", 5, 0x0000FF, FlagKind::Flag, true, L"(red cursor)"));
    // The three points share one group. In kEveryKind the first point carries the group's name,
    // description and GroupId 1, and the other two refer to it with GroupMembership 1.
    auto* chain = new CFlagGroup;
    for (std::int64_t time : {10, 20, 30}) {
        auto* point = new CFlag(L"", time, 0, FlagKind::TimeMeasurement, true, L"");
        point->JoinGroup(chain);
        list.AddFlag(point);
    }
    // On a signal dimension the name "Dimension" is stored as empty, so the text shows an empty
    // Name element. The bound signal is written as the SignalId shown in kEveryKind.
    auto* dimension = new CFlag(L"Dimension", 40, 0x00FF00, FlagKind::BinaryMeasurement, false, L"a\nb");
    dimension->SetDiff(7);
    dimension->SetSignal(bound);
    dimension->SetBkColored(true);
    list.AddFlag(dimension);
    // The name is escaped to "S&amp;&lt;" in the text. Colour 0x80FF0000 is written in decimal as
    // 2164195328, and the negative time sorts this flag first.
    auto* shading = new CFlag(L"S&<", -3, 0x80FF0000, FlagKind::Shading, true, L"");
    shading->SetDiff(100);
    shading->SetRightOpen(false);
    list.AddFlag(shading);
    auto* scratch = new CFlag(L"scratch", 50, 0, FlagKind::Flag, true, L"");
    // A transient flag is left out of the text, which is why kEveryKind holds six flags and not
    // seven.
    scratch->SetTransient(true);
    list.AddFlag(scratch);
}

// The text begins with a newline, indents with tabs and lists the flags by time: -3, 5, 10, 20,
// 30, 40.
const char* const kEveryKind = R"(
<FlagList>
	<Shading>
		<Name>S&amp;&lt;</Name>
		<Description />
		<Color>2164195328</Color>
		<Time>-3</Time>
		<Visible>1</Visible>
		<Diff>100</Diff>
		<RightOpen>0</RightOpen>
	</Shading>
	<Flag>
		<Name>R</Name>
		<Description>(red cursor)</Description>
		<Color>255</Color>
		<Time>5</Time>
		<Visible>1</Visible>
	</Flag>
	<TimeMeasurement>
		<Name />
		<Description />
		<Color>0</Color>
		<Time>10</Time>
		<Visible>1</Visible>
		<GroupName />
		<GroupDescription />
		<GroupId>1</GroupId>
	</TimeMeasurement>
	<TimeMeasurement>
		<Name />
		<Description />
		<Color>0</Color>
		<Time>20</Time>
		<Visible>1</Visible>
		<GroupMembership>1</GroupMembership>
	</TimeMeasurement>
	<TimeMeasurement>
		<Name />
		<Description />
		<Color>0</Color>
		<Time>30</Time>
		<Visible>1</Visible>
		<GroupMembership>1</GroupMembership>
	</TimeMeasurement>
	<BinaryMeasurement>
		<Name />
		<Description>a
b</Description>
		<Color>65280</Color>
		<Time>40</Time>
		<Visible>0</Visible>
		<Diff>7</Diff>
		<SignalId>00000001 00 0000</SignalId>
		<BkColored>1</BkColored>
	</BinaryMeasurement>
</FlagList>)";

TEST_F(FlagStorageTest, WritesEveryKindAndLeavesTransientFlagsOut)
{
    CFlagList list;
    FillEveryKind(list, signal.get());
    // This is a byte-for-byte comparison, so any change to the element order, the indentation or
    // the escaping breaks it.
    EXPECT_EQ(Save(list), kEveryKind);
}

TEST_F(FlagStorageTest, RoundTrip)
{
    CFlagList written;
    FillEveryKind(written, signal.get());
    CFlagList list;
    // The list is rebuilt from the saved text, and saving it again must give the same text.
    ASSERT_TRUE(Load(list, Save(written)));
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(Save(list), kEveryKind);

    // The shading comes first because its time, -3, is the lowest.
    CFlag* shading = *list.begin();
    EXPECT_EQ(shading->GetKind(), FlagKind::Shading);
    EXPECT_EQ(shading->GetName(), L"S&<");
    EXPECT_EQ(shading->GetColor(), 0x80FF0000u);
    EXPECT_EQ(shading->GetDiff(), 100);
    EXPECT_FALSE(shading->IsRightOpen());
    EXPECT_EQ(list.GetRedCursor()->GetTime(), 5);

    // LowerBound(10) lands on the first point of the chain.
    CFlag* point = *list.LowerBound(10);
    CFlagGroup* chain = point->GetGroup();
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->GetMembers().size(), 3u);
    // The chain's group was saved with an empty name and reads back showing the default name.
    EXPECT_EQ(chain->GetName(), L"Chain Dimensioning");
    EXPECT_EQ(chain->GetLevel(), 1);
    EXPECT_EQ(list.GetLevelCount(), 1);

    CFlag* dimension = *list.LowerBound(40);
    EXPECT_EQ(dimension->GetSignal(), signal.get());
    // The name is still empty after reading, as when it was built.
    EXPECT_EQ(dimension->GetStoredName(), L"");
    EXPECT_EQ(dimension->GetDescription(), L"a\nb");
    EXPECT_TRUE(dimension->IsBkColored());
    EXPECT_FALSE(dimension->IsVisible());
}

// Flag elements as a reader may meet them, with what the list then holds.
struct ReadCase {
    const char* name;
    const char* elements;
    bool answer;
    // The kind is printed as a number. In these cases Flag reads as 1, TimeMeasurement as 2,
    // BinaryMeasurement as 3, Shading as 4, and any unknown element name as 1.
    const wchar_t* expected; // one line per flag: kind, stored name, description, group size, signal bound
};

std::wstring Describe(const CFlagList& list)
{
    // Each flag adds one line: kind, stored name, description, the size of its group or 0, "bound"
    // or "-", and "|closed" only when it is not right-open. For example, a point with description
    // d in a two-member group gives "2||d|2|-".
    std::wstring text;
    for (const CFlag* flag : list) {
        text += std::to_wstring(static_cast<int>(flag->GetKind())) + L"|" + flag->GetStoredName() + L"|" +
                flag->GetDescription() + L"|" +
                std::to_wstring(flag->HasGroup() ? flag->GetGroup()->GetMembers().size() : 0) + L"|" +
                (flag->GetSignal() != nullptr ? L"bound" : L"-") + (flag->IsRightOpen() ? L"" : L"|closed") +
                L"\n";
    }
    return text;
}

// The macro joins string literals, and #time turns the number into text. It leaves out the group,
// Diff and SignalId elements, so each case adds its own.
#define FIELDS(name, time) "<Name>" name "</Name><Description>d</Description><Color>1</Color><Time>" #time "</Time><Visible>1</Visible>"

// Worth noting: a member may come before its group's definition and still joins it. An unresolved
// SignalId leaves the flag unbound without an error. A shading without RightOpen reads as
// right-open. Names that read as cursors become those cursors, and a refused second R takes its
// group with it, so member m ends up ungrouped. Missing Time, GroupName or Diff makes Load answer
// false, yet the flag is still in the list.
const ReadCase kReadCases[] = {
    {"MemberBeforeGroupAtEqualTime",
     "<TimeMeasurement>" FIELDS("", 10) "<GroupMembership>7</GroupMembership></TimeMeasurement>"
     "<TimeMeasurement>" FIELDS("", 10) "<GroupName/><GroupDescription/><GroupId>7</GroupId></TimeMeasurement>",
     true, L"2||d|2|-\n2||d|2|-\n"},
    {"SignalDimensionWithoutSignalId",
     "<BinaryMeasurement>" FIELDS("", 10) "<Diff>5</Diff><BkColored>0</BkColored></BinaryMeasurement>", true,
     L"3||d|0|-\n"},
    {"SignalIdOfNoSignal",
     "<BinaryMeasurement>" FIELDS("x", 10) "<Diff>5</Diff><SignalId>0000ffff 03 0001</SignalId>"
     "<BkColored>0</BkColored></BinaryMeasurement>",
     true, L"3|x|d|0|-\n"},
    {"SignalIdResolved",
     "<BinaryMeasurement>" FIELDS("x", 10) "<Diff>5</Diff><SignalId>00000001 00 0000</SignalId>"
     "<BkColored>0</BkColored></BinaryMeasurement>",
     true, L"3|x|d|0|bound\n"},
    {"ShadingWithoutRightOpenNamedDimension", "<Shading>" FIELDS("Dimension", 10) "<Diff>5</Diff></Shading>", true,
     L"4||d|0|-\n"},
    {"UnknownElementNamesAreFlags",
     "<Marker>" FIELDS("m", 10) "<Extra>1</Extra></Marker><flag>" FIELDS("Dimension", 11) "</flag>", true,
     L"1|m|d|0|-\n1|Dimension|d|0|-\n"},
    {"CursorDescriptionsAreReplaced", "<Flag>" FIELDS("R", 10) "</Flag><Flag>" FIELDS("B", 11) "</Flag>", true,
     L"1|R|(red cursor)|0|-\n1|B|(blue cursor)|0|-\n"},
    // Trailing white space makes no new name: such a flag is the cursor it
    // reads as, or a second one that is refused.
    {"NamesThatReadAsCursorsAreCursors",
     "<Flag>" FIELDS("R", 10) "</Flag><Flag>" FIELDS("R ", 11) "</Flag><Flag>" FIELDS("B\t ", 12) "</Flag>"
     "<Flag>" FIELDS(" B", 13) "</Flag>",
     true, L"1|R|(red cursor)|0|-\n1|B|(blue cursor)|0|-\n1| B|d|0|-\n"},
    {"SecondCursorRefusedWithItsGroup",
     "<Flag>" FIELDS("R", 10) "</Flag>"
     "<Flag>" FIELDS("R", 11) "<GroupName>g</GroupName><GroupDescription/><GroupId>3</GroupId></Flag>"
     "<Flag>" FIELDS("m", 12) "<GroupMembership>3</GroupMembership></Flag>",
     true, L"1|R|(red cursor)|0|-\n1|m|d|0|-\n"},
    {"MissingTimeCountsAnError", "<Flag><Name>a</Name><Description/><Color>1</Color><Visible>1</Visible></Flag>",
     false, L"1|a||0|-\n"},
    {"MissingGroupNameCountsAnError",
     "<TimeMeasurement>" FIELDS("", 10) "<GroupDescription/><GroupId>1</GroupId></TimeMeasurement>", false,
     L"2||d|1|-\n"},
    {"ShadingWithoutDiffCountsAnError", "<Shading>" FIELDS("s", 10) "</Shading>", false, L"4|s|d|0|-\n"},
};

TEST_F(FlagStorageTest, ReadCases)
{
    for (const ReadCase& c : kReadCases) {
        // Each case starts from an empty list, and c.name tells which case failed.
        CFlagList list;
        // A false answer does not empty the list: the expected lines still show what was read
        // before and after the error.
        EXPECT_EQ(Load(list, std::string("<FlagList>") + c.elements + "</FlagList>"), c.answer)
            << c.name;
        EXPECT_EQ(Describe(list), c.expected) << c.name;
    }
}

TEST_F(FlagStorageTest, UnboundSignalDimensionIsSavedWithoutIdAndReadsBackWithoutError)
{
    CFlagList list;
    // The SignalId here resolves to no signal, so the flag reads as unbound without an error.
    ASSERT_TRUE(Load(list, "<FlagList><BinaryMeasurement>" FIELDS("x", 10)
                           "<Diff>5</Diff><SignalId>0000ffff 03 0001</SignalId><BkColored>1</BkColored>"
                           "</BinaryMeasurement></FlagList>"));
    const std::string saved = Save(list);
    // An unbound dimension is saved without a SignalId element, so the saved text loads again with
    // the answer true.
    EXPECT_EQ(saved.find("SignalId"), std::string::npos);
    CFlagList again;
    EXPECT_TRUE(Load(again, saved));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE((*again.begin())->IsBkColored());
}

// Every cut of a written list reads without harm: flags and groups agree,
// and the cursors are flags of the list.
TEST_F(FlagStorageTest, TruncatedTextKeepsTheListConsistent)
{
    const std::string text = kEveryKind;
    // Cuts are taken every 7 characters, starting from the empty text.
    for (std::size_t length = 0; length <= text.size(); length += 7) {
        CFlagList list;
        const bool complete = Load(list, text.substr(0, length));
        // Only the whole text may load without error, and every shorter cut must answer false.
        EXPECT_EQ(complete, length == text.size()) << length;
        // Membership is checked by pointer against the flags the list really holds.
        std::set<const CFlag*> inList(list.begin(), list.end());
        for (const CFlag* flag : list) {
            if (const CFlagGroup* group = flag->GetGroup()) {
                // Each member of a half-read group must point back to that group and must be in
                // the list. No member may be left behind from a flag that was dropped.
                for (const CFlag* member : group->GetMembers()) {
                    EXPECT_EQ(member->GetGroup(), group);
                    EXPECT_TRUE(inList.contains(member)) << length;
                }
            }
        }
        // When a cut leaves a red cursor, it must be one of the list's own flags.
        if (list.GetRedCursor() != nullptr) {
            EXPECT_TRUE(inList.contains(list.GetRedCursor()));
        }
    }
}

TEST_F(FlagStorageTest, MissingFlagListAddsNothing)
{
    CFlagList list;
    // The FlagList element is expected at the root. Nested inside another element, it is not
    // found: Load answers false and adds nothing.
    EXPECT_FALSE(Load(list, "<VisGraph><FlagList/></VisGraph>"));
    EXPECT_TRUE(list.empty());
}

// The merge of imported flags: only a list read without error is taken over.
TEST_F(FlagStorageTest, MergeIsAllOrNothing)
{
    CFlagList document;
    document.AddFlag(new CFlag(L"R", 1, 0xFF, FlagKind::Flag, true, L""));
    const auto merge = [&](const std::string& elements) {
        CFlagList imported;
        // Flags are taken over only when the whole import read without error.
        if (Load(imported, "<FlagList>" + elements + "</FlagList>"))
            document.TakeFlags(imported);
    };
    // The second flag lacks Time and the other fields, so the load fails and not even the complete
    // flag "a" is taken.
    merge("<Flag>" FIELDS("a", 5) "</Flag><Flag><Name>b</Name></Flag>");
    EXPECT_EQ(document.size(), 1u);
    // Both flags read, but TakeFlags drops the incoming R because the document already has a red
    // cursor. So the size grows to 2 and the cursor keeps time 1.
    merge("<Flag>" FIELDS("a", 5) "</Flag><Flag>" FIELDS("R", 6) "</Flag>");
    EXPECT_EQ(document.size(), 2u);
    EXPECT_EQ(document.GetRedCursor()->GetTime(), 1);
    EXPECT_NE(document.FindFlag(L"a"), nullptr);
}

} // namespace
