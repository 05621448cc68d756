/*
 * Checks how data type codes map to long names, short names and sample sizes. It also checks the
 * AutoFormat flag rules and the default curve colour, line style and marker style chosen for a
 * curve index under given flags.
 */
#include "signals/AutoFormat.h"
#include "signals/SignalDataType.h"

#include <gtest/gtest.h>

TEST(SignalDataType, NamesAndSizesFollowTheTypeTable)
{
    struct Row {
        std::int32_t code;
        const wchar_t* name;
        std::uint32_t size;
    };
    // Types without a fixed sample size, such as BLOB and the 32-bit string, report 0. Codes
    // outside the table, whether high or negative, give Undefined with size 0.
    const Row rows[] = {
        {0, L"Boolean value (1 bit)", 1},
        {2, L"Unsigned BCD number (16 bit)", 2},
        {3, L"Unsigned integer (16 bit)", 2},
        {8, L"Signed BCD number (32 bit)", 4},
        {12, L"Event (1 bit)", 1},
        {13, L"Floating-point number (64 bit)", 8},
        {16, L"Signed integer (8 bit)", 1},
        {18, L"Video frame", 10},
        {20, L"BLOB", 0},
        {23, L"String (32 bit)", 0},
        {24, L"Undefined", 0},
        {-1, L"Undefined", 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GetDataTypeName(row.code), row.name) << row.code;
        EXPECT_EQ(GetDataTypeSize(row.code), row.size) << row.code;
    }
    EXPECT_EQ(GetDataTypeShortName(SDT_DWORD_BCD), L"DWORD (BCD)");
    EXPECT_EQ(GetDataTypeShortName(SDT_SIGNED_BYTE), L"SIGNED BYTE");
}

TEST(AutoFormat, FlagTestsNeedTheEnableBit)
{
    EXPECT_TRUE(AutoFormat::IsEnabled(7));
    EXPECT_TRUE(AutoFormat::UsesColor(7));
    EXPECT_TRUE(AutoFormat::UsesLineStyle(7));
    EXPECT_FALSE(AutoFormat::UsesMarkerStyle(7));
    // Neither 6 nor 14 has bit 1 set, so every query is false even where its own bit is set. In
    // the passing cases, 7 means enable, colour and line, and 9 means enable and marker.
    for (BYTE flags : {BYTE{6}, BYTE{14}}) {
        EXPECT_FALSE(AutoFormat::IsEnabled(flags));
        EXPECT_FALSE(AutoFormat::UsesColor(flags));
        EXPECT_FALSE(AutoFormat::UsesLineStyle(flags));
        EXPECT_FALSE(AutoFormat::UsesMarkerStyle(flags));
    }
    // A new setting starts at 7, and SetFlags stores the byte as given.
    AutoFormat setting;
    EXPECT_EQ(setting.GetFlags(), 7);
    setting.SetFlags(9);
    EXPECT_EQ(setting.GetFlags(), 9);
}

TEST(AutoFormat, DefaultStylesAdvanceAfterEachVariedCycle)
{
    struct Row {
        BYTE flags;
        std::uint32_t index;
        COLORREF colour;
        std::int32_t line;
        std::int32_t marker;
    };
    const Row rows[] = {
        {7, 0, 0x008BED, 1, 0},
        {7, 20, 0x008BED, 2, 0},
        {7, 21, 0x6A6663, 2, 0},
        {7, 80, 0x008BED, 1, 1},
        {7, 19, 0x363636, 1, 0},
        {9, 0, 0x008BED, 1, 1},   // only the marker varies: never "no marker"
        {9, 7, 0x0FC7C1, 4, 10},
        {9, 8, 0x4B81F3, 1, 1},
        {11, 19, 0x363636, 1, 0}, // colour and marker: marker after 20 colours
        {11, 20, 0x008BED, 2, 1},
        {6, 85, 0xFB00EE, 1, 1}, // disabled flags still answer by the rules
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GetDefaultCurveColor(row.flags, row.index), row.colour) << int(row.flags) << "/" << row.index;
        EXPECT_EQ(GetDefaultLineStyle(row.flags, row.index), row.line) << int(row.flags) << "/" << row.index;
        EXPECT_EQ(GetDefaultMarkerStyle(row.flags, row.index), row.marker) << int(row.flags) << "/" << row.index;
    }
}
