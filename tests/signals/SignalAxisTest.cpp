/*
 * Checks the value axis a CSignal builds from its plug-in's Min and Max properties. The tests
 * cover how SetRange stores a range under each mode and refuses bad ones, when two axes count as
 * one, and where the axis sits in the property tree. They also check that axis visibility survives
 * a save and reload, that autoformat reaches the plug-in only on commit, and that a stored
 * observed range reaches a new plug-in. The range signals use TestRangePlugin, whose counters the
 * tests read through Plugin.
 */
#include "SignalTestFixture.h"

#include "core/CXmlArchive.h"
#include "ui/CPropertyTree.h"
#include "signals/SignalDataType.h"

namespace {

class SignalAxisTest : public SignalTest {
protected:
    // A 4-byte REAL signal gets TestRangePlugin. Its Min 0 and Max 10 give the default range {0,
    // 10}.
    std::unique_ptr<CSignal> RangeSignal(const wchar_t* name = L"Level")
    {
        return Make(AddStored(name, SDT_REAL, 4));
    }
    // The cast holds only for signals whose plug-in is TestRangePlugin, as RangeSignal's are.
    static TestRangePlugin& Plugin(CSignal& signal) { return static_cast<TestRangePlugin&>(*signal.GetPlugin()); }
};

std::vector<double> Range(CSignal& signal)
{
    return signal.GetAxis().GetRange();
}

} // namespace

TEST_F(SignalAxisTest, RangeComesFromMinAndMaxAndIsSetByMode)
{
    auto signal = RangeSignal();
    EXPECT_EQ(Range(*signal), (std::vector<double>{0.0, 10.0}));
    struct Case {
        std::vector<double> range;
        int mode;
        std::vector<double> stored;
    };
    // Mode 1 widens {0.2, 9.7} to the whole numbers around it, {0, 10}. Mode 2 narrows it to {1,
    // 9}, and mode 0 keeps it. An empty {3, 3}, a reversed {5, 1} or a one-value range is refused,
    // and {0, 10} stays.
    for (const Case& c : {Case{{0.2, 9.7}, 1, {0, 10}}, Case{{0.2, 9.7}, 2, {1, 9}}, Case{{0.2, 9.7}, 0, {0.2, 9.7}},
                          Case{{3, 3}, 0, {0, 10}}, Case{{5, 1}, 0, {0, 10}}, Case{{1}, 0, {0, 10}}}) {
        // Resetting first makes every case start from {0, 10}, so a refused range shows up as that
        // value.
        signal->GetAxis().SetRange({0, 10}, 0);
        signal->GetAxis().SetRange(c.range, c.mode);
        EXPECT_EQ(Range(*signal), c.stored) << c.mode;
    }
    // Without Min and Max there is no range and nothing to set.
    auto generic = Make(AddStored(L"Video", SDT_VIDEO, 10));
    generic->GetAxis().SetRange({1, 2}, 0);
    EXPECT_FALSE(generic->GetAxis().HasRange());
    EXPECT_FALSE(generic->IsAxisShown());
}

TEST_F(SignalAxisTest, EqualRangesShareAnAxis)
{
    auto a = RangeSignal(L"a");
    auto b = RangeSignal(L"b");
    EXPECT_TRUE(a->GetAxis().IsSameAxis(b->GetAxis()));
    // A change of one millionth in Max already makes a different axis.
    b->GetAxis().SetRange({0, 10.000001}, 0);
    EXPECT_FALSE(a->GetAxis().IsSameAxis(b->GetAxis()));
}

