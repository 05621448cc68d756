// The numeric plug-ins per value type: their property trees, the texts and
// numbers of samples, and enumeration tables.

#include "NumericPluginTestSupport.h"

#include "ui/CBooleanProperty.h"
#include "ui/CColorProperty.h"
#include "ui/CEnumTypeProperty.h"
#include "ui/CFloatProperty.h"
#include "ui/CIntProperty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace testing_numeric;
using namespace plugins;

namespace {

class NumericPluginTree : public PluginTest {};
class NumericPluginText : public PluginTest {};

// One row of expected tree shape: a label for the trace, the group names, the default Max and Min,
// and whether the enumeration and hexadecimal items exist.
struct TreeCase {
    const char* type;
    Factory factory;
    std::vector<std::wstring> groups;
    double max;
    double min;
    bool enumeration;
    bool hexadecimal;
};

TEST_F(NumericPluginTree, GroupsAndValueLimitsPerType)
{
    const std::vector<std::wstring> plain{L"Display", L"Value Range", L"Format"};
    const std::vector<std::wstring> bcd{L"Display", L"Value Range"};
    // BCD types lack the Format group, enumeration and hexadecimal. REAL and DOUBLE default to -10
    // to 10. The 64-bit limits are written as the doubles they round to: 9.223372036854776e18 is
    // 2^63 and 1.8446744073709552e19 is 2^64.
    const TreeCase cases[] = {
        {"SIGNED BYTE", CreateSignedBytePlugin, plain, 127.0, -128.0, true, true},
        {"BYTE", CreateBytePlugin, plain, 255.0, 0.0, true, true},
        {"INT", CreateIntPlugin, plain, 32767.0, -32768.0, true, true},
        {"WORD", CreateWordPlugin, plain, 65535.0, 0.0, true, true},
        {"DINT", CreateDintPlugin, plain, 2147483647.0, -2147483648.0, true, true},
        {"DWORD", CreateDwordPlugin, plain, 4294967295.0, 0.0, true, true},
        {"QINT", CreateQintPlugin, plain, 9.223372036854776e18, -9.223372036854776e18, true, true},
        {"QWORD", CreateQwordPlugin, plain, 1.8446744073709552e19, 0.0, true, true},
        {"INT (BCD)", CreateIntBcdPlugin, bcd, 1000.0, -1000.0, false, false},
        {"WORD (BCD)", CreateWordBcdPlugin, bcd, 10000.0, 0.0, false, false},
        {"DINT (BCD)", CreateDintBcdPlugin, bcd, 10000000.0, -10000000.0, false, false},
        {"DWORD (BCD)", CreateDwordBcdPlugin, bcd, 100000000.0, 0.0, false, false},
        {"REAL", CreateRealPlugin, plain, 10.0, -10.0, false, false},
        {"DOUBLE", CreateDoublePlugin, plain, 10.0, -10.0, false, false},
    };
    PluginEnvironment env;
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.type);
        auto plugin = Make(c.factory, env);
        EXPECT_EQ(GroupNames(*plugin), c.groups);
        // The exact double compare works because each default is compared with the same rounded
        // constant.
        EXPECT_EQ(plugin->GetMaxProperty()->GetValue(), c.max);
        EXPECT_EQ(plugin->GetMinProperty()->GetValue(), c.min);
        EXPECT_TRUE(plugin->GetMaxProperty()->IsReadOnly());
        EXPECT_EQ(plugin->GetEnumerationProperty() != nullptr, c.enumeration);
        EXPECT_EQ(plugin->GetHexadecimalProperty() != nullptr, c.hexadecimal);
        // Every type shares the same height limits, 15 to 500.
        EXPECT_EQ(plugin->GetMinHeight(), 15);
        EXPECT_EQ(plugin->GetMaxHeight(), 500);
        EXPECT_TRUE(plugin->HasValueRange());
    }
}

