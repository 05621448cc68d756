/*
 * Tests how a signal's view settings are written to and read back from an XML record: restored
 * when a signal is made again from the same stored data, refused when out of range, and merged
 * from a key map. Each test builds signals through the fixture's `AddStored`, `Append` and `Make`
 * helpers. Some tests clear `link.shifts` first, so that only offset changes made by the call
 * under test are counted.
 */
#include "SignalTestFixture.h"

#include "core/CXmlArchive.h"
#include "ui/CIntProperty.h"
#include "signals/CSignalTypePlugin.h"
#include "signals/SignalDataType.h"

#include <cfloat>

namespace {

class ViewSettings : public SignalTest {
protected:
    // Writes the signal's current view settings into a fresh archive and returns the resulting XML
    // text, so tests can search it for elements.
    static std::string Record(CSignal& signal)
    {
        CXmlArchive writer;
        signal.WriteViewSettings(writer);
        return writer.GetOutput();
    }

    // Parses `text` into an archive and returns whatever `LoadViewSettings` reports; the tests
    // expect false whenever an element is missing.
    static bool Load(CSignal& signal, const std::string& text)
    {
        CXmlArchive reader = CXmlArchive::FromText(text.c_str(), true);
        return signal.LoadViewSettings(reader, nullptr);
    }

    // Reads the height property of whichever plug-in is current, so the result depends on the last
    // `SelectPlugin` call.
    static std::int64_t Height(CSignal& signal) { return signal.GetPlugin()->GetHeightProperty()->GetValue(); }
};

} // namespace

TEST_F(ViewSettings, SavedStateIsReadBackWhenTheSignalIsMadeAgain)
{
    DM::Signal* stored = AddStored(L"Speed", SDT_DOUBLE, 8);
    Append(stored, {{10, 4.0}, {20, -1.0}});
    {
        auto signal = Make(stored);
        // Scans until progress reaches 2, so a complete min/max is saved; the reloaded signal is
        // expected to report progress 2 with min -1 and max 4 without scanning.
        while (signal->GetMinMaxProgress() < 2)
            signal->UpdateValueRange();
        signal->SetViewPosition(3);
        signal->SetColumnWidth(140);
        signal->SetShown(false);
        signal->SetBackground(true);
        signal->SetAutoFormatIndex(5);
        signal->SetTimeOffset(1500000000);
        // Height 90 goes to plug-in sub-id 1, the current one; after selecting sub-id 2, height
        // 120 goes to that one, so the record holds both.
        signal->SetPlotHeight(90);
        signal->SelectPlugin(2, &creation);
        signal->SetPlotHeight(120);
        signal->SaveViewSettings();
        const std::string record = Record(*signal);
        EXPECT_EQ(record.find("<ShowAxis>"), std::string::npos); // no value range, no axis setting
        EXPECT_LT(record.find("<Plugin id=\"1\">"), record.find("<Plugin id=\"2\">"));
    }
    // A second signal over the same stored data must pick up everything saved by the first, which
    // is gone at the end of the block above.
    auto signal = Make(stored);
    EXPECT_EQ(signal->GetViewPosition(), 3);
    EXPECT_EQ(signal->GetColumnWidth(), 140);
    EXPECT_FALSE(signal->IsShown());
    EXPECT_TRUE(signal->IsBackground());
    EXPECT_EQ(signal->GetAutoFormatIndex(), 5);
    EXPECT_EQ(signal->GetTimeOffset(), 1500000000);
    EXPECT_FALSE(signal->UpdateTimeOffset()); // the loaded offset counts as seen
    EXPECT_EQ(signal->GetMinMaxProgress(), 2);
    EXPECT_EQ(signal->GetMin(), -1.0);
    EXPECT_EQ(signal->GetMax(), 4.0);
    EXPECT_EQ(Height(*signal), 90); // sub-id 1 is current after construction
    signal->SelectPlugin(2, nullptr);
    EXPECT_EQ(Height(*signal), 120);
}

TEST_F(ViewSettings, AnObservedRangeTheSamplesCannotHaveGivenIsScannedAgain)
{
    DM::Signal* stored = AddStored(L"Speed", SDT_DOUBLE, 8);
    Append(stored, {{10, 4.0}, {20, 5.0}});
    auto signal = Make(stored);
    struct Case {
        const char* progress;
        const char* min;
        const char* max;
        std::int64_t expected;
    };
    // Only the last case is kept: progress 500 and -3 are out of range, min 9 above max 1 is
    // impossible, and the three rejected cases fall back to progress 0 with min DBL_MAX and max
    // -DBL_MAX.
    for (const Case c : {Case{"500", "1", "9", 0}, Case{"-3", "1", "9", 0}, Case{"2", "9", "1", 0},
                         Case{"2", "4", "5", 2}}) {
        const std::string record = std::string("<GuiSignal DirBlockId=\"1\"><ViewPos>2</ViewPos>") +
                                   "<ColumnWidth>100</ColumnWidth><CheckState>-1</CheckState>" +
                                   "<Background>0</Background><MinMaxProgress>" + c.progress +
                                   "</MinMaxProgress><Min>" + c.min + "</Min><Max>" + c.max + "</Max></GuiSignal>";
        EXPECT_TRUE(Load(*signal, record)) << c.progress;
        EXPECT_EQ(signal->GetViewPosition(), 2);
        EXPECT_EQ(signal->GetMinMaxProgress(), c.expected) << c.progress;
        EXPECT_EQ(signal->GetMin(), c.expected ? 4.0 : DBL_MAX) << c.progress;
        EXPECT_EQ(signal->GetMax(), c.expected ? 5.0 : -DBL_MAX) << c.progress;
    }
}

