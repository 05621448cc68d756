/*
 * Exercises CSignal on stored signals built by the SignalTest fixture. The tests cover which
 * source types allow a time offset, the read-only common group and its texts, how offset changes
 * reach the document link as shifts, and which offsets are refused. They also cover plot height
 * limits, sorting by view position, end time tracking, writing edits back, and reading samples
 * from a linked trace file. The last tests handle a plug-in factory that makes nothing and a
 * sample size that does not fit its type. link records every shift a signal reports.
 */
#include "SignalTestFixture.h"

#include "../core/LogCapture.h"

#include "ui/CPropertyTree.h"
#include "dm/LinkIdText.h"
#include "dm/Trace.h"
#include "signals/CPluginDllInfo.h"
#include "signals/CPluginInfo.h"
#include "signals/CPluginManager.h"
#include "signals/CSignalTypePlugin.h"
#include "signals/SignalDataType.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

class SignalObject : public SignalTest {};

// One source type name, and whether signals of that source may take a time offset.
struct SourceTypeCase {
    const wchar_t* typeName;
    bool editable;
};

class TimeOffsetEditing : public SignalTest, public ::testing::WithParamInterface<SourceTypeCase> {
protected:
    // The fixture's source gets the parameter's type name, so each case builds its signals under
    // that source type.
    TimeOffsetEditing() : SignalTest(GetParam().typeName) {}
};

CProperty* FindCommonItem(CSignal& signal, const wchar_t* name)
{
    return signal.GetCommonGroup().FindProperty(name);
}

} // namespace

TEST_P(TimeOffsetEditing, OnlyMdf4SourcesMayMoveTheirSignals)
{
    DM::Signal* stored = AddStored(L"Speed", SDT_DOUBLE, 8);
    Append(stored, {{1000, 1.0}});
    auto signal = Make(stored);
    EXPECT_EQ(signal->IsTimeOffsetReadOnly(), !GetParam().editable);
    // Two seconds in nanoseconds. An offset that is refused leaves 0.
    signal->SetTimeOffset(2000000000);
    EXPECT_EQ(signal->GetTimeOffset(), GetParam().editable ? 2000000000 : 0);
    // The first sample, at 1000, is moved by whatever offset was kept: 2000001000 or 1000.
    EXPECT_EQ(signal->GetFirstTime(), 1000 + signal->GetTimeOffset());
}

// As the rows show, MDF4 and MDF4x may move their signals. MDF, lower-case mdf4, an empty name and
// XMDF4 may not.
INSTANTIATE_TEST_SUITE_P(SourceTypes, TimeOffsetEditing,
                         ::testing::Values(SourceTypeCase{L"MDF4", true}, SourceTypeCase{L"MDF4x", true},
                                           SourceTypeCase{L"MDF", false}, SourceTypeCase{L"mdf4", false},
                                           SourceTypeCase{L"", false}, SourceTypeCase{L"XMDF4", false}),
                         [](const ::testing::TestParamInfo<SourceTypeCase>& info) {
                             // Index-based names are used because one type name is empty.
                             return "Case" + std::to_string(info.index);
                         });

TEST_F(SignalObject, CommonGroupShowsTheStoredSignal)
{
    DM::Signal* stored = AddStored(L"Engine.Speed", SDT_WORD, 2);
    stored->SetSymbol(L"nEng");
    stored->SetComment(L"engine speed");
    stored->SetUnit(L"rpm");
    auto signal = Make(stored);

    const CPropertyGroup& common = signal->GetCommonGroup();
    EXPECT_EQ(common.GetName(), L"Common");
    const std::vector<std::wstring> names = {L"Data Source", L"Data Source Type", L"Symbolic Name", L"Technical Name",
                                             L"Comment", L"Data Type", L"Time Offset"};
    // The seven items come in this order. Only Time Offset, at index 6, is editable, and every
    // item has a description.
    ASSERT_EQ(common.GetCount(), 7);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(common.GetProperties()[i]->GetName(), names[i]);
        EXPECT_EQ(common.GetProperties()[i]->IsReadOnly(), i != 6) << i;
        EXPECT_FALSE(common.GetProperties()[i]->GetDescription().empty());
    }
    EXPECT_EQ(FindCommonItem(*signal, L"Data Source")->GetCopyText(), L"Bus");
    EXPECT_EQ(FindCommonItem(*signal, L"Data Source Type")->GetCopyText(), L"MDF4 Import");
    EXPECT_EQ(FindCommonItem(*signal, L"Symbolic Name")->GetCopyText(), L"nEng");
    EXPECT_EQ(FindCommonItem(*signal, L"Technical Name")->GetCopyText(), L"Engine.Speed");
    EXPECT_EQ(FindCommonItem(*signal, L"Data Type")->GetCopyText(), GetDataTypeName(SDT_WORD));
    // The stored unit becomes the axis unit.
    EXPECT_EQ(signal->GetAxis().GetUnit(), L"rpm");
    EXPECT_EQ(signal->GetDataSourceName(), L"Bus");
    // The link id is shown as 16 characters.
    EXPECT_EQ(signal->GetLinkIdText().size(), 16u);

    // The plug-in's tree gets the group in front once and never owns it.
    CPropertyTree* tree = signal->GetPropertyTree();
    EXPECT_EQ(tree->GetFirstGroup(), &common);
    signal->GetPropertyTree();
    // A count of 1 proves the second call did not insert the group again.
    EXPECT_EQ(std::count(tree->GetGroups().begin(), tree->GetGroups().end(), &common), 1);
}