TEST_F(NumericPluginTree, DisplayItemsOfNumbersAndOfBooleans)
{
    PluginEnvironment env;
    auto dint = Make(CreateDintPlugin, env);
    // Group 0 is the Display group. For numbers it ends with Interpolate and Reference Lines.
    EXPECT_EQ(ItemNames(*dint->GetPropertyTree()->GetGroups()[0]),
              (std::vector<std::wstring>{L"Autoformat", L"Height", L"Line Style", L"Line Color", L"Line Width",
                                         L"Marker Style", L"Marker Color", L"Marker Size", L"Interpolate",
                                         L"Reference Lines"}));
    EXPECT_EQ(ItemNames(*dint->GetValueRangeGroup()),
              (std::vector<std::wstring>{L"Enumeration", L"Automatic Scaling", L"Max", L"Min"}));
    auto real = Make(CreateRealPlugin, env);
    // Group 2 of REAL is Format, holding only Accuracy, with a default of 6 digits.
    EXPECT_EQ(ItemNames(*real->GetPropertyTree()->GetGroups()[2]), (std::vector<std::wstring>{L"Accuracy"}));
    EXPECT_EQ(real->GetAccuracyProperty()->GetValue(), 6);

    auto boolean = Make(CreateBoolPlugin, env);
    EXPECT_EQ(GroupNames(*boolean), (std::vector<std::wstring>{L"Display"}));
    EXPECT_EQ(ItemNames(*boolean->GetPropertyTree()->GetGroups()[0]),
              (std::vector<std::wstring>{L"Autoformat", L"Height", L"Line Style", L"Line Color", L"Line Width",
                                         L"Marker Style", L"Marker Color", L"Marker Size", L"Fill",
                                         L"Fill Color"}));
    // Booleans replace Interpolate and Reference Lines with Fill and Fill Color. Fill is on by
    // default in 0xC0FFC0.
    EXPECT_TRUE(boolean->GetFillProperty()->GetValue());
    EXPECT_EQ(boolean->GetFillColorProperty()->GetColor(), 0xC0FFC0u);
    EXPECT_EQ(boolean->GetMinProperty(), nullptr);
    EXPECT_EQ(boolean->GetValueRangeGroup(), nullptr);
    int y = 0;
    // With no value range, ValueToPixel answers false for a Boolean.
    EXPECT_FALSE(boolean->ValueToPixel(RECT{0, 0, 10, 100}, 0.5, &y));
}

TEST_F(NumericPluginTree, CompactViewAndAutoFormatSettingShapeNewPlugins)
{
    struct Case { std::int32_t compact; BYTE flags; std::int64_t height, boolHeight; int margin; bool autoFormat; };
    // Compact 0 gives heights 128 and 32 with margin 4. Compact 1 gives 64 and 15 with margin 2.
    // In these cases autoformat is on when bit 0 of the flags is set (0x07 and 0x01) and off for
    // 0x0E.
    const Case cases[] = {
        {0, 0x07, 128, 32, 4, true},
        {1, 0x07, 64, 15, 2, true},
        {0, 0x0E, 128, 32, 4, false},
        {1, 0x01, 64, 15, 2, true},
    };
    for (const Case& c : cases) {
        // A fresh environment per case ensures both plug-ins are created under that case's
        // settings.
        PluginEnvironment env;
        env.compact = c.compact;
        env.autoFormat.SetFlags(c.flags);
        auto word = Make(CreateWordPlugin, env);
        auto boolean = Make(CreateBoolPlugin, env);
        EXPECT_EQ(word->GetHeightProperty()->GetValue(), c.height);
        EXPECT_EQ(boolean->GetHeightProperty()->GetValue(), c.boolHeight);
        EXPECT_EQ(word->GetRowMargin(), c.margin);
        EXPECT_EQ(word->GetAutoFormatProperty()->GetValue(), c.autoFormat);
    }
}

TEST_F(NumericPluginTree, EnumerationOffersTheDocumentTablesAndIsLockedWithoutAny)
{
    PluginEnvironment empty;
    auto plugin = Make(CreateIntPlugin, empty);
    // With no tables the enumeration offers one entry and cannot be changed.
    EXPECT_EQ(plugin->GetEnumerationProperty()->GetCount(), 1);
    EXPECT_TRUE(plugin->GetEnumerationProperty()->IsReadOnly());

    PluginEnvironment env;
    // A table with an empty Mapping still adds an entry and unlocks the item.
    env.LoadTables("<EnumTypeDefinition><Name>Gear</Name><Mapping/></EnumTypeDefinition>");
    auto withTable = Make(CreateIntPlugin, env);
    EXPECT_EQ(withTable->GetEnumerationProperty()->GetCount(), 2);
    EXPECT_FALSE(withTable->GetEnumerationProperty()->IsReadOnly());
}

