// Tick values and texts of value axes, and the labels of enumeration tables.

#include "core/ITextExtent.h"
#include "signals/AxisLabels.h"
#include "signals/EnumTypeDefinition.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

std::vector<std::wstring> Texts(const AxisLabels& labels)
{
    std::vector<std::wstring> texts;
    for (const auto& [value, text] : labels)
        texts.push_back(text);
    return texts;
}

TEST(AxisTicks, StepsAndTextsByRangeHeightAndKind)
{
    struct Case {
        double min, max;
        int pixels;
        bool integer, hex;
        std::vector<std::wstring> texts;
    };
    const Case cases[] = {
        {0.0, 7.3, 200, false, false, {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7"}},
        {-0.5, 0.5, 100, false, false, {L"-0.5", L"-0.25", L"0", L"0.25", L"0.5"}},
        {0.0, 20.0, 200, true, false, {L"0", L"5", L"10", L"15", L"20"}},
        {0.0, 20.0, 200, false, false, {L"0", L"2.5", L"5", L"7.5", L"10", L"12.5", L"15", L"17.5", L"20"}},
        {0.0, 255.0, 300, false, true, {L"0x0", L"0x20", L"0x40", L"0x60", L"0x80", L"0xa0", L"0xc0", L"0xe0"}},
        {-32.0, 32.0, 100, true, true, {L"-0x20", L"-0x10", L"0x0", L"0x10", L"0x20"}},
        // Only one interval fits: the largest step.
        {0.0, 7.3, 20, false, false, {L"0"}},
        // An integer axis over one whole number shows it.
        {3.0, 3.0, 200, true, false, {L"3"}},
        // Empty and reversed ranges have no ticks.
        {3.0, 3.0, 200, false, false, {}},
        {5.0, 1.0, 200, false, false, {}},
        {std::numeric_limits<double>::quiet_NaN(), 1.0, 200, false, false, {}},
    };
    for (const Case& c : cases) {
        const AxisLabels labels = ComputeAxisTicks(16, RECT{0, 0, 40, c.pixels}, c.min, c.max, c.integer, c.hex);
        EXPECT_EQ(Texts(labels), c.texts) << c.min << ".." << c.max << " in " << c.pixels;
    }
    // Ticks sit at their values.
    const AxisLabels quarter = ComputeAxisTicks(16, RECT{0, 0, 40, 100}, -0.5, 0.5, false, false);
    EXPECT_EQ(quarter.begin()->first, -0.5);
    EXPECT_EQ(quarter.rbegin()->first, 0.5);
}

TEST(AxisTicks, HugeValuesEndWhenTheStepNoLongerMovesThem)
{
    const AxisLabels labels = ComputeAxisTicks(16, RECT{0, 0, 40, 200}, 1e300, 1e300 * (1 + 1e-15), false, false);
    EXPECT_LE(labels.size(), 10u);
}

// Min, Max, text, A, B.
using Entry = EnumTypeDefinition::Entry;

TEST(AxisEnumLabels, TextsAtTheirValuesAndNumbersAtTheEndsOfTextlessRanges)
{
    EnumTypeDefinition onOff;
    onOff.Mapping[0] = Entry{0, 0, L"Off"};
    onOff.Mapping[1] = Entry{1, 1, L"On"};
    const AxisLabels a = ComputeEnumAxisLabels(onOff);
    EXPECT_EQ(a, (AxisLabels{{0.0, L"Off"}, {1.0, L"On"}}));

    EnumTypeDefinition span;
    span.Mapping[5] = Entry{-5, 5, L""};
    EXPECT_EQ(ComputeEnumAxisLabels(span), (AxisLabels{{-5.0, L"-5"}, {0.0, L"0"}, {5.0, L"5"}}));

    // Falling scale, a single value, and a default at its B; later entries win.
    EnumTypeDefinition mixed;
    mixed.Mapping[2] = Entry{0, 2, L"", -1.0, 0.0};
    mixed.Mapping[7] = Entry{7, 7, L"", 1.0, 0.5};
    mixed.Mapping[9] = Entry{9, 9, L"top", 0.0, -2.0};
    mixed.Default = Entry{0, 0, L"fault", 0.0, 9.5};
    EXPECT_EQ(ComputeEnumAxisLabels(mixed),
              (AxisLabels{{-2.0, L"top"}, {0.0, L"0"}, {7.5, L"7.5"}, {9.5, L"fault"}}));

    mixed.Default.A = 1.0;
    EXPECT_EQ(ComputeEnumAxisLabels(mixed).count(9.5), 0u);
}

// Every code unit is one pixel wide.
class UnitExtent : public ITextExtent {
public:
    SIZE GetTextExtent(const std::wstring& text) const override
    {
        return SIZE{static_cast<std::int32_t>(text.size()), 1};
    }
};

TEST(AxisLabelShortening, LabelsThatWouldReadAlikeKeepWhatTellsThemApart)
{
    const AxisLabels odometer{{123457000.0, L"123457000"}, {123458000.0, L"123458000"}, {123459000.0, L"123459000"}};
    struct Case {
        const AxisLabels* labels;
        int width;
        std::vector<std::wstring> shown;
    };
    const AxisLabels fitting{{0.0, L"0"}, {50.0, L"50"}, {100.0, L"100"}};
    const AxisLabels sameText{{0.0, L"n/a"}, {1.0, L"n/a"}};
    const AxisLabels hundreds{{100.0, L"100"}, {200.0, L"200"}, {300.0, L"300"}};
    const Case cases[] = {
        // Room enough: nothing is cut.
        {&fitting, 3, {L"0", L"50", L"100"}},
        {&odometer, 9, {L"123457000", L"123458000", L"123459000"}},
        // Cut at their ends they would all read "1234..."; their ends differ.
        {&odometer, 7, {L"...7000", L"...8000", L"...9000"}},
        // Alike either way: the ticks never repeat a label, so only the lowest stays.
        {&odometer, 5, {L"12...", L"", L""}},
        // Numbers that differ in front keep the usual cut.
        {&hundreds, 2, {L"1...", L"2...", L"3..."}},
        // Texts of a table that are the same stay, whatever the room.
        {&sameText, 3, {L"n/a", L"n/a"}},
    };
    const UnitExtent extent;
    for (const Case& c : cases)
        EXPECT_EQ(ShortenAxisLabels(*c.labels, extent, c.width), c.shown) << c.width;
}

} // namespace