TEST_F(SignalAxisTest, TreeShowsCommonFirstAndTheAxisInTheValueRangeGroup)
{
    auto signal = RangeSignal();
    CPropertyTree* tree = signal->GetPropertyTree();
    // A second call must not add the common group again. The count therefore stays at three:
    // Common, Display and Value Range.
    signal->GetPropertyTree();
    ASSERT_EQ(tree->GetGroups().size(), 3u);
    EXPECT_EQ(tree->GetFirstGroup(), &signal->GetCommonGroup());
    const CPropertyGroup* range = tree->FindGroup(L"Value Range");
    ASSERT_NE(range, nullptr);
    // The signal appends Axis and Unit after the plug-in's Min and Max.
    ASSERT_EQ(range->GetCount(), 4);
    EXPECT_EQ(range->GetProperties()[2]->GetName(), L"Axis");
    EXPECT_EQ(range->GetProperties()[3]->GetName(), L"Unit");
    EXPECT_TRUE(range->GetProperties()[3]->IsReadOnly());
}

TEST_F(SignalAxisTest, AxisVisibilityIsSavedOnlyWithARange)
{
    DM::Signal* stored = AddStored(L"Level", SDT_REAL, 4);
    {
        auto signal = Make(stored);
        EXPECT_TRUE(signal->IsAxisShown());
        signal->GetAxis().SetVisible(false);
        // The view settings are saved into the stored signal, so the signal made from it below
        // starts with its axis hidden.
        signal->SaveViewSettings();
    }
    auto signal = Make(stored);
    EXPECT_FALSE(signal->IsAxisShown());
    CXmlArchive writer;
    signal->WriteViewSettings(writer);
    EXPECT_NE(writer.GetOutput().find("<ShowAxis>0</ShowAxis>"), std::string::npos);
}

TEST_F(SignalAxisTest, SwitchingAutoformatOnAppliesItAtTheNextCommit)
{
    auto signal = RangeSignal();
    TestRangePlugin& plugin = Plugin(*signal);
    signal->GetAutoFormatProperty()->SetValue(true);
    EXPECT_EQ(plugin.autoFormats, 0);
    // Only the commit calls the plug-in's autoformat. After it, the signal reports index 7, and
    // the plug-in's state has been updated once.
    signal->CommitProperties();
    EXPECT_EQ(plugin.autoFormats, 1);
    EXPECT_EQ(signal->GetAutoFormatIndex(), 7);
    EXPECT_EQ(plugin.stateUpdates, 1);
    signal->CommitProperties(); // nothing pending any more
    EXPECT_EQ(plugin.autoFormats, 1);
    // Each commit still updates the plug-in's state once, even with nothing pending.
    EXPECT_EQ(plugin.stateUpdates, 2);
}

TEST_F(SignalAxisTest, TheStoredObservedRangeReachesANewPlugin)
{
    DM::Signal* stored = AddStored(L"Level", SDT_REAL, 4);
    const float values[] = {2.5f, -4.0f};
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(stored->AddSample(&values[i], 4, 10 * (i + 1)), 0u);
    {
        auto signal = Make(stored);
        EXPECT_TRUE(Plugin(*signal).dataRanges.empty()); // nothing observed yet
        signal->SaveViewSettings();
    }
    // The REAL test plug-in reads no values: a record with a range stands in.
    CXmlArchive record;
    record.BeginElement("GuiSignal", true);
    for (const char* name : {"ViewPos", "ColumnWidth", "CheckState", "Background"})
        record.AddElementInt64(name, 0);
    // Min and Max carry the range that a new plug-in should receive.
    record.AddElementInt64("MinMaxProgress", 2);
    record.AddElementDouble("Min", -4.0);
    record.AddElementDouble("Max", 2.5);
    record.EndElement(true);
    // The record is written as the stored signal's metadata. When the next CSignal is made, it is
    // read back, and the plug-in receives {-4, 2.5} exactly once.
    ASSERT_EQ(stored->WriteMetaData(0, record), 0u);
    auto signal = Make(stored);
    ASSERT_EQ(Plugin(*signal).dataRanges.size(), 1u);
    EXPECT_EQ(Plugin(*signal).dataRanges[0], (std::pair<double, double>{-4.0, 2.5}));
}
