// The report import's verdict flags: colours, names, times, groups, the
// source index, the shown range and the way ids choose plot entities.

#include "TrfImportSupport.h"

#include <gmock/gmock.h>

namespace {

using namespace trf_test;
using trf_fixture::Metadata;
using trf_fixture::Range;
using trf_fixture::Result;
using trf_fixture::Spot;
using ::testing::ElementsAre;

TEST_F(TrfImportTest, InstancesBecomeShadingsAndFlagsInTheVerdictColour)
{
    OpenTrace(kAbsoluteStart);
    // Verdict colours are given as #RRGGBB in either letter case. The four instances are a named
    // range with two tags and a description, a right-open range with one tag, a bare range and a
    // named spot.
    ASSERT_TRUE(WriteReport(Metadata(
        {{"passed", "#FF0000"}, {"failed", "#00ff80"}},
        {Result("Speed check",
                {Range("passed", "1.5", "2.5", R"("tags":["a","b"],"name":"two tags","description":"d")"),
                 Range("passed", "3", "4", R"("tags":["a"],"rightOpen":true)"),
                 Range("failed", "5", "6"),
                 Spot("failed", "7.25", R"("tags":["a","b"],"name":"peak")")})})));

    ASSERT_TRUE(Import([](CTrfImportFilter& filter) { filter.SetEntityId(L"500"); }));
    EXPECT_TRUE(messages.empty());
    const auto flags = Flags();
    ASSERT_EQ(flags.size(), 4u);
    struct Expected {
        const wchar_t* name;
        std::int64_t time;
        COLORREF colour;
        FlagKind kind;
        std::int64_t diff;
        bool rightOpen;
    };
    // The low three bytes of each colour are the verdict colour in COLORREF order, with red
    // lowest: #FF0000 gives 0x0000FF and #00ff80 gives 0x80FF00. The top byte is expected exactly
    // as listed. Times are offsets from the trace start, so "1.5" becomes 1500000000. A range's
    // diff is its end minus its start, one second in each case here, and the spot's diff is 0. An
    // unnamed range is expected as "range".
    const Expected expected[] = {
        {L"two tags", 1500000000, 0x660000FF, FlagKind::Shading, kSecond, false},
        {L"range", 3 * kSecond, 0x260000FF, FlagKind::Shading, kSecond, true},
        {L"range", 5 * kSecond, 0x3380FF00, FlagKind::Shading, kSecond, false},
        {L"peak", 7250000000, 0x0080FF00, FlagKind::Flag, 0, false},
    };
    for (size_t i = 0; i < flags.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(flags[i].name, expected[i].name);
        EXPECT_EQ(flags[i].time, kAbsoluteStart + expected[i].time);
        EXPECT_EQ(flags[i].colour, expected[i].colour);
        EXPECT_EQ(flags[i].kind, expected[i].kind);
        EXPECT_EQ(flags[i].diff, expected[i].diff);
        EXPECT_EQ(flags[i].rightOpen, expected[i].rightOpen);
        // Every imported flag is expected to be transient.
        EXPECT_TRUE(flags[i].transient);
        EXPECT_EQ(flags[i].group, L"Speed check") << "an entity id was given: no id in front";
        // The group description comes from the result's description, which the Result helper
        // writes as "about " followed by the name.
        EXPECT_EQ(flags[i].groupDescription, L"about Speed check");
    }
    // Only the first instance carries a description in its metadata.
    EXPECT_EQ(flags[0].description, L"d");
}

TEST_F(TrfImportTest, NestedRangesAreIndentedAndAParentIsMarked)
{
    OpenTrace(kAbsoluteStart);
    const std::string grandChild = Range("ok", "2", "3", R"("name":"inner")");
    const std::string child = Range("ok", "1", "4", R"("name":"middle","rightOpen":false,"children":[)" + grandChild + "]");
    const std::string spotChild = Spot("ok", "1.5", R"("name":"blip")");
    const std::string outer =
        Range("ok", "0", "5", R"("name":"outer","rightOpen":false,"children":[)" + child + "," + spotChild + "]");
    // Plain also has a child, yet it is expected without the "Parent: " prefix that outer gets.
    const std::string plain = Range("ok", "6", "7", R"("name":"plain","children":[)" + grandChild + "]");
    ASSERT_TRUE(WriteReport(Metadata({{"ok", "#00FF00"}}, {Result("r", {outer, plain})})));
    ASSERT_TRUE(Import([](CTrfImportFilter& filter) { filter.SetEntityId(L"500"); }));
    // Each nesting level adds four spaces. The list follows start times rather than tree order:
    // outer 0, middle 1, blip 1.5, the nested inner 2, plain's inner 2, then plain 6. So plain's
    // child comes before plain.
    EXPECT_THAT(FlagNames(), ElementsAre(L"Parent: outer", L"    middle", L"    blip", L"        inner", L"    inner",
                                         L"plain"));
}

TEST_F(TrfImportTest, SourceIndexTakesOneTopLevelRangeWithItsChildrenAndEverySpot)
{
    OpenTrace(kAbsoluteStart);
    const std::string nested = Range("ok", "11", "12", R"("name":"child")");
    // Both results get the same three children, where positions 0, 1 and 2 are first, spot and
    // second.
    const auto result = [&](const std::string& name) {
        return Result(name, {Range("ok", "1", "2", R"("name":"first")"), Spot("ok", "3", R"("name":"spot")"),
                             Range("ok", "10", "20", R"("name":"second","children":[)" + nested + "]")});
    };
    ASSERT_TRUE(WriteReport(Metadata({{"ok", "#00FF00"}}, {result("a"), result("b")})));
    ASSERT_TRUE(Import([](CTrfImportFilter& filter) {
        filter.SetEntityId(L"500");
        filter.SetSourceIndex(2);
    }));
    // Source index 2 is the position among all children, spots included.
    EXPECT_THAT(FlagNames(), ElementsAre(L"spot", L"spot", L"second", L"second", L"    child", L"    child"));
    // The zoom frames only the chosen range, 10 to 20 s. Its span of 10 s gives 1 s either side,
    // so the view runs from 9 to 21 s. The spots at 3 s do not widen it.
    EXPECT_EQ(document.view.zooms.back(), std::make_pair(kAbsoluteStart + 9 * kSecond, kAbsoluteStart + 21 * kSecond));
}

TEST_F(TrfImportTest, RelativeTracesCountFromTheRelativeBase)
{
    // On a relative trace the offsets add to kRelativeBase instead of an absolute start.
    OpenTrace(kRelativeBase);
    ASSERT_TRUE(WriteReport(Metadata({{"ok", "#000001"}}, {Result("r", {Range("ok", "1.5", "2.5")})})));
    ASSERT_TRUE(Import([](CTrfImportFilter& filter) { filter.SetEntityId(L"500"); }));
    const auto flags = Flags();
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0].time, kRelativeBase + 1500000000);
    EXPECT_EQ(flags[0].diff, kSecond);
    // #000001 puts 0x01 into the blue byte, giving 0x010000, under the same top byte 0x33 as the
    // bare range in the first test.
    EXPECT_EQ(flags[0].colour, 0x33010000u);
}

