// Event signals: markers where the event occurred, texts, settings.

#include "NumericPluginTestSupport.h"
#include "PluginJob.h"
#include "RenderTestSupport.h"

#include "ui/CColorProperty.h"
#include "ui/CFloatProperty.h"
#include "ui/CImageChoiceProperty.h"
#include "signals/plugins/CAlarmPlugin.h"

#include <gtest/gtest.h>

using namespace testing_numeric;
using namespace testing_render;
using namespace plugins;

namespace {

class AlarmPlugin : public PluginTest {};

TEST_F(AlarmPlugin, PropertiesHeightsAndTexts)
{
    CAlarmPlugin plugin;
    EXPECT_EQ(GroupNames(plugin), std::vector<std::wstring>{L"Display"});
    EXPECT_EQ(ItemNames(*plugin.GetPropertyTree()->GetGroups()[0]),
              (std::vector<std::wstring>{L"Marker Style", L"Marker Color", L"Marker Size"}));
    // The default style is index 1, and indices 0, 6 and 9 are kept out of the choice. The default
    // colour is 0x0000FF and the default size 9.
    EXPECT_EQ(plugin.GetMarkerStyleProperty()->GetSelectedIndex(), 1);
    EXPECT_EQ(plugin.GetMarkerStyleProperty()->GetExcludedIndices(), (std::set<std::int32_t>{0, 6, 9}));
    EXPECT_EQ(plugin.GetMarkerColorProperty()->GetColor(), 0x0000FFu);
    EXPECT_EQ(plugin.GetMarkerSizeProperty()->GetValue(), 9.0);
    // The row is fixed at 20 pixels, and ValueToPixel gives no y for a value.
    EXPECT_EQ(plugin.GetMinHeight(), 20);
    EXPECT_EQ(plugin.GetMaxHeight(), 20);
    int y = 0;
    EXPECT_FALSE(plugin.ValueToPixel(RECT{0, 0, 10, 20}, 1.0, &y));

    const unsigned char bytes[] = {5, 0};
    std::wstring text = L"x";
    // FormatValue replaces whatever text holds: sample 0 (byte 5) reads "occurred" and sample 1
    // (byte 0) reads empty. GetValue turns the same bytes into 1.0 and 0.0.
    plugin.FormatValue(text, bytes, 0, false, nullptr, nullptr);
    EXPECT_EQ(text, L"occurred");
    plugin.FormatValue(text, bytes, 1, false, nullptr, nullptr);
    EXPECT_EQ(text, L"");
    EXPECT_EQ(plugin.GetValue(bytes, 0), 1.0);
    EXPECT_EQ(plugin.GetValue(bytes, 1), 0.0);

    std::int64_t at = -1;
    // A change is found at the middle time, 70, when the middle value is 1.0. With 0.5 in that
    // place none is found.
    EXPECT_TRUE(plugin.FindValueChange(0, 0, 1.0, 70, 0, 90, &at));
    EXPECT_EQ(at, 70);
    EXPECT_FALSE(plugin.FindValueChange(1, 0, 0.5, 70, 1, 90, &at));
}

TEST_F(AlarmPlugin, MarkerSizeIsClampedByTheStateUpdate)
{
    CAlarmPlugin plugin;
    // The value is read only after UpdateStates: 12 becomes 9, 0.5 becomes 1, and 4 stays.
    for (auto [size, clamped] : {std::pair{12.0, 9.0}, std::pair{0.5, 1.0}, std::pair{4.0, 4.0}}) {
        plugin.GetMarkerSizeProperty()->SetValue(size);
        plugin.UpdateStates();
        EXPECT_EQ(plugin.GetMarkerSizeProperty()->GetValue(), clamped);
    }
}

TEST_F(AlarmPlugin, SettingsRoundTripAndOlderColourKey)
{
    CAlarmPlugin source;
    source.GetMarkerStyleProperty()->SetSelectedIndex(7);
    source.GetMarkerColorProperty()->SetColor(0x00FF00);
    source.GetMarkerSizeProperty()->SetValue(6.5);
    CXmlArchive writer;
    source.SaveSettings(writer);
    // Each setting is written on its own line, with the colour as a decimal number: 65280 for
    // 0x00FF00.
    EXPECT_EQ(writer.GetOutput(), "\n<MarkerStyle>7</MarkerStyle>\n<MarkerColor>65280</MarkerColor>"
                                  "\n<MarkerSize>6.5</MarkerSize>");

    CAlarmPlugin copy;
    EXPECT_EQ(LoadSettingsText(copy, writer.GetOutput()), 0u);
    EXPECT_EQ(copy.GetMarkerStyleProperty()->GetSelectedIndex(), 7);
    EXPECT_EQ(copy.GetMarkerColorProperty()->GetColor(), 0x00FF00u);
    EXPECT_EQ(copy.GetMarkerSizeProperty()->GetValue(), 6.5);

    CAlarmPlugin old;
    // The older key Color is still read and sets the colour to 4660. LoadSettingsText returns 1
    // for this text, where it returns 0 for the current keys.
    EXPECT_EQ(LoadSettingsText(old, "<MarkerStyle>2</MarkerStyle><Color>4660</Color><MarkerSize>3</MarkerSize>"),
              1u);
    EXPECT_EQ(old.GetMarkerColorProperty()->GetColor(), 4660u);
}

TEST_F(AlarmPlugin, MarksOnlySamplesWhoseEventOccurred)
{
    CAlarmPlugin plugin;
    plugin.GetMarkerStyleProperty()->SetSelectedIndex(10);
    plugin.GetMarkerSizeProperty()->SetValue(5.0);
    plugin.UpdateStates();
    // A time with this bit set marks a sample without value, here the one at 50.
    const std::int64_t noValue = 0x4000000000000000LL;
    const auto chunks = Chunked<std::uint8_t>({0, 1, 0, 2, 1}, {10, 20, 30, 40, 50 | noValue}, 60, 3);
    // The screen and the printer device contexts must draw the same marks.
    for (bool printing : {false, true}) {
        plat::Bitmap bitmap = WhiteBitmap(80, 20);
        std::unique_ptr<plat::DC> dc =
            printing ? std::make_unique<PrinterDC>(bitmap) : std::make_unique<plat::DC>(bitmap);
        EXPECT_EQ(RunJob(*&plugin, *dc, RECT{0, 0, 80, 20}, chunks), (std::vector<int>{1, 1, 3}));
        // The middle line of a 20-pixel row is row 9.
        for (int x : {20, 40})
            EXPECT_EQ(bitmap.GetPixel(x, 9), 0x0000FFu) << x << printing;
        // The zero samples at 10 and 30 and the valueless one at 50 leave a strip from x-3 to x+3
        // white.
        for (int x : {10, 30, 50})
            EXPECT_EQ(CountOtherThan(bitmap, kWhite, x - 3, 0, x + 4, 20), 0) << x << printing;
    }
    // An empty block ends the drawing at once.
    plat::Bitmap bitmap = WhiteBitmap(80, 20);
    plat::DC dc(bitmap);
    // With no block at all the job answers 3 once, the same answer that closes the drawing above.
    EXPECT_EQ(RunJob<std::uint8_t>(plugin, dc, RECT{0, 0, 80, 20}, {}), std::vector<int>{3});
}

} // namespace
