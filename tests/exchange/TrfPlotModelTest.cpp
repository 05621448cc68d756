// The report plot: settings of each plot signal, value-table names, and the
// whole road from a report's plot to the document's shown, ordered, stacked
// and styled signals.

#include "TrfImportSupport.h"
#include "../signals/PluginJob.h"

#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "signals/CSignalTypePlugin.h"

#include "core/CXmlArchive.h"
#include "signals/CSignal.h"
#include "signals/EnumTypeDefinitionStore.h"

#include <gmock/gmock.h>

namespace {

using namespace trf_test;
using Settings = TrfPlotModel::Settings;

// These six keys come first for every record. With overlays onto them, so each expected vector
// keeps this order.
const Settings kDefaults = {{"1/AutoFormat", "0"}, {"1/LineStyle", "1"}, {"1/LineColor", "0"},
                            {"1/Width", "1"},      {"1/Fill", "0"},      {"1/MarkerStyle", "0"}};

// Overlays more onto settings: a key already present has its value replaced in place, and a new
// key is appended at the end. Order matters because Settings compares as an ordered sequence. For
// example, With(kDefaults, {{"1/LineStyle", "4"}}) changes the second pair and still holds six.
Settings With(Settings settings, const Settings& more)
{
    for (const auto& [key, value] : more) {
        auto found = std::find_if(settings.begin(), settings.end(), [&](const auto& e) { return e.first == key; });
        if (found != settings.end())
            found->second = value;
        else
            settings.emplace_back(key, value);
    }
    return settings;
}

// Builds a value-table store from XML with one table per name, each mapping 0 to "x". A name may
// list several signals.
EnumTypeDefinitionStore Tables(const std::vector<std::string>& names)
{
    std::string xml = "<Doc><EnumTypeDefinitionStore>";
    for (const std::string& name : names)
        xml += "<EnumTypeDefinition><Name>" + name +
               "</Name><Mapping><Entry><Min>0</Min><Max>0</Max><Text>x</Text></Entry></Mapping></EnumTypeDefinition>";
    xml += "</EnumTypeDefinitionStore></Doc>";
    CXmlArchive doc = CXmlArchive::FromText(xml.c_str(), true);
    // EXPECT_TRUE is used because gtest's ASSERT macros cannot appear in a function that returns a
    // value.
    EXPECT_TRUE(doc.FindElement("Doc", false, true));
    CXmlArchive scope = doc.GetElementArchive(true);
    EnumTypeDefinitionStore store;
    EXPECT_TRUE(store.Load(scope));
    return store;
}

TEST(TrfPlotSettings, KeysFollowTheRecordItsAxisAndItsAttributes)
{
    EnumTypeDefinitionStore tables = Tables({"Gear, Gears"});
    // The second and third values are the axis extremes, with NaN meaning that extreme was never
    // found. Shared and lowOnly hold two signals each, the others one.
    TrfPlotAxis shared{{7, 3}, 2.0, 20.0, true, false};
    TrfPlotAxis single{{9}, -1.5, 0.25, true, false};
    TrfPlotAxis limited{{9}, 0.0, 10.0, false, true};
    TrfPlotAxis unknown{{9}, NAN, NAN, true, false};
    TrfPlotAxis lowOnly{{9, 4}, 2.0, NAN, true, false};

    // Styled's #FF8000 becomes 33023, that is 0x0080FF with red in the low byte. The same value
    // goes to MarkerColor because '+' takes the line colour, and steps-post gives Interpolate 0.
    TrfPlotAttributes styled;
    styled.lineStyle = "-.";
    styled.color = "#FF8000";
    styled.lineWidth = 2.5;
    styled.drawStyle = "steps-post";
    styled.markerStyle = "+";
    styled.markerSize = 4.0;
    // Big has no colour, so its circles get MarkerColor 0. It has no draw style or marker size, so
    // no Interpolate or MarkerSize key appears. The width 1e20 must come out in full fixed-point
    // notation.
    TrfPlotAttributes big;
    big.lineWidth = 1e20;
    big.markerStyle = "o";

    struct Case {
        const char* name;
        TrfPlotSignal record;
        Settings expected;
    };
    // The attributes default to an engaged but empty set, which yields only the defaults plus
    // placement keys.
    const auto record = [](std::int32_t index, const char* name, TrfPlotAxis* axis, bool closes,
                           std::optional<TrfPlotAttributes> attributes = TrfPlotAttributes{}) {
        TrfPlotSignal signal;
        signal.index = index;
        signal.name = name;
        signal.axis = axis;
        signal.closesRow = closes;
        signal.attributes = attributes;
        return signal;
    };
    // ViewPos is the record's index. Background is 1 only for the stacked record that does not
    // close its row. AutoRange is 1 without an axis and for single and unknown, and 0 for the
    // two-signal axes and for limited. Min and Max appear only for known extremes, printed with
    // six decimals. Enum appears whenever there is an axis and is filled only when a table lists
    // the name.
    const Case cases[] = {
        {"unplaced, without axis", record(-1, "a", nullptr, false),
         With(kDefaults, {{"ViewPos", "-1"}, {"Background", "0"}, {"1/AutoRange", "1"}})},
        {"stacked on a shared axis", record(0, "a", &shared, false),
         With(kDefaults, {{"ViewPos", "0"}, {"Background", "1"}, {"1/AutoRange", "0"}, {"1/Enum", ""},
                          {"1/Min", "2.000000"}, {"1/Max", "20.000000"}})},
        {"closing the row", record(1, "a", &shared, true),
         With(kDefaults, {{"ViewPos", "1"}, {"Background", "0"}, {"1/AutoRange", "0"}, {"1/Enum", ""},
                          {"1/Min", "2.000000"}, {"1/Max", "20.000000"}})},
        {"alone on its axis", record(2, "a", &single, true),
         With(kDefaults, {{"ViewPos", "2"}, {"Background", "0"}, {"1/AutoRange", "1"}, {"1/Enum", ""},
                          {"1/Min", "-1.500000"}, {"1/Max", "0.250000"}})},
        {"limits and text values", record(2, "Gears", &limited, true),
         With(kDefaults, {{"ViewPos", "2"}, {"Background", "0"}, {"1/AutoRange", "0"}, {"1/Enum", "Gear, Gears"},
                          {"1/Min", "0.000000"}, {"1/Max", "10.000000"}})},
        {"extremes never found", record(2, "a", &unknown, true),
         With(kDefaults, {{"ViewPos", "2"}, {"Background", "0"}, {"1/AutoRange", "1"}, {"1/Enum", ""}})},
        {"one extreme found", record(2, "a", &lowOnly, true),
         With(kDefaults, {{"ViewPos", "2"}, {"Background", "0"}, {"1/AutoRange", "0"}, {"1/Enum", ""},
                          {"1/Min", "2.000000"}})},
        {"styled", record(0, "a", nullptr, false, styled),
         With(kDefaults, {{"1/LineStyle", "4"}, {"1/LineColor", "33023"}, {"1/Width", "2.500000"},
                          {"1/MarkerStyle", "3"}, {"ViewPos", "0"}, {"Background", "0"}, {"1/AutoRange", "1"},
                          {"1/Interpolate", "0"}, {"1/MarkerColor", "33023"}, {"1/MarkerSize", "4.000000"}})},
        {"big width, circles", record(0, "a", nullptr, false, big),
         With(kDefaults, {{"1/Width", "100000000000000000000.000000"}, {"1/MarkerStyle", "6"}, {"ViewPos", "0"},
                          {"Background", "0"}, {"1/AutoRange", "1"}, {"1/MarkerColor", "0"}})},
    };
    // BuildSettings must match the expected vector in both content and order.
    for (const Case& c : cases)
        EXPECT_EQ(TrfPlotModel::BuildSettings(c.record, tables), c.expected) << c.name;
}

TEST(TrfPlotSettings, LineAndMarkerStylesMapToTheirNumbers)
{
    EnumTypeDefinitionStore tables;
    const struct {
        const char* lineStyle;
        const char* expected;
    } lines[] = {{"--", "2"}, {"-.", "4"}, {":", "3"}, {" ", "0"}, {"-", "1"}, {"", "1"}};
    for (const auto& line : lines) {
        TrfPlotSignal record;
        record.attributes = TrfPlotAttributes{};
        record.attributes->lineStyle = line.lineStyle;
        const Settings settings = TrfPlotModel::BuildSettings(record, tables);
        EXPECT_THAT(settings, ::testing::Contains(std::pair<std::string, std::string>("1/LineStyle", line.expected)))
            << line.lineStyle;
    }
    // '+', '.' and 'x' take the line colour; '*' and 'o' black.
    const struct {
        const char* markerStyle;
        const char* style;
        const char* colour;
    } markers[] = {{"*", "2", "0"}, {"+", "3", "255"}, {".", "7", "255"}, {"o", "6", "0"},
                   {"x", "1", "255"}, {"square", "0", "none"}, {"", "0", "none"}};
    for (const auto& marker : markers) {
        TrfPlotSignal record;
        record.attributes = TrfPlotAttributes{};
        record.attributes->color = "#FF0000";
        record.attributes->markerStyle = marker.markerStyle;
        // drawStyle "default" gives Interpolate 1, whereas steps-post gives 0.
        record.attributes->drawStyle = "default";
        const Settings settings = TrfPlotModel::BuildSettings(record, tables);
        // The settings are copied into a map so keys can be looked up regardless of order. A
        // missing MarkerColor reads as "none", which is what square and empty markers expect.
        const std::map<std::string, std::string> keys(settings.begin(), settings.end());
        EXPECT_EQ(keys.at("1/MarkerStyle"), marker.style) << marker.markerStyle;
        EXPECT_EQ(keys.count("1/MarkerColor") ? keys.at("1/MarkerColor") : "none", marker.colour) << marker.markerStyle;
        EXPECT_EQ(keys.at("1/Interpolate"), "1");
    }
}

TEST(TrfPlotSettings, ValueTableNamesListSeveralSignals)
{
    // Each table name may list several signals in one string.
    const EnumTypeDefinitionStore tables =
        Tables({"Gear", "Speed, SpeedFront SpeedRear", "Größe,Weite", "Drehzahl, Ölstand"});
    // A signal matches a table name when it equals one of the name's entries. The cases split
    // entries at a comma followed by a blank, or at a blank alone. A trailing comma in the query,
    // a mere prefix, a part of the unsplit "Größe,Weite", or an empty name matches nothing.
    // Non-ASCII names such as Ölstand match like any other.
    const struct {
        const char* name;
        const char* table;
    } cases[] = {{"Speed", "Speed, SpeedFront SpeedRear"},
                 {"SpeedFront", "Speed, SpeedFront SpeedRear"},
                 {"SpeedRear", "Speed, SpeedFront SpeedRear"},
                 {"Speed,", ""},
                 {"Spee", ""},
                 {"Gear", "Gear"},
                 {"Größe,Weite", "Größe,Weite"}, // a comma without blank does not split
                 {"Größe", ""},
                 {"Ölstand", "Drehzahl, Ölstand"},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(TrfPlotModel::FindEnumName(tables, c.name), c.table) << c.name;
}

// Source "A" (slot 0) and "B" (slot 1) with signals s0, s1, s2 each (values
// 0, 1, 2). The report item 12 lies in the episode of source B.
class TrfPlotImportTest : public TrfImportTest {
protected:
    void SetUp() override
    {
        TrfImportTest::SetUp();
        // Every signal in both sources has three samples, at 0, 150 and 300 s.
        const std::vector<std::int64_t> times = {0, 150 * kSecond, 300 * kSecond};
        // The callback keeps the id of each signal and maps episode uuids to source slots:
        // episode-b to 1 and episode-a to 0. It also maps uuid-qualified names to ids. U/speed is
        // mapped twice, to B's s0 and to A's s0, while A's s1 and s2 get no mapping.
        OpenTrace(kAbsoluteStart, {{L"A", {times, times, times}}, {L"B", {times, times, times}}}, [this](const auto& ids) {
            this->ids = ids;
            return TraceMappings{{{"episode-b", 1}, {"episode-a", 0}},
                                 {{"U/speed", ids.at(L"B/s0")}, {"U/p/torque", ids.at(L"B/s1")},
                                  {"U/gear", ids.at(L"B/s2")}, {"U/speed", ids.at(L"A/s0")}}};
        });
    }

    // The observed extremes, as the document's timer finds them.
    void ScanValueRanges()
    {
        // Each UpdateValueRange call advances the scan. Looping until progress reaches the sample
        // count leaves the observed extremes 0 and 2 for every signal, which the observed-range
        // checks rely on.
        for (CSignal* signal : document->GetSignals())
            while (signal->GetMinMaxProgress() < signal->GetSampleCount())
                signal->UpdateValueRange();
    }

    void WritePlotReport(const std::string& episode, const std::string& plot)
    {
        // Item 12 is a step in episode 10 of analysis 11, and entity 500 carries the plot on item
        // 11. The episode value picks which source's signals the plot addresses.
        ASSERT_TRUE(trf_fixture::WriteReport(report, {{{"11", "", "", "TRACE-ANALYSIS"},
                                                       {"10", "11", episode, "EPISODE"},
                                                       {"12", "10", "", "STEP"}},
                                                      {{"500", "11", plot}}}));
    }

    CSignal* Signal(const wchar_t* key)
    {
        // Ids are stored unsigned but looked up as signed 32-bit block ids, and at() throws for an
        // unknown key.
        return document->FindSignalByDirBlockId(static_cast<std::int32_t>(ids.at(key)));
    }

    std::map<std::wstring, std::uint32_t> ids;
};

// The single view orders signals 7, 3 and 9. Its first subplot stacks 7 and 3 on one axis, and its
// second puts 9 alone with limits 0.5 to 10 and text values. Id 5 appears in no view and matches
// no mapped signal.
const char* const kPlot = R"({"views":[{"signalIds":[7,3,9],
    "subPlots":[{"axes":[{"signals":[7,3]}]},
                {"axes":[{"signals":[9],"valueLimits":[0.5,10.0],"depictTextValues":true}]}]}],
  "traces":[{"uuid":"U","signals":[
    {"id":7,"name":"speed","path":"p/speed","attributes":{"color":"#FF0000","linestyle":"--","linewidth":3.0}},
    {"id":3,"name":"torque","path":"p/torque","attributes":{"markerstyle":"o"}},
    {"id":9,"name":"gear","path":"p/gear"},
    {"id":5,"name":"nowhere","path":"p/nowhere"}]}]})";