TEST_F(TrfImportTest, TheViewShowsTheRangesWithATenthOfTheirSpanEitherSide)
{
    OpenTrace(kRelativeBase);
    ASSERT_TRUE(WriteReport(Metadata({{"ok", "#00FF00"}},
                                     {Result("r", {Range("ok", "100", "150"), Range("ok", "120", "200"),
                                                   Spot("ok", "250")})})));
    ASSERT_TRUE(Import([](CTrfImportFilter& filter) { filter.SetEntityId(L"500"); }));
    ASSERT_FALSE(document.view.zooms.empty());
    // Together the ranges cover 100 to 200 s, a span of 100 s. A tenth of that, 10 s, on either
    // side gives 90 to 210 s, and the spot at 250 s stays outside.
    EXPECT_EQ(document.view.zooms.back(), std::make_pair(kRelativeBase + 90 * kSecond, kRelativeBase + 210 * kSecond))
        << "spots do not widen the range";
}

TEST_F(TrfImportTest, WithoutRangesTheViewShowsTheShownSignals)
{
    OpenTrace(kRelativeBase);
    ASSERT_TRUE(WriteReport(Metadata({{"ok", "#00FF00"}}, {Result("r", {Spot("ok", "20")})})));
    ASSERT_TRUE(Import([](CTrfImportFilter& filter) { filter.SetEntityId(L"500"); }));
    ASSERT_FALSE(document.view.zooms.empty());
    // With only spots there is no range span, so the zoom falls back to the document's shown time
    // range, which starts at the relative base.
    EXPECT_EQ(document.view.zooms.back(), document->GetShownTimeRange());
    EXPECT_EQ(document.view.zooms.back().first, kRelativeBase);
}

// Items: 1 root, 11 TRACE-ANALYSIS under it, 10 EPISODE under that, 12 a
// test step in the episode; entity 500 belongs to 11, entity 600 to another
// analysis 21.
class TrfReportTreeTest : public TrfImportTest {
protected:
    void SetUp() override
    {
        TrfImportTest::SetUp();
        OpenTrace(kAbsoluteStart);
        // Each entity gets one result whose name is also the name of its single range, so flag
        // names and groups tell the entities apart.
        const auto metadata = [](const std::string& name) {
            return Metadata({{"ok", "#00FF00"}}, {Result(name, {Range("ok", "1", "2", R"("name":")" + name + "\"")})});
        };
        // Item 11's type is written in mixed case and item 21's in upper case. Entity 500 hangs on
        // item 11, and entity 600 on item 21.
        ASSERT_TRUE(trf_fixture::WriteReport(report, {{{"1", "", "", "ROOT"},
                                                       {"11", "1", "analysis.py", "Trace-Analysis"},
                                                       {"10", "11", "episode-uuid", "episode"},
                                                       {"12", "10", "", "STEP"},
                                                       {"21", "1", "", "TRACE-ANALYSIS"}},
                                                      {{"500", "11", metadata("mine")},
                                                       {"600", "21", metadata("other")}}}));
    }
};

