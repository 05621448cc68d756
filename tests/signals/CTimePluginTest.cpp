// Durations: texts in both forms, the "Format" group and settings.

#include "NumericPluginTestSupport.h"

#include "core/CXmlArchive.h"
#include "ui/CBooleanProperty.h"
#include "ui/CFloatProperty.h"
#include "signals/plugins/CTimePlugin.h"

#include <gtest/gtest.h>

#include <climits>

using namespace testing_numeric;
using namespace plugins;

namespace {

// Fixture with no members of its own; every test builds its plug-ins from the shared test support.
class TimePlugin : public PluginTest {};

TEST_F(TimePlugin, DurationTexts)
{
    // v is a duration in milliseconds, as the expected texts show: 999 gives "999 ms" and 1000
    // gives "1.000 s". plain is the text with the split switch off and split the text with it on.
    struct Case {
        std::int32_t v;
        const wchar_t* plain;
        const wchar_t* split;
    };
    // Worked split case: 7384005 ms is 2 h (7200000) + 3 min (180000) + 4 s (4000) + 5 ms, giving
    // "02:03:04.005". The day prefix appears from 86400000 ms on, and a negative value keeps its
    // sign in front of the whole text. The INT_MIN row has a magnitude one larger than INT_MAX,
    // and the expected text ends in .648.
    const Case cases[] = {
        {0, L"0 ms", L"00:00:00.000"},
        {999, L"999 ms", L"00:00:00.999"},
        {-999, L"-999 ms", L"-00:00:00.999"},
        {1000, L"1.000 s", L"00:00:01.000"},
        {-1000, L"-1.000 s", L"-00:00:01.000"},
        {-1, L"-1 ms", L"-00:00:00.001"},
        {7384005, L"7384.005 s", L"02:03:04.005"},
        {86399999, L"86399.999 s", L"23:59:59.999"},
        {86400000, L"86400.000 s", L"1d 00:00:00.000"},
        {-93784005, L"-93784.005 s", L"-1d 02:03:04.005"},
        {INT_MAX, L"2147483.647 s", L"24d 20:31:23.647"},
        {INT_MIN, L"-2147483.648 s", L"-24d 20:31:23.648"},
    };
    CTimePlugin plugin(nullptr);
    for (const Case& c : cases) {
        std::wstring text;
        // One plug-in is reused, and the switch is set before each call, so each value is checked
        // in both forms. The same text object is passed twice, so the second EXPECT_EQ also
        // requires FormatValue to replace the earlier text rather than append to it.
        plugin.GetSplitProperty()->SetValue(false);
        plugin.FormatValue(text, &c.v, 0, false, nullptr, nullptr);
        EXPECT_EQ(text, c.plain) << c.v;
        plugin.GetSplitProperty()->SetValue(true);
        plugin.FormatValue(text, &c.v, 0, false, nullptr, nullptr);
        EXPECT_EQ(text, c.split) << c.v;
    }
    const std::int32_t values[] = {5, -742};
    // GetValue reads element 1 of the buffer and returns it as a double, so -742 comes back
    // unchanged.
    EXPECT_EQ(plugin.GetValue(values, 1), -742.0);
}

TEST_F(TimePlugin, SplitSwitchTakesThePlaceOfHexadecimal)
{
    PluginEnvironment env;
    CTimePlugin plugin(&env.context);
    // Group 2 is "Format", where the integer plug-in has its hexadecimal switch; here it holds
    // only the split item, and no hexadecimal property exists.
    EXPECT_EQ(GroupNames(plugin), (std::vector<std::wstring>{L"Display", L"Value Range", L"Format"}));
    EXPECT_EQ(ItemNames(*plugin.GetPropertyTree()->GetGroups()[2]), std::vector<std::wstring>{L"HH:MM:SS"});
    EXPECT_EQ(plugin.GetHexadecimalProperty(), nullptr);
    EXPECT_FALSE(plugin.GetSplitProperty()->GetValue());
    EXPECT_NE(plugin.GetEnumerationProperty(), nullptr);
    // With the switch off by default, Min starts at the lowest 32-bit integer, the same default as
    // the integer plug-in.
    EXPECT_EQ(plugin.GetMinProperty()->GetValue(), -2147483648.0);
}

TEST_F(TimePlugin, FormatIsSavedLastAndHexIsNeitherSavedNorRead)
{
    PluginEnvironment env;
    CTimePlugin plugin(&env.context);
    plugin.GetSplitProperty()->SetValue(true);
    CXmlArchive writer;
    plugin.SaveSettings(writer);
    const std::string saved = writer.GetOutput();
    EXPECT_EQ(saved.find("<Hex>"), std::string::npos);
    // 18 is the length of "<Format>1</Format>": 8 + 1 + 9 characters, so the substring is the tail
    // of the output.
    ASSERT_GE(saved.size(), 18u);
    EXPECT_EQ(saved.substr(saved.size() - 18), "<Format>1</Format>");

    // The integer plug-in's own keys count what they count for it; "Format"
    // adds no error when present and one when missing.
    CDintPlugin reference(&env.context);
    CXmlArchive referenceWriter;
    reference.SaveSettings(referenceWriter);
    // The baseline is whatever error count the integer plug-in's own saved text produces on
    // reload, so the time plug-in is measured against it.
    const unsigned integerErrors = LoadSettingsText(reference, referenceWriter.GetOutput());
    CTimePlugin copy(&env.context);
    EXPECT_EQ(LoadSettingsText(copy, saved), integerErrors);
    EXPECT_TRUE(copy.GetSplitProperty()->GetValue());

    // Settings of the integer plug-in: "Hex" 1 changes nothing, a missing
    // "Format" leaves the switch off.
    CDintPlugin dint(&env.context);
    dint.GetHexadecimalProperty()->SetValue(true);
    CXmlArchive dintWriter;
    dint.SaveSettings(dintWriter);
    ASSERT_NE(dintWriter.GetOutput().find("<Hex>1</Hex>"), std::string::npos);
    CTimePlugin fromDint(&env.context);
    // The one extra error is the missing "Format" key.
    EXPECT_EQ(LoadSettingsText(fromDint, dintWriter.GetOutput()), integerErrors + 1);
    EXPECT_FALSE(fromDint.GetSplitProperty()->GetValue());
    std::wstring text;
    const std::int32_t v = 1500;
    fromDint.FormatValue(text, &v, 0, false, nullptr, nullptr);
    // 1500 ms still prints as "1.500 s", so the loaded "Hex" 1 had no effect on formatting.
    EXPECT_EQ(text, L"1.500 s");
}

} // namespace