TEST_F(ViewSettings, ImporterRecordsLoadTheOffsetAndCountTheMissingElements)
{
    auto signal = Make(AddStored(L"Speed", SDT_DOUBLE, 8));
    // An offset of 0.25 is stored as 250000000. The load still reports false because the other
    // elements are missing, and those keep their defaults (-1 and 100).
    EXPECT_FALSE(Load(*signal, "<GuiSignal DirBlockId=\"7\"><Offset>0.25</Offset></GuiSignal>"));
    EXPECT_EQ(signal->GetTimeOffset(), 250000000);
    EXPECT_EQ(signal->GetViewPosition(), -1);
    EXPECT_EQ(signal->GetColumnWidth(), 100);
    EXPECT_FALSE(Load(*signal, "<Other />"));
}

TEST_F(ViewSettings, NonFiniteOrFarOffsetsAreRefusedOnLoad)
{
    auto signal = Make(AddStored(L"Speed", SDT_DOUBLE, 8));
    signal->SetTimeOffset(1000000000);
    // Cleared after the setter, so any shift recorded later could only come from a refused load.
    link.shifts.clear();
    for (const char* bad : {"inf", "-INF", "nan", "1e300"}) {
        CXmlArchive reader = CXmlArchive::FromText(
            (std::string("<GuiSignal><Offset>") + bad + "</Offset></GuiSignal>").c_str(), true);
        signal->LoadViewSettings(reader, nullptr);
        EXPECT_GE(reader.GetErrorCount(), 8u) << bad; // seven missing elements and the offset
        EXPECT_EQ(signal->GetTimeOffset(), 1000000000) << bad;
    }
    EXPECT_TRUE(link.shifts.empty());
}

TEST_F(ViewSettings, MergingKeysIntoTheRecord)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> settings;
        std::int32_t viewPos;
        std::int64_t height;
        std::string extra;
        bool applied = true;
    };
    // A case whose key is not a valid element name or is empty makes the whole merge fail, so even
    // its good ViewPos key is not applied. Unknown sub-ids and unknown elements are ignored and
    // are not written back.
    const Case cases[] = {
        {"empty map", {}, -1, 50, ""},
        {"element and plug-in key", {{"ViewPos", "3"}, {"1/Height", "80"}}, 3, 80, ""},
        {"new plug-in key", {{"1/Extra", "x"}}, -1, 50, "x"},
        {"unknown sub-id", {{"2/Height", "90"}}, -1, 50, ""},
        {"unknown element", {{"Nothing", "1"}}, -1, 50, ""},
        {"key that is no element name", {{"ViewPos", "3"}, {"1/a b", "1"}}, -1, 50, "", false},
        {"empty key", {{"ViewPos", "3"}, {"1/", "1"}}, -1, 50, "", false},
    };
    for (const Case& c : cases) {
        auto signal = Make(AddStored(L"Speed", SDT_DOUBLE, 8));
        EXPECT_EQ(signal->ApplyPluginSettings(c.settings), c.applied) << c.name;
        EXPECT_EQ(signal->GetViewPosition(), c.viewPos) << c.name;
        EXPECT_EQ(Height(*signal), c.height) << c.name;
        const std::string record = Record(*signal);
        EXPECT_EQ(record.find("Nothing"), std::string::npos) << c.name;
        EXPECT_EQ(record.find("<Plugin id=\"2\">"), std::string::npos) << c.name;
        EXPECT_EQ(GetTestPluginExtra(*signal->GetPlugin()), c.extra) << c.name;
        // Nested settings of the plug-in come through a merge whole.
        EXPECT_EQ(GetTestPluginLines(*signal->GetPlugin()), 2) << c.name;
        EXPECT_NE(record.find("<value>0.5</value>"), std::string::npos) << c.name;
    }
}

TEST_F(ViewSettings, MergingAnOffsetMovesTheBoundFlags)
{
    auto signal = Make(AddStored(L"Speed", SDT_DOUBLE, 8));
    signal->SetTimeOffset(500000000);
    link.shifts.clear();
    // Going from 0.5 to 2 records one shift of 2000000000 - 500000000 = 1500000000.
    EXPECT_TRUE(signal->ApplyPluginSettings({{"Offset", "2"}}));
    EXPECT_EQ(signal->GetTimeOffset(), 2000000000);
    ASSERT_EQ(link.shifts.size(), 1u);
    EXPECT_EQ(link.shifts[0].delta, 1500000000);
    // A non-finite offset fails the merge and leaves both the offset and the shift list unchanged.
    EXPECT_FALSE(signal->ApplyPluginSettings({{"Offset", "nan"}}));
    EXPECT_EQ(signal->GetTimeOffset(), 2000000000);
    EXPECT_EQ(link.shifts.size(), 1u);
}