TEST_F(SignalObject, OffsetChangesMoveTheBoundFlagsByTheDifference)
{
    DM::Signal* stored = AddStored(L"Speed", SDT_DOUBLE, 8);
    auto signal = Make(stored);
    signal->SetTimeOffset(500000000);
    // The first change is consumed by UpdateTimeOffset and its shift cleared, so only the next
    // change is measured.
    EXPECT_TRUE(signal->UpdateTimeOffset());
    link.shifts.clear();

    signal->SetTimeOffset(1250000000);
    ASSERT_EQ(link.shifts.size(), 1u);
    EXPECT_EQ(link.shifts[0].signal, signal.get());
    // The shift is the difference: 1250000000 - 500000000 = 750000000 ns.
    EXPECT_EQ(link.shifts[0].delta, 750000000);
    EXPECT_TRUE(signal->UpdateTimeOffset());
    // UpdateTimeOffset reports a change once, then false until the next change.
    EXPECT_FALSE(signal->UpdateTimeOffset());

    signal->SetTimeOffset(1250000000); // unchanged: nothing moves
    EXPECT_EQ(link.shifts.size(), 1u);
}

TEST_F(SignalObject, OffsetsWithoutNanosecondFormAreRefused)
{
    auto signal = Make(AddStored(L"Speed", SDT_DOUBLE, 8));
    // 1.5 s. The property shows seconds, so it reads 1.5.
    signal->SetTimeOffset(1500000000);
    link.shifts.clear();
    auto* offset = static_cast<CFloatProperty*>(FindCommonItem(*signal, L"Time Offset"));
    // Infinite, NaN and out-of-range values are all refused. The property goes back to 1.5, the
    // offset stays, and no shift is sent.
    for (const double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(), 5e9, -4.7e9}) {
        offset->SetValue(bad);
        EXPECT_EQ(offset->GetValue(), 1.5) << bad;
        EXPECT_EQ(signal->GetTimeOffset(), 1500000000) << bad;
    }
    EXPECT_TRUE(link.shifts.empty());
    // The accepted limit lies between 4.6e9 and 4.62e9 seconds.
    EXPECT_TRUE(CSignal::IsValidTimeOffset(4.6e9));
    EXPECT_FALSE(CSignal::IsValidTimeOffset(4.62e9));
}

TEST_F(SignalObject, GenericPluginRowsAreFiftyPixelsHigh)
{
    auto signal = Make(AddStored(L"Video", SDT_VIDEO, 10));
    // The video signal gets the generic plug-in, whose rows are 50 high.
    EXPECT_EQ(signal->GetPlotHeight(), 50);
    signal->SetPlotHeight(80); // no Height property: nothing to set
    EXPECT_EQ(signal->GetPlotHeight(), 50);
    EXPECT_FALSE(signal->IsVideo() && signal->CanStack());

    auto numeric = Make(AddStored(L"Speed", SDT_DOUBLE, 8));
    // The DOUBLE test plug-in limits rows to 15 to 500, so 900 becomes 500 and 3 becomes 15.
    numeric->SetPlotHeight(900);
    EXPECT_EQ(numeric->GetPlotHeight(), 500);
    numeric->SetPlotHeight(3);
    EXPECT_EQ(numeric->GetPlotHeight(), 15);
}