TEST_F(TrfPlotImportTest, ThePlotChoosesOrdersStacksAndStylesTheEpisodesSignals)
{
    // The extremes are scanned before import because the shared axis takes the observed range, 0
    // to 2.
    ScanValueRanges();
    WritePlotReport("episode-b", kPlot);
    ASSERT_TRUE(Import([](CTrfImportFilter& filter) { filter.SetReportItemId(L"12"); }));
    EXPECT_TRUE(messages.empty());

    std::vector<std::wstring> shown;
    for (CSignal* signal : document->GetSignals())
        if (signal->IsShown())
            shown.push_back(signal->GetDataSourceName() + L"/" + signal->GetName());
    // Only the episode's source, in the plot's order (speed found by name,
    // torque by its path).
    EXPECT_THAT(shown, ::testing::ElementsAre(L"B/s0", L"B/s1", L"B/s2"));

    CSignal* speed = Signal(L"B/s0");
    CSignal* torque = Signal(L"B/s1");
    CSignal* gear = Signal(L"B/s2");
    // Source B sits in slot 1, so its view positions start at 100000 and follow the plot's order
    // 7, 3, 9.
    EXPECT_EQ(speed->GetViewPosition(), 100000);
    EXPECT_EQ(torque->GetViewPosition(), 100001);
    EXPECT_EQ(gear->GetViewPosition(), 100002);
    EXPECT_TRUE(speed->IsBackground()) << "stacked with torque";
    EXPECT_FALSE(torque->IsBackground()) << "closes the row";
    EXPECT_FALSE(gear->IsBackground());

    // #FF0000 in COLORREF order is 0x0000FF, compared with the top byte masked off.
    EXPECT_EQ(speed->GetCurveColor() & 0xFFFFFF, 0x0000FFu);
    for (CSignal* onShared : {speed, torque}) {
        // Speed and torque share an axis without limits, so both get the observed 0 to 2 with auto
        // range off.
        EXPECT_FALSE(onShared->GetAutoScaleProperty()->GetValue());
        EXPECT_EQ(onShared->GetMinProperty()->GetValue(), 0.0);
        EXPECT_EQ(onShared->GetMaxProperty()->GetValue(), 2.0);
    }
    EXPECT_FALSE(gear->GetAutoScaleProperty()->GetValue());
    // Gear takes the plot's non-optional limits, 0.5 and 10, written as doubles.
    EXPECT_EQ(gear->GetMinProperty()->GetValue(), 0.5);
    EXPECT_EQ(gear->GetMaxProperty()->GetValue(), 10.0);
}