TEST_F(TrfReportTreeTest, AReportItemFindsTheEntityOfItsTraceAnalysis)
{
    // From a step below the episode, and from the analysis itself.
    for (const wchar_t* item : {L"12", L"11"}) {
        SCOPED_TRACE(item);
        // Item 12 has to be followed up through episode 10 to analysis 11, while item 11 is the
        // analysis itself. Both imports add to the same document, so two flags are expected.
        ASSERT_TRUE(Import([&](CTrfImportFilter& filter) { filter.SetReportItemId(item); }));
        EXPECT_TRUE(messages.empty());
    }
    EXPECT_THAT(FlagNames(), ElementsAre(L"mine", L"mine"));
    // With a report item id, the group again has no entity id in front.
    EXPECT_EQ(Flags()[0].group, L"mine");
}

TEST_F(TrfReportTreeTest, AnEntityIdAloneChoosesItsEntity)
{
    ASSERT_TRUE(Import([](CTrfImportFilter& filter) { filter.SetEntityId(L"600"); }));
    EXPECT_THAT(FlagNames(), ElementsAre(L"other"));
}

TEST_F(TrfReportTreeTest, WithoutAnIdEveryEntityIsImportedInGroupsNamedAfterIt)
{
    ASSERT_TRUE(Import());
    std::vector<std::wstring> groups;
    for (const ImportedFlag& flag : Flags())
        groups.push_back(flag.group);
    // Without any id, every entity is imported, and each group is the entity id, a blank and the
    // result name.
    EXPECT_THAT(groups, ElementsAre(L"500 mine", L"600 other"));
}

TEST_F(TrfReportTreeTest, AnItemThatLeadsToNoEntityImportsNothingAndSaysSo)
{
    // Import returns false, adds no flag and reports error code E0.
    EXPECT_FALSE(Import([](CTrfImportFilter& filter) { filter.SetReportItemId(L"999"); }));
    EXPECT_TRUE(Flags().empty());
    EXPECT_THAT(messages, ElementsAre(L"E0 The report item '999' leads to no plot."));
}

TEST_F(TrfImportTest, VerdictsWithoutColourWarnWithRunningCodesAndAddNothing)
{
    OpenTrace(kAbsoluteStart);
    // No verdict colours are given, so every instance's verdict lacks one.
    ASSERT_TRUE(WriteReport(Metadata({}, {Result("r", {Range("bad", "1", "2"), Spot("worse", "3")}),
                                          Result("s", {Range("bad", "4", "5")})})));
    ASSERT_TRUE(Import([](CTrfImportFilter& filter) { filter.SetEntityId(L"500"); }));
    EXPECT_TRUE(Flags().empty());
    // Each instance warns once, numbered W1 to W3 across both results even when the verdict
    // repeats. No instance becomes a flag.
    EXPECT_THAT(messages, ElementsAre(L"W1 No color for the following verdict: bad",
                                      L"W2 No color for the following verdict: worse",
                                      L"W3 No color for the following verdict: bad"));
}

TEST_F(TrfImportTest, OneRunAddsAtMost9950Flags)
{
    OpenTrace(kAbsoluteStart);
    std::vector<std::string> results;
    // This builds 100 results of 100 half-second ranges each, 10000 instances in all, each
    // starting at r*100+i seconds.
    for (int r = 0; r < 100; ++r) {
        std::vector<std::string> ranges;
        for (int i = 0; i < 100; ++i)
            ranges.push_back(Range("ok", std::to_string(r * 100 + i), std::to_string(r * 100 + i) + ".5"));
        results.push_back(Result("r" + std::to_string(r), ranges));
    }
    ASSERT_TRUE(WriteReport(Metadata({{"ok", "#00FF00"}}, results)));
    ASSERT_TRUE(Import([](CTrfImportFilter& filter) { filter.SetEntityId(L"500"); }));
    // Only 9950 of the 10000 are kept, so 50 are dropped.
    EXPECT_EQ(Flags().size(), 9950u);
    EXPECT_TRUE(messages.empty()) << "further instances are passed over silently";
}

TEST_F(TrfImportTest, OnlyReportFilesAreAccepted)
{
    const struct {
        const wchar_t* path;
        bool accepted;
    } cases[] = {{L"/x/report.trf", true}, {L"REPORT.TRF", true}, {L"a.b.Trf", true},
                 {L"/x.trf/report", false}, {L"report.trf.bak", false}, {L"trf", false}};
    for (const auto& c : cases) {
        CTrfImportFilter filter(c.path);
        EXPECT_EQ(filter.AcceptsFile(), c.accepted) << c.path;
        // GetFileFilter is expected to be empty for every path.
        EXPECT_EQ(filter.GetFileFilter(), L"");
    }
}

} // namespace