TEST_F(SignalObject, WithoutHeightPropertyFiftyIsBroughtIntoThePluginsLimits)
{
    // Test plug-ins: QINT rows 15 to 500, QWORD rows 60 to 80, neither with Height.
    EXPECT_EQ(Make(AddStored(L"wide", SDT_QINT, 8))->GetPlotHeight(), 50);
    // For QINT, 50 fits within 15 to 500 and stays. For QWORD it is below 60, so it is raised to
    // the minimum.
    EXPECT_EQ(Make(AddStored(L"narrow", SDT_QWORD, 8))->GetPlotHeight(), 60);
}

TEST_F(SignalObject, SortingPlacesUnplacedSignalsLastBySourceAndSlot)
{
    std::vector<std::unique_ptr<CSignal>> signals;
    for (const wchar_t* name : {L"a", L"b", L"c", L"d"})
        signals.push_back(Make(AddStored(name, SDT_DOUBLE, 8)));
    signals[0]->SetViewPosition(-1);
    signals[1]->SetViewPosition(4);
    signals[2]->SetViewPosition(-1);
    signals[3]->SetViewPosition(1);
    std::vector<CSignal*> order;
    for (auto& s : signals)
        order.push_back(s.get());
    // Compare(b, a) > 0 sorts ascending by Compare. Placed signals come by position (d at 1, then
    // b at 4). The two at -1 come last, with a before c; both share a source and a was added
    // first.
    std::sort(order.begin(), order.end(), [](CSignal* a, CSignal* b) { return CSignal::Compare(*b, *a) > 0; });
    EXPECT_EQ(order, (std::vector<CSignal*>{signals[3].get(), signals[1].get(), signals[0].get(), signals[2].get()}));
    EXPECT_LT(CSignal::Compare(*signals[0], *signals[2]), 0);
}

TEST_F(SignalObject, EndTimeIsOneNanosecondAfterTheLastSampleAndGrowsWithAppends)
{
    DM::Signal* stored = AddStored(L"Speed", SDT_DOUBLE, 8);
    Append(stored, {{100, 1.0}, {200, 2.0}});
    auto signal = Make(stored);
    EXPECT_EQ(signal->GetFirstTime(), 100);
    // The end time is the last sample, 200, plus one nanosecond.
    EXPECT_EQ(signal->GetEndTime(), 201);
    EXPECT_EQ(signal->GetSampleCount(), 2);

    std::int64_t earliest = 1000;
    // With no new samples the call returns false, and earliest stays 1000.
    EXPECT_FALSE(signal->UpdateEndTime(&earliest));
    Append(stored, {{300, 3.0}});
    EXPECT_TRUE(signal->UpdateEndTime(&earliest));
    // After the append at 300, earliest drops from 1000 to 201, the end time before the append.
    EXPECT_EQ(earliest, 201);
    // The growth is reported only once.
    EXPECT_FALSE(signal->UpdateEndTime(&earliest));
}

TEST_F(SignalObject, CommitWritesNamesAndUnitBack)
{
    DM::Signal* stored = AddStored(L"Speed", SDT_DOUBLE, 8);
    auto signal = Make(stored);
    static_cast<CStringProperty*>(FindCommonItem(*signal, L"Symbolic Name"))->SetValue(L"v");
    static_cast<CStringProperty*>(FindCommonItem(*signal, L"Comment"))->SetValue(L"vehicle speed");
    signal->GetAxis().SetUnit(L"km/h");
    // The commit writes symbol, comment and unit to the stored signal.
    signal->CommitProperties();
    EXPECT_EQ(stored->GetSymbol(), L"v");
    EXPECT_EQ(stored->GetComment(), L"vehicle speed");
    EXPECT_EQ(stored->GetUnit(), L"km/h");
}