// A member that shows its values in a form of its own, as the time plug-in
// does, built on the signed 32-bit member.
class CDurationLikePlugin : public CDintPlugin {
public:
    // RemoveHexadecimal runs in the constructor, so the item is gone before any use of the
    // plug-in.
    explicit CDurationLikePlugin(const PluginCreationContext* context) : CDintPlugin(context) { RemoveHexadecimal(); }
};

TEST_F(NumericPluginTree, DerivedMembersMayDropTheHexadecimalItem)
{
    PluginEnvironment env;
    CDurationLikePlugin plugin(&env.context);
    EXPECT_EQ(plugin.GetHexadecimalProperty(), nullptr);
    // Group 2, Format, is still present but empty.
    EXPECT_TRUE(ItemNames(*plugin.GetPropertyTree()->GetGroups()[2]).empty());
    const std::int32_t value = 255;
    std::wstring out;
    plugin.FormatValue(out, &value, 0, false, nullptr, nullptr);
    EXPECT_EQ(out, L"255");
    CXmlArchive writer;
    plugin.SaveSettings(writer);
    // SaveSettings then writes no Hex element.
    EXPECT_EQ(writer.GetOutput().find("<Hex>"), std::string::npos);
}

template <class T>
std::wstring Text(CSignalTypePlugin& plugin, T value)
{
    // The out string starts as "unchanged", so a call that writes nothing shows up in the compare.
    std::wstring out = L"unchanged";
    plugin.FormatValue(out, &value, 0, false, nullptr, nullptr);
    return out;
}

TEST_F(NumericPluginText, FloatingPointValues)
{
    PluginEnvironment env;
    auto real = Make(CreateRealPlugin, env);
    auto dbl = Make(CreateDoublePlugin, env);
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Text(*dbl, std::nan("")), L"not a number");
    EXPECT_EQ(Text(*dbl, inf), L"+ infinite");
    EXPECT_EQ(Text(*dbl, -inf), L"- infinite");
    EXPECT_EQ(Text(*dbl, 0.1), L"0.1");
    // At the default accuracy of 6, 1234567 keeps six significant digits in exponent form. At
    // accuracy 12 it is written in full.
    EXPECT_EQ(Text(*dbl, 1234567.0), L"1.23457e+06");
    EXPECT_EQ(Text(*real, 0.5f), L"0.5");
    dbl->GetAccuracyProperty()->SetValue(12);
    EXPECT_EQ(Text(*dbl, 1234567.0), L"1234567");
    // GetRawValue passes infinity through unchanged.
    EXPECT_EQ(dbl->GetRawValue(&inf, 0), inf);
}

TEST_F(NumericPluginText, IntegersInDecimalAndHexadecimal)
{
    struct Case { Factory factory; std::int64_t bits; const wchar_t* decimal; const wchar_t* hex; };
    // Each plug-in reads only its own width from the start of bits. So QWORD reads -1 as
    // 18446744073709551615. Hex text is zero-padded, as in 0x05 for byte 5 and sixteen digits for
    // QWORD 1.
    const Case cases[] = {
        {CreateIntPlugin, -1, L"-1", L"0xFFFF"},
        {CreateWordPlugin, 0xABCD, L"43981", L"0xABCD"},
        {CreateDintPlugin, -2, L"-2", L"0xFFFFFFFE"},
        {CreateDwordPlugin, 4294967295LL, L"4294967295", L"0xFFFFFFFF"},
        {CreateQwordPlugin, 1, L"1", L"0x0000000000000001"},
        {CreateQwordPlugin, -1, L"18446744073709551615", L"0xFFFFFFFFFFFFFFFF"},
        {CreateQintPlugin, std::numeric_limits<std::int64_t>::min(), L"-9223372036854775808",
         L"0x8000000000000000"},
        {CreateSignedBytePlugin, -1, L"-1", L"0xFFFFFFFF"},
        {CreateBytePlugin, 255, L"255", L"0xFF"},
        {CreateBytePlugin, 5, L"5", L"0x05"},
    };
    PluginEnvironment env;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits);
        auto plugin = Make(c.factory, env);
        std::wstring out;
        plugin->FormatValue(out, &c.bits, 0, false, nullptr, nullptr); // little-endian low bytes
        EXPECT_EQ(out, c.decimal);
        plugin->GetHexadecimalProperty()->SetValue(true);
        plugin->FormatValue(out, &c.bits, 0, false, nullptr, nullptr);
        EXPECT_EQ(out, c.hex);
    }
}