TEST_F(TrfPlotImportTest, AnUnknownEpisodeShowsThePlotsSignalsOfEverySource)
{
    // The episode uuid "episode-unknown" is not among the mappings, so no slot is chosen.
    WritePlotReport("episode-unknown", kPlot);
    ASSERT_TRUE(Import([](CTrfImportFilter& filter) { filter.SetReportItemId(L"12"); }));
    // "U/speed" maps to both sources' s0; source A's keeps its place, B's moves by 100000.
    EXPECT_TRUE(Signal(L"A/s0")->IsShown());
    EXPECT_EQ(Signal(L"A/s0")->GetViewPosition(), 0);
    EXPECT_EQ(Signal(L"B/s0")->GetViewPosition(), 100000);
    // A's s1 stays hidden because only U/speed has a mapping into source A.
    EXPECT_FALSE(Signal(L"A/s1")->IsShown());
}

TEST_F(TrfPlotImportTest, APlotWithoutMatchingSignalsShowsTheEpisodesSignals)
{
    // The trace uuid V matches none of the mapped names, so no plot signal is found. The import
    // then shows every signal of episode A's source and none of B's.
    WritePlotReport("episode-a", R"({"views":[{"signalIds":[1]}],"traces":[{"uuid":"V","signals":[
        {"id":1,"name":"speed","path":"p"}]}]})");
    ASSERT_TRUE(Import([](CTrfImportFilter& filter) { filter.SetReportItemId(L"12"); }));
    for (const wchar_t* key : {L"A/s0", L"A/s1", L"A/s2"})
        EXPECT_TRUE(Signal(key)->IsShown()) << key;
    for (const wchar_t* key : {L"B/s0", L"B/s1", L"B/s2"})
        EXPECT_FALSE(Signal(key)->IsShown()) << key;
}