TEST_F(SignalObject, LinkedSignalsShowTheSamplesOfTheLinkedFile)
{
    // A second trace file next to the fixture's. The fixture does not remove it, so this test
    // does.
    const std::filesystem::path linkedPath = path.string() + ".linked.kvtrace";
    std::string linkId;
    {
        DM::Trace trace;
        ASSERT_EQ(trace.Open(linkedPath, true, false), 0u);
        DM::Source* linkedSource = nullptr;
        ASSERT_EQ(trace.AddSource(linkedSource, L"Logger", L"MDF4", 0), 0u);
        DM::Signal* original = nullptr;
        ASSERT_EQ(linkedSource->AddSignal(original, L"Speed", SDT_DOUBLE, 8, false), 0u);
        Append(original, {{500, 1.0}, {600, 2.0}});
        // The original signal's link id bytes as text; the linked signal stores this to find the
        // original.
        linkId = DM::FormatSignalLinkId(*original->GetLinkIdBytes());
        // Closed before any CSignal opens the file.
        ASSERT_EQ(trace.Close(), 0u);
    }
    DM::Signal* linked = AddStored(L"Speed", SDT_DOUBLE, 8);
    // File and id together name the original signal whose samples the CSignal shows.
    linked->SetLinkFile(linkedPath.wstring());
    linked->SetLinkId(linkId);
    DM::Signal* missing = AddStored(L"Lost", SDT_DOUBLE, 8);
    missing->SetLinkFile(path.wstring() + L".missing.kvtrace");
    // The signal's own sample. It is what the signal shows when its linked file does not exist.
    Append(missing, {{100, 3.0}});
    {
        auto signal = Make(linked);
        EXPECT_TRUE(signal->IsLinked());
        EXPECT_EQ(signal->GetSampleCount(), 2);
        EXPECT_EQ(signal->GetFirstTime(), 500);
        double value = 0.0;
        // The sample at 600 is found and gives the original's value, 2.0.
        EXPECT_TRUE(signal->FindSample(600, nullptr, nullptr, nullptr, &value));
        EXPECT_EQ(value, 2.0);
        auto lost = Make(missing);
        // A missing file still counts as linked, but the signal shows the stored sample at 100.
        EXPECT_TRUE(lost->IsLinked());
        EXPECT_EQ(lost->GetSampleCount(), 1);
        EXPECT_EQ(lost->GetFirstTime(), 100);
    }
    std::filesystem::remove(linkedPath);
}

TEST_F(SignalObject, AFactoryThatMakesNothingLeavesTheGenericPlugin)
{
    // Static because the plug-in manager keeps the pointer. The container's one record, sub-id 9,
    // has a factory that returns null.
    static CPluginDllInfo container(nullptr, nullptr, 1, [](int, CPluginDllInfo* self) {
        return new CPluginInfo(self, L"Broken", L"DOUBLE", 9, SDT_DOUBLE,
                               [](const PluginCreationContext*) -> CSignalTypePlugin* { return nullptr; });
    });
    GetPluginManager().RegisterContainer(&container);
    auto signal = Make(AddStored(L"Speed", SDT_DOUBLE, 8));
    // Choosing the broken record still leaves a plug-in in place: the generic one, with 50-high
    // rows.
    signal->SelectPlugin(9, &creation);
    ASSERT_NE(signal->GetPlugin(), nullptr);
    EXPECT_EQ(signal->GetPlotHeight(), 50);
}

TEST_F(SignalObject, ASampleSizeItsTypeDoesNotHaveIsLoggedOnceHoweverOftenAPluginIsChosen)
{
    // Captures log messages for the rest of the test.
    const LogCapture log(1);
    // Records that give WORD (BCD) samples one byte and DOUBLE samples four;
    // each plug-in of every sub-id chosen again and again.
    auto narrow = Make(AddStored(L"Narrow", SDT_WORD_BCD, 1));
    auto shortened = Make(AddStored(L"Short", SDT_DOUBLE, 4));
    auto fitting = Make(AddStored(L"Wide", SDT_DOUBLE, 8));
    for (int round = 0; round < 3; ++round)
        for (const std::int32_t subId : {1, 2, 3}) {
            narrow->SelectPlugin(subId, &creation);
            shortened->SelectPlugin(subId, &creation);
            // The 8-byte DOUBLE signal matches its type. DOUBLE test records exist for sub-ids 1
            // and 2, so 3 is mapped to 1.
            fitting->SelectPlugin(subId == 3 ? 1 : subId, &creation);
        }
    // Each signal is chosen nine times, yet each mismatched signal logs one message naming the
    // stored and expected byte counts.
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{
                  "Signal \"Narrow\": WORD (BCD) samples stored with 1 bytes where the type has 2; its values are not shown",
                  "Signal \"Short\": DOUBLE samples stored with 4 bytes where the type has 8; its values are not shown"}));
}