TEST_F(NumericPluginText, BcdBooleanAndRawValues)
{
    PluginEnvironment env;
    auto word = Make(CreateWordBcdPlugin, env);
    auto integer = Make(CreateIntBcdPlugin, env);
    auto boolean = Make(CreateBoolPlugin, env);
    auto qword = Make(CreateQwordPlugin, env);
    // The BCD word 0x1234 reads as the decimal digits 1234. A nibble of A is not a digit, so the
    // text says not a number and GetValue gives NaN.
    EXPECT_EQ(Text(*word, std::uint16_t{0x1234}), L"1234");
    EXPECT_EQ(word->GetRawValue(std::vector<std::uint16_t>{0x1234}.data(), 0), 1234.0);
    EXPECT_EQ(Text(*word, std::uint16_t{0x12A4}), L"not a number");
    EXPECT_TRUE(std::isnan(word->GetValue(std::vector<std::uint16_t>{0x12A4}.data(), 0)));
    // INT (BCD) takes the top bit as the sign, so 0x8123 is -123.
    EXPECT_EQ(Text(*integer, std::int16_t(0x8123)), L"-123");
    EXPECT_EQ(integer->GetValue(std::vector<std::int16_t>{std::int16_t(0x8123)}.data(), 0), -123.0);
    const unsigned char bytes[] = {0, 1, 7};
    // Any nonzero byte, such as 7, shows as 1. The second argument of GetRawValue is the sample
    // index, so index 2 reads the byte 7.
    EXPECT_EQ(Text(*boolean, bytes[2]), L"1");
    EXPECT_EQ(Text(*boolean, bytes[0]), L"0");
    EXPECT_EQ(boolean->GetRawValue(bytes, 2), 1.0);
    const std::uint64_t high = 0x8000000000000000ULL;
    // QWORD reads the top bit unsigned, giving 2^63.
    EXPECT_EQ(qword->GetRawValue(&high, 0), 9223372036854775808.0);
}

TEST_F(NumericPluginText, EnumerationTextsAndPhysicalValues)
{
    PluginEnvironment env;
    env.LoadTables("<EnumTypeDefinition><Name>Mode</Name><Mapping>"
                   "<Entry><Min>3</Min><Max>3</Max><Text>Run</Text></Entry>"
                   "<Entry><Min>4</Min><Max>6</Max><A>2</A><B>1</B></Entry>"
                   "<Default><Text>other</Text><A>0</A><B>-1</B></Default></Mapping></EnumTypeDefinition>"
                   "<EnumTypeDefinition><Name>Raw</Name><Mapping>"
                   "<Entry><Min>3</Min><Max>3</Max><Text>Run</Text></Entry>"
                   "<Default><Text>other</Text></Default></Mapping><RawAsDefault>1</RawAsDefault>"
                   "</EnumTypeDefinition>");
    auto plugin = Make(CreateIntPlugin, env);
    plugin->GetEnumerationProperty()->SelectIndex(1);
    const std::int16_t samples[] = {3, 5, 9};
    // Mode gives 3 its text. It maps 5 in the range 4 to 6 through A * raw + B = 2 * 5 + 1 = 11.
    // It sends 9 to the default: the text other and the value 0 * 9 - 1 = -1. GetRawValue ignores
    // the mapping and gives 5.
    EXPECT_EQ(Text(*plugin, samples[0]), L"Run");
    EXPECT_EQ(Text(*plugin, samples[1]), L"11");
    EXPECT_EQ(Text(*plugin, samples[2]), L"other");
    EXPECT_EQ(plugin->GetValue(samples, 1), 11.0);
    EXPECT_EQ(plugin->GetValue(samples, 2), -1.0);
    EXPECT_EQ(plugin->GetRawValue(samples, 1), 5.0);

    // Index 2 is the Raw table, whose default shows the raw value. With hexadecimal on, 9 becomes
    // 0x0009.
    plugin->GetEnumerationProperty()->SelectIndex(2);
    plugin->GetHexadecimalProperty()->SetValue(true);
    EXPECT_EQ(Text(*plugin, samples[0]), L"Run");
    EXPECT_EQ(Text(*plugin, samples[2]), L"0x0009");
}

} // namespace
