/*
 * Tests the XML form of the script settings and file split settings records: the defaults and
 * their order, round trips, how many errors reading counts for missing or malformed children, and
 * the split period. Written serialises a record to text. ReadFrom wraps a body in a Document
 * element, enters it, passes the inner archive to ReadXml, and checks that ReadXml's result agrees
 * with the error count. Strip removes newlines, tabs and carriage returns, so the expected strings
 * do not depend on the writer's layout. The split tests pin the time zone because the default
 * align time is local midnight.
 */
#include "../../core/TimeZonePin.h"

#include "core/CXmlArchive.h"
#include "kelvora-app/document/CFileSplitSettings.h"
#include "kelvora-app/document/CScriptSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <limits>
#include <string>

namespace {

template <typename Record>
std::string Written(const Record& record)
{
    CXmlArchive writer;
    record.WriteXml(writer);
    return writer.GetOutput();
}

// Reads the record from "<Document>body</Document>"; answers the error count.
template <typename Record>
unsigned ReadFrom(Record& record, const std::string& body)
{
    const std::string text = "<Document>" + body + "</Document>";
    // Errors met while ReadXml reads the entered element are counted on this outer archive, which
    // is the count ReadFrom returns.
    CXmlArchive archive = CXmlArchive::FromText(text.c_str(), true);
    CXmlArchive document(false);
    EXPECT_TRUE(archive.FindElement("Document", false, true) && archive.EnterElement(document, true));
    const bool clean = record.ReadXml(document);
    EXPECT_EQ(clean, archive.GetErrorCount() == 0);
    return archive.GetErrorCount();
}

std::string Strip(std::string text)
{
    std::string out;
    for (char c : text)
        if (c != '\n' && c != '\t' && c != '\r')
            out += c;
    return out;
}

TEST(ScriptSettingsTest, NewRecordWritesItsDefaultsInOrder)
{
    // The defaults are an empty script and result file, AnalyzeWholeDoc and ResultsToList on, the
    // rest off, and colour 0, followed by no Parameter elements.
    EXPECT_EQ(Strip(Written(CScriptSettings{})),
              "<ScriptSettings><Script /><AnalyzeWholeDoc>1</AnalyzeWholeDoc><ResultsToFile>0</ResultsToFile>"
              "<ResultFile /><ResultsToFlags>0</ResultsToFlags><FlagColor>0</FlagColor>"
              "<ResultsToList>1</ResultsToList></ScriptSettings>");
}

TEST(ScriptSettingsTest, ParametersAreWrittenByNameWithTheirKindsChildrenAndReadBack)
{
    CScriptSettings record;
    record.script = L"check.py";
    record.flagColor = 0xFF8040;
    record.resultsToFlags = true;
    CScriptParamValue number;
    number.SetKind(CScriptParamValue::Number);
    number.number = 0.1;
    CScriptParamValue text;
    text.SetKind(CScriptParamValue::Text);
    text.text = L"Grüße <&>";
    CScriptParamValue signal;
    signal.signalId = L"0:12";
    signal.showSymbol = true;
    // The signal value never calls SetKind, so it keeps the default kind, Signal. Names are
    // written in code-unit order, so "Mid", with its capital M, comes before "alpha".
    record.parameters = {{L"zeta", number}, {L"alpha", text}, {L"Mid", signal}};
    const std::string xml = Strip(Written(record));
    const auto at = [&](const char* part) { return xml.find(part); };
    EXPECT_LT(at("<Name>Mid</Name>"), at("<Name>alpha</Name>")) << "names in order, case-sensitive";
    EXPECT_LT(at("<Name>alpha</Name>"), at("<Name>zeta</Name>"));
    EXPECT_NE(at("<Parameter><Name>Mid</Name><SignalId>0:12</SignalId><ShowSymbol>1</ShowSymbol></Parameter>"),
              std::string::npos)
        << xml;
    // 0.1 is written with 17 significant digits, enough for it to read back as exactly 0.1.
    EXPECT_NE(at("<DoubleValue>0.10000000000000001</DoubleValue>"), std::string::npos) << xml;

    CScriptSettings back;
    // A stale entry placed before reading shows that ReadXml clears the map instead of merging
    // into it.
    back.parameters[L"stale"] = {};
    EXPECT_EQ(ReadFrom(back, Written(record)), 0u);
    EXPECT_EQ(Written(back), Written(record)) << "a round trip reproduces the record";
    ASSERT_EQ(back.parameters.size(), 3u) << "reading empties the map first";
    EXPECT_EQ(back.parameters[L"zeta"].number, 0.1);
    EXPECT_EQ(back.parameters[L"alpha"].text, L"Grüße <&>");
    EXPECT_EQ(back.flagColor, 0xFF8040u);
}

TEST(ScriptSettingsTest, ReaderRulesForParameters)
{
    CScriptSettings record;
    const std::string children = "<Script>s</Script><AnalyzeWholeDoc>0</AnalyzeWholeDoc><ResultsToFile>7</ResultsToFile>"
                                 "<ResultFile>r</ResultFile><ResultsToFlags>0</ResultsToFlags><FlagColor>255</FlagColor>"
                                 "<ResultsToList>0</ResultsToList>";
    // Three errors: "bare" lacks SignalId and ShowSymbol, and the nameless parameter lacks a name.
    // The second "p" carries a StringValue as well, yet it reads as Number 2.5 and counts no
    // error.
    EXPECT_EQ(ReadFrom(record, "<ScriptSettings>" + children +
                                   "<Parameter><Name>p</Name><DoubleValue>1</DoubleValue></Parameter>"
                                   "<Parameter><Name>p</Name><DoubleValue>2.5</DoubleValue><StringValue>x</StringValue></Parameter>"
                                   "<Parameter><Name>s</Name><SignalId>a</SignalId><ShowSymbol>1</ShowSymbol></Parameter>"
                                   "<Parameter><Name>bare</Name></Parameter>"
                                   "<Parameter><DoubleValue>3</DoubleValue></Parameter>"
                                   "</ScriptSettings>"),
              3u)
        << "a parameter without its name, SignalId or ShowSymbol counts an error each";
    EXPECT_FALSE(record.analyzeWholeDoc);
    EXPECT_TRUE(record.resultsToFile) << "any number but 0 is true";
    ASSERT_EQ(record.parameters.size(), 3u) << "the later of two equal names wins; a nameless one is dropped";
    EXPECT_EQ(record.parameters[L"p"].kind, CScriptParamValue::Number);
    EXPECT_EQ(record.parameters[L"p"].number, 2.5);
    EXPECT_EQ(record.parameters[L"s"].kind, CScriptParamValue::Signal);
    EXPECT_TRUE(record.parameters[L"s"].showSymbol);
    EXPECT_EQ(record.parameters[L"bare"].kind, CScriptParamValue::Signal);
    EXPECT_FALSE(record.parameters[L"bare"].showSymbol) << "a missing flag stays false, never undefined";
}

TEST(ScriptSettingsTest, MissingElementOrChildKeepsValuesAndCountsErrors)
{
    CScriptSettings record;
    record.script = L"kept";
    // A body with the wrong element counts one error and changes nothing.
    EXPECT_EQ(ReadFrom(record, "<FlagList/>"), 1u);
    EXPECT_EQ(record.script, L"kept");
    // With only ResultsToList present, each of the six missing children counts one error, and the
    // values already held stay as they were.
    EXPECT_EQ(ReadFrom(record, "<ScriptSettings><ResultsToList>0</ResultsToList></ScriptSettings>"), 6u);
    EXPECT_EQ(record.script, L"kept");
    EXPECT_FALSE(record.resultsToList);
}

// SetKind returns whether the kind changed; a change clears number and text but keeps signalId and
// showSymbol.
TEST(ScriptParamValueTest, SetKindResetsValuesOnlyOnAChange)
{
    CScriptParamValue value;
    value.signalId = L"id";
    value.showSymbol = true;
    EXPECT_FALSE(value.SetKind(CScriptParamValue::Signal));
    value.number = 4;
    value.text = L"t";
    EXPECT_FALSE(value.SetKind(CScriptParamValue::Signal));
    EXPECT_EQ(value.number, 4);
    EXPECT_TRUE(value.SetKind(CScriptParamValue::Text));
    EXPECT_EQ(value.number, 0.0);
    EXPECT_EQ(value.text, L"");
    EXPECT_EQ(value.signalId, L"id");
    EXPECT_TRUE(value.showSymbol);
}

class FileSplitSettingsTest : public TimeZonePinned {};

TEST_F(FileSplitSettingsTest, NewRecordWritesItsDefaultsWithTodaysLocalMidnight)
{
    const CFileSplitSettings record;
    // Computes today's local midnight independently: tm_isdst of -1 lets mktime decide daylight
    // saving, and seconds are scaled to nanoseconds.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    local.tm_isdst = -1;
    const int64_t midnight = static_cast<int64_t>(std::mktime(&local)) * 1000000000;
    EXPECT_EQ(Strip(Written(record)),
              "<FileSplitSettings><SplitMode>0</SplitMode><SplitFileSize>100</SplitFileSize>"
              "<SplitTimeValue>1</SplitTimeValue><SplitTimeUnit>2</SplitTimeUnit><Align>1</Align><AlignTime>" +
                  std::to_string(midnight) +
                  "</AlignTime><RingBuffer>0</RingBuffer><RingBufDays>7</RingBufDays></FileSplitSettings>");
}

TEST_F(FileSplitSettingsTest, PeriodByUnitWithoutReadingOutsideTheTableOrOverflowing)
{
    struct Case {
        uint32_t value;
        int32_t unit;
        int64_t period;
    };
    // The period is the value times the unit's length in nanoseconds. A unit outside the table
    // gives 0, and a product past the int64 maximum saturates. For example, 106751 days is
    // 9223286400000000000, still below the maximum, while 106752 days would be 9223372800000000000
    // and is clamped.
    const Case cases[] = {
        {3, CFileSplitSettings::Hours, 10800000000000},
        {100, CFileSplitSettings::Days, 8640000000000000},
        {5, CFileSplitSettings::Minutes, 300000000000},
        {1, 7, 0},
        {1, -1, 0},
        {4294967295u, CFileSplitSettings::Days, std::numeric_limits<int64_t>::max()},
        {106751u, CFileSplitSettings::Days, 106751 * CFileSplitSettings::DayNanoseconds},
        {106752u, CFileSplitSettings::Days, std::numeric_limits<int64_t>::max()},
    };
    for (const Case& c : cases) {
        CFileSplitSettings record;
        record.splitTimeValue = c.value;
        record.splitTimeUnit = c.unit;
        EXPECT_EQ(record.GetPeriod(), c.period) << c.value << " of unit " << c.unit;
    }
}

TEST_F(FileSplitSettingsTest, ReadingTruncatesTheAlignTimeAndWritesOddValuesBackAsRead)
{
    CFileSplitSettings record;
    // No error is counted: "x1" reads as 0, and AlignTime is cut to whole seconds, so
    // 1500000000123456789 becomes 1500000000000000000.
    EXPECT_EQ(ReadFrom(record, "<FileSplitSettings><SplitMode>2</SplitMode><SplitFileSize>x1</SplitFileSize>"
                               "<SplitTimeValue>4294967295</SplitTimeValue><SplitTimeUnit>7</SplitTimeUnit>"
                               "<Align>0</Align><AlignTime>1500000000123456789</AlignTime>"
                               "<RingBuffer>1</RingBuffer><RingBufDays>30</RingBufDays></FileSplitSettings>"),
              0u);
    EXPECT_EQ(record.alignTime.ToNanoseconds(), 1500000000000000000);
    EXPECT_EQ(record.GetPeriod(), 0);
    // Unit 7 gives a period of 0, yet it is written back unchanged, along with the maximum
    // SplitTimeValue.
    const std::string again = Strip(Written(record));
    EXPECT_NE(again.find("<SplitTimeValue>4294967295</SplitTimeValue><SplitTimeUnit>7</SplitTimeUnit>"),
              std::string::npos)
        << again;
    EXPECT_NE(again.find("<SplitFileSize>0</SplitFileSize>"), std::string::npos) << "an unparsable number reads as 0";
    EXPECT_NE(again.find("<RingBuffer>1</RingBuffer><RingBufDays>30</RingBufDays>"), std::string::npos);
}

TEST_F(FileSplitSettingsTest, MissingElementCountsNothingButMissingChildrenDo)
{
    CFileSplitSettings record;
    record.splitFileSize = 5;
    // Unlike the script settings, a missing FileSplitSettings element counts no error and leaves
    // the record untouched.
    EXPECT_EQ(ReadFrom(record, "<ScriptSettings/>"), 0u);
    EXPECT_EQ(record.splitFileSize, 5u);
    // The seven missing children count one error each; only SplitMode changes.
    EXPECT_EQ(ReadFrom(record, "<FileSplitSettings><SplitMode>1</SplitMode></FileSplitSettings>"), 7u);
    EXPECT_EQ(record.splitMode, 1);
    EXPECT_EQ(record.splitFileSize, 5u);
}

} // namespace