TEST_F(TrfPlotImportTest, OptionalLimitsOnlyNarrowTheObservedRange)
{
    // Optional limits are kept only when they lie inside the observed 0 to 2. [0.5,1.5] narrows
    // the range, while [-1,10] would widen it, so it gives way to 0 to 2.
    const struct {
        const char* limits;
        double min, max;
        bool autoRange;
    } cases[] = {
        {R"("valueLimits":[0.5,1.5],"valueLimitsOptional":true)", 0.5, 1.5, false},
        {R"("valueLimits":[-1.0,10.0],"valueLimitsOptional":true)", 0.0, 2.0, false},
        {R"("valueLimits":[0,10])", 0.0, 2.0, false}, // integers leave the observed range
        {R"("valueLimits":[1.0])", 0.0, 2.0, true},   // not two elements: no limits
    };
    // The scan runs once. Each case then rewrites the report file and imports again into the same
    // document.
    ScanValueRanges();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limits);
        WritePlotReport("episode-b", std::string(R"({"views":[{"signalIds":[9],"subPlots":[{"axes":[{"signals":[9],)") +
                                         c.limits + R"(}]}]}],"traces":[{"uuid":"U","signals":[
            {"id":9,"name":"gear","path":"p/gear"}]}]})");
        ASSERT_TRUE(Import([](CTrfImportFilter& filter) { filter.SetEntityId(L"500"); }));
        CSignal* gear = Signal(L"B/s2");
        EXPECT_EQ(gear->GetMinProperty()->GetValue(), c.min);
        EXPECT_EQ(gear->GetMaxProperty()->GetValue(), c.max);
        EXPECT_EQ(gear->GetAutoScaleProperty()->GetValue(), c.autoRange);
    }
}

TEST_F(TrfPlotImportTest, HugeLineWidthsAndMarkerSizesStillDraw)
{
    // Both the line width and the marker size are 1e300, drawn with circle markers.
    WritePlotReport("episode-b", R"({"views":[{"signalIds":[9]}],"traces":[{"uuid":"U","signals":[
        {"id":9,"name":"gear","path":"p/gear","attributes":{"linewidth":1e300,"markersize":1e300,"markerstyle":"o"}}]}]})");
    ASSERT_TRUE(Import([](CTrfImportFilter& filter) { filter.SetEntityId(L"500"); }));
    CSignal* gear = Signal(L"B/s2");
    ASSERT_TRUE(gear->IsShown());
    // Drawing goes into a 200 by 60 bitmap. Only the job's final answer is checked, not the pixels
    // it draws.
    plat::Bitmap bitmap(200, 60);
    plat::DC dc(bitmap);
    const auto chunks = testing_numeric::Chunked<std::int32_t>({0, 1, 2}, {10, 90, 150}, 190, 8);
    const std::vector<int> answers = testing_numeric::RunJob(*gear->GetPlugin(), dc, RECT{0, 0, 200, 60}, chunks);
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers.back(), 3) << "the job ends";
}

} // namespace
