// What every numeric plug-in shares: value/pixel mapping, state updates with
// their repairs, settings, snapping features and automatic formatting.

#include "NumericPluginTestSupport.h"

#include "ui/CBooleanProperty.h"
#include "ui/CColorProperty.h"
#include "ui/CEnumTypeProperty.h"
#include "ui/CFloatListProperty.h"
#include "ui/CFloatProperty.h"
#include "ui/CImageChoiceProperty.h"
#include "ui/CIntProperty.h"
#include "ui/gfx/GraphExColors.h"
#include "signals/plugins/AutoFormatIndexSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace testing_numeric;
using namespace plugins;

namespace {

// Four empty fixtures that only group the tests by subject: scale, states, settings and
// formatting.
class ValuePluginScale : public PluginTest {};
class ValuePluginStates : public PluginTest {};
class ValuePluginSettings : public PluginTest {};
class ValuePluginFormat : public PluginTest {};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A plug-in showing [min, max] by hand.
std::unique_ptr<CValuePluginBase> ManualRange(const PluginEnvironment& env, double min, double max,
                                              Factory factory = CreateDoublePlugin)
{
    // Automatic scaling is switched off before the bounds are written. UpdateStates then applies
    // the repairs, so reversed bounds come back repaired: (20, 10) becomes (9, 10) below.
    auto plugin = Make(factory, env);
    plugin->GetAutoScaleProperty()->SetValue(false);
    plugin->GetMinProperty()->SetValue(min);
    plugin->GetMaxProperty()->SetValue(max);
    plugin->UpdateStates();
    return plugin;
}

std::pair<double, double> Range(CValuePluginBase& plugin)
{
    // Returns (Min, Max) as one pair so that a whole range can be compared in a single
    // expectation.
    return {plugin.GetMinProperty()->GetValue(), plugin.GetMaxProperty()->GetValue()};
}

TEST_F(ValuePluginScale, ValueToPixelAndBackWithTheMargin)
{
    PluginEnvironment env;
    auto plugin = ManualRange(env, 0.0, 10.0);
    const RECT row{0, 0, 50, 100};
    struct Case { double value; int pixel; };
    // The row is 100 pixels high. Value 10 lands on pixel 4 and value 0 on pixel 95, leaving a
    // margin at both ends. Value 5 gives 49. Values far outside the range stop 30000 pixels from
    // the row bottom in either direction: -29900 and 30100.
    const Case cases[] = {{10.0, 4}, {0.0, 95}, {5.0, 49}, {1e9, 100 - 30000}, {-1e9, 100 + 30000}};
    for (const Case& c : cases) {
        int y = -1;
        EXPECT_TRUE(plugin->ValueToPixel(row, c.value, &y));
        EXPECT_EQ(y, c.pixel) << c.value;
    }
    double value = -1;
    // The mapping runs backwards too: the pixels for the range ends give back exactly 10 and 0.
    EXPECT_TRUE(plugin->PixelToValue(row, 4, &value));
    EXPECT_DOUBLE_EQ(value, 10.0);
    EXPECT_TRUE(plugin->PixelToValue(row, 95, &value));
    EXPECT_DOUBLE_EQ(value, 0.0);
}

TEST_F(ValuePluginScale, RowsWithoutScaleAnswerTheMiddleOfTheRow)
{
    PluginEnvironment env;
    // One table entry mapping everything to 3: its range is [0, 3]; a table
    // whose physical values are all 0 has an empty range.
    env.LoadTables("<EnumTypeDefinition><Name>Zero</Name><Mapping>"
                   "<Entry><Min>0</Min><Max>9</Max><A>0</A><B>0</B></Entry></Mapping></EnumTypeDefinition>");
    auto plugin = Make(CreateIntPlugin, env);
    // Index 1 is the table loaded above; index 0 means no table, as the settings test with an
    // unknown name shows.
    plugin->GetEnumerationProperty()->SelectIndex(1);
    // Rows 10 to 109; the middle line is where a drawn row shows such values.
    const RECT row{0, 10, 50, 110};
    // Rows 10 to 109 have their middle line at 59, which is the answer here for any value.
    int y = -1;
    EXPECT_TRUE(plugin->ValueToPixel(row, 0.0, &y));
    EXPECT_EQ(y, 59);

    auto manual = ManualRange(env, 0.0, 10.0);
    // A plug-in with a usable range also answers the middle line when the value is NaN.
    EXPECT_TRUE(manual->ValueToPixel(row, kNaN, &y));
    EXPECT_EQ(y, 59);
}

TEST_F(ValuePluginStates, ClampsHeightWidthMarkerSizeAndAccuracy)
{
    PluginEnvironment env;
    auto real = Make(CreateRealPlugin, env);
    auto dbl = Make(CreateDoublePlugin, env);
    // Only the Real plug-in's display is read back. Both plug-ins get the same inputs, and only
    // accuracy differs by type.
    const CNumericDisplayProperties& display = real->GetDisplay();
    struct Case { std::int64_t height; double width, marker; std::int64_t accuracy;
                  std::int64_t height2; double width2, marker2; std::int64_t real2, double2; };
    // Limits traced from the cases: height 15 to 500, line width 1 to 5, marker size 1 to 9,
    // accuracy 1 to 7 for Real and 1 to 16 for Double. The third row is inside every limit and
    // stays unchanged.
    const Case cases[] = {
        {600, 9.0, 0.0, 20, 500, 5.0, 1.0, 7, 16},
        {3, 0.5, 12.0, 0, 15, 1.0, 9.0, 1, 1},
        {100, 2.5, 4.0, 5, 100, 2.5, 4.0, 5, 5},
    };
    for (const Case& c : cases) {
        for (CValuePluginBase* p : {real.get(), dbl.get()}) {
            p->GetHeightProperty()->SetValue(c.height);
            p->GetDisplay().lineWidth->SetValue(c.width);
            p->GetDisplay().markerSize->SetValue(c.marker);
            p->GetAccuracyProperty()->SetValue(c.accuracy);
            p->UpdateStates();
        }
        EXPECT_EQ(real->GetHeightProperty()->GetValue(), c.height2);
        EXPECT_EQ(display.lineWidth->GetValue(), c.width2);
        EXPECT_EQ(display.markerSize->GetValue(), c.marker2);
        EXPECT_EQ(real->GetAccuracyProperty()->GetValue(), c.real2);
        EXPECT_EQ(dbl->GetAccuracyProperty()->GetValue(), c.double2);
    }
}

TEST_F(ValuePluginStates, AutomaticScalingOfAConstantSignal)
{
    PluginEnvironment env;
    auto plugin = Make(CreateDintPlugin, env);
    // Min moves to 5 and so counts as edited: Min gives way.
    plugin->SetDataRange(5.0, 5.0);
    // The constant 5 becomes the range (4, 5): Max stays at the constant and Min drops by one.
    // With automatic scaling on, Min is read-only.
    EXPECT_EQ(Range(*plugin), std::make_pair(4.0, 5.0));
    EXPECT_TRUE(plugin->GetMinProperty()->IsReadOnly());
    // Min already at the constant: Max gives way.
    auto fresh = Make(CreateDintPlugin, env);
    fresh->SetDataRange(-2147483648.0, -2147483648.0);
    // Min cannot drop below the lowest 32-bit integer, so Max rises by one instead.
    EXPECT_EQ(Range(*fresh), std::make_pair(-2147483648.0, -2147483647.0));
}

TEST_F(ValuePluginStates, ReversedAndNaNBoundsAreRepaired)
{
    PluginEnvironment env;
    struct Case { double min, max; std::pair<double, double> after; };
    // The first bound typed is Min (it counts as edited when it changes).
    const Case cases[] = {
        {20.0, 10.0, {9.0, 10.0}},
        {kNaN, 10.0, {9.0, 10.0}},
        {3.0, kNaN, {3.0, 4.0}},
        {kNaN, kNaN, {-2147483648.0, 2147483647.0}},
        {-std::numeric_limits<double>::infinity(), 1.0, {0.0, 1.0}},
    };
    for (const Case& c : cases) {
        auto plugin = Make(CreateDintPlugin, env);
        plugin->GetAutoScaleProperty()->SetValue(false);
        plugin->GetMaxProperty()->SetValue(c.max);
        plugin->GetMinProperty()->SetValue(c.min);
        plugin->UpdateStates();
        EXPECT_EQ(Range(*plugin), c.after) << c.min << " " << c.max;
        // Automatic scaling is off here, so after a repair Min stays editable.
        EXPECT_FALSE(plugin->GetMinProperty()->IsReadOnly());
    }
    // Max typed below a Min that was not edited since the last repair: Max
    // moves.
    auto plugin = ManualRange(env, 20.0, 10.0, CreateDintPlugin);
    EXPECT_EQ(Range(*plugin), std::make_pair(9.0, 10.0));
    // Min (9) was not edited after the repair, so it is Max that is moved: it returns to 9 + 1 =
    // 10.
    plugin->GetMaxProperty()->SetValue(3.0);
    plugin->UpdateStates();
    EXPECT_EQ(Range(*plugin), std::make_pair(9.0, 10.0));
    // Automatic scaling over NaN data keeps a usable range.
    auto automatic = Make(CreateDoublePlugin, env);
    automatic->SetDataRange(kNaN, kNaN);
    // A Double plug-in scaling automatically over NaN data falls back to (-10, 10).
    EXPECT_EQ(Range(*automatic), std::make_pair(-10.0, 10.0));
}

TEST_F(ValuePluginStates, ReadOnlyStatesFollowStylesAutoFormatAndEnumeration)
{
    PluginEnvironment env;
    env.autoFormat.SetFlags(AutoFormat::Enabled | AutoFormat::VaryColor);
    env.LoadTables("<EnumTypeDefinition><Name>E</Name><Mapping/></EnumTypeDefinition>");
    auto plugin = Make(CreateIntPlugin, env);
    const CNumericDisplayProperties& d = plugin->GetDisplay();
    plugin->UpdateStates();
    // With automatic formatting varying colour, the line colour is read-only, while the line
    // style, which is not varied, stays editable.
    EXPECT_TRUE(d.lineColor->IsReadOnly());
    EXPECT_FALSE(d.lineStyle->IsReadOnly());
    EXPECT_TRUE(d.markerColor->IsReadOnly()); // no markers
    EXPECT_TRUE(d.markerSize->IsReadOnly());
    EXPECT_FALSE(d.interpolate->IsReadOnly());

    d.autoFormat->SetValue(false);
    // The expectations that follow tie line style 0 to a read-only line colour, width and
    // interpolation, marker style 3 to an editable marker colour, and a selected enumeration to
    // read-only automatic scaling and Min.
    d.lineStyle->SetSelectedIndex(0);
    d.markerStyle->SetSelectedIndex(3);
    plugin->GetEnumerationProperty()->SelectIndex(1);
    plugin->GetAutoScaleProperty()->SetValue(false);
    plugin->UpdateStates();
    EXPECT_TRUE(d.lineColor->IsReadOnly());
    EXPECT_TRUE(d.lineWidth->IsReadOnly());
    EXPECT_TRUE(d.interpolate->IsReadOnly());
    EXPECT_FALSE(d.markerColor->IsReadOnly());
    EXPECT_TRUE(plugin->GetAutoScaleProperty()->IsReadOnly());
    EXPECT_TRUE(plugin->GetMinProperty()->IsReadOnly());

    // Automatic formatting switched off in the presentation settings.
    env.autoFormat.SetFlags(0);
    d.autoFormat->SetValue(true);
    plugin->UpdateStates();
    // The plug-in's own switch was set to true, but UpdateStates forces it off and makes it
    // read-only while the environment's flags are 0.
    EXPECT_FALSE(d.autoFormat->GetValue());
    EXPECT_TRUE(d.autoFormat->IsReadOnly());
}

TEST_F(ValuePluginStates, MarkerColourFollowsTheLineOnlyWhileTheyMatch)
{
    PluginEnvironment env;
    auto plugin = Make(CreateWordPlugin, env);
    const CNumericDisplayProperties& d = plugin->GetDisplay();
    d.lineColor->SetColor(0x000000);
    d.markerColor->SetColor(0x000000);
    // COLORREF stores bytes as 0x00BBGGRR, so "#FF0000" (red) becomes 0x0000FF. The marker colour
    // only follows once UpdateStates runs, and only because it equalled the old line colour.
    d.lineColor->SetFromText(L"#FF0000");
    EXPECT_EQ(d.markerColor->GetColor(), 0x000000u);
    plugin->UpdateStates();
    EXPECT_EQ(d.markerColor->GetColor(), 0x0000FFu);

    // In COLORREF 0xFF0000 is blue, which differs from the red line, so the later line change
    // leaves the marker colour alone.
    d.markerColor->SetColor(0xFF0000);
    d.lineColor->SetFromText(L"#00FF00");
    plugin->UpdateStates();
    EXPECT_EQ(d.markerColor->GetColor(), 0xFF0000u);
}

TEST_F(ValuePluginStates, BooleanCurveColourAndFillStates)
{
    PluginEnvironment env;
    env.autoFormat.SetFlags(0);
    auto plugin = Make(CreateBoolPlugin, env);
    plugin->GetDisplay().lineColor->SetColor(0x112233);
    plugin->UpdateStates();
    // Under the default line style, the curve colour is 0xC0FFC0 rather than the line colour
    // 0x112233.
    EXPECT_EQ(plugin->GetCurveColor(), 0xC0FFC0u);
    plugin->GetDisplay().lineStyle->SetSelectedIndex(0);
    plugin->UpdateStates();
    EXPECT_TRUE(plugin->GetFillProperty()->IsReadOnly());
    EXPECT_TRUE(plugin->GetFillColorProperty()->IsReadOnly());
    // With line style 0, the fill settings become read-only and the curve takes the line colour.
    EXPECT_EQ(plugin->GetCurveColor(), 0x112233u);
    // Data ranges do not concern Boolean signals.
    plugin->SetDataRange(3.0, 4.0);
    // A Boolean plug-in has no Min property, and SetDataRange must still return without touching
    // one.
    EXPECT_EQ(plugin->GetMinProperty(), nullptr);
}

std::string Save(CSignalTypePlugin& plugin)
{
    CXmlArchive writer;
    // The settings are wrapped in a "Plugin" element so the output has one root; the settings test
    // strips it off again before reloading.
    writer.BeginElement("Plugin", true);
    plugin.SaveSettings(writer);
    writer.EndElement(true);
    return writer.GetOutput();
}

// A complete integer record with every key in saved order; Enum is empty, so no enumeration is
// chosen.
const char* const kFullInt =
    "<Height>100</Height><AutoFormat>1</AutoFormat><LineStyle>2</LineStyle><LineColor>255</LineColor>"
    "<Width>2</Width><Interpolate>1</Interpolate><MarkerStyle>3</MarkerStyle><MarkerColor>65280</MarkerColor>"
    "<MarkerSize>7</MarkerSize><FloatListProperty><value>1.5</value></FloatListProperty>"
    "<Hex>1</Hex><Enum></Enum><Min>-5</Min><Max>50</Max><AutoRange>0</AutoRange>";

TEST_F(ValuePluginSettings, SaveWritesTheKeysInOrderAndLoadsThemBack)
{
    PluginEnvironment env;
    auto source = Make(CreateIntPlugin, env);
    EXPECT_EQ(LoadSettingsText(*source, kFullInt), 0u);
    auto copy = Make(CreateIntPlugin, env);
    const std::string saved = Save(*source);
    const char* keys[] = {"<Height>", "<AutoFormat>", "<LineStyle>", "<LineColor>", "<Width>", "<Interpolate>",
                          "<MarkerStyle>", "<MarkerColor>", "<MarkerSize>", "<FloatListProperty>", "<Hex>",
                          "<Enum", "<Min>", "<Max>", "<AutoRange>"};
    // Each search starts at the previous key's position, so the loop fails if any key is missing
    // or out of order. "<Enum" has no closing '>' so it also matches an empty or attributed Enum
    // element.
    std::size_t at = 0;
    for (const char* key : keys) {
        const std::size_t found = saved.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " in " << saved;
        at = found;
    }
    // Keeps the text between the end of the opening "<Plugin>" tag and "</Plugin>".
    const std::string inner = saved.substr(saved.find('>') + 1, saved.rfind("</Plugin>") - saved.find('>') - 1);
    EXPECT_EQ(LoadSettingsText(*copy, inner), 0u);
    const CNumericDisplayProperties& d = copy->GetDisplay();
    EXPECT_EQ(copy->GetHeightProperty()->GetValue(), 100);
    EXPECT_EQ(d.lineStyle->GetSelectedIndex(), 2);
    EXPECT_EQ(d.lineColor->GetColor(), 255u);
    EXPECT_EQ(d.lineWidth->GetValue(), 2.0);
    EXPECT_TRUE(d.interpolate->GetValue());
    EXPECT_EQ(d.markerColor->GetColor(), 65280u);
    EXPECT_EQ(d.referenceLines->GetValues(), std::vector<double>{1.5});
    EXPECT_TRUE(copy->GetHexadecimalProperty()->GetValue());
    EXPECT_EQ(Range(*copy), std::make_pair(-5.0, 50.0));
    EXPECT_FALSE(copy->GetAutoScaleProperty()->GetValue());
}

TEST_F(ValuePluginSettings, MissingKeysCountErrorsAndOlderKeysAreRead)
{
    PluginEnvironment env;
    auto plugin = Make(CreateIntPlugin, env);
    // Without "AutoFormat": automatic formatting off, one error.
    std::string noAuto = kFullInt;
    // Erases the whole AutoFormat element, tags included, so only that one key is missing.
    noAuto.erase(noAuto.find("<AutoFormat>"), std::string("<AutoFormat>1</AutoFormat>").size());
    EXPECT_EQ(LoadSettingsText(*plugin, noAuto), 1u);
    EXPECT_FALSE(plugin->GetAutoFormatProperty()->GetValue());

    // "Color" and "ShowSamples" of older records.
    auto old = Make(CreateIntPlugin, env);
    // In this older record, "Color" supplies both the line and the marker colour, and
    // "ShowSamples" 1 selects marker style 4. Hex and Enum are also missing here, yet by the
    // stated count they add no error.
    const unsigned errors = LoadSettingsText(*old, "<Height>40</Height><AutoFormat>0</AutoFormat><LineStyle>1</LineStyle>"
                                       "<Color>12345</Color><Width>1</Width><Interpolate>0</Interpolate>"
                                       "<ShowSamples>1</ShowSamples><FloatListProperty/>"
                                       "<Min>0</Min><Max>1</Max><AutoRange>0</AutoRange>");
    EXPECT_EQ(old->GetDisplay().lineColor->GetColor(), 12345u);
    EXPECT_EQ(old->GetDisplay().markerStyle->GetSelectedIndex(), 4);
    EXPECT_EQ(old->GetDisplay().markerColor->GetColor(), 12345u);
    EXPECT_EQ(errors, 4u); // LineColor, MarkerStyle, MarkerColor, MarkerSize

    // Saved without markers: colour and size stay, two errors.
    auto noMarker = Make(CreateIntPlugin, env);
    noMarker->GetDisplay().markerColor->SetColor(0xABCDEF);
    noMarker->GetDisplay().markerSize->SetValue(3.0);
    // Marker style 0 means the record has no MarkerColor or MarkerSize: these are the two errors,
    // and the values set beforehand survive.
    EXPECT_EQ(LoadSettingsText(*noMarker, "<Height>40</Height><AutoFormat>0</AutoFormat><LineStyle>1</LineStyle>"
                              "<LineColor>0</LineColor><Width>1</Width><Interpolate>0</Interpolate>"
                              "<MarkerStyle>0</MarkerStyle><FloatListProperty/>"
                              "<Min>0</Min><Max>1</Max><AutoRange>0</AutoRange>"),
              2u);
    EXPECT_EQ(noMarker->GetDisplay().markerColor->GetColor(), 0xABCDEFu);
    EXPECT_EQ(noMarker->GetDisplay().markerSize->GetValue(), 3.0);
    // Saving with marker style 0 again leaves out the marker colour.
    EXPECT_EQ(Save(*noMarker).find("MarkerColor"), std::string::npos);
}

TEST_F(ValuePluginSettings, LoadedValuesAreClampedAndEnumerationsFoundByName)
{
    PluginEnvironment env;
    env.LoadTables("<EnumTypeDefinition><Name>Gear</Name><Mapping/></EnumTypeDefinition>");
    struct Case { const char* height; const char* width; const char* marker; const char* enumName;
                  std::int64_t h; double w, m; std::int32_t enumIndex; };
    // Loading clamps to the same limits as UpdateStates: 600 gives 500, 9 gives 5, 0 gives 1. The
    // enumeration is matched by name regardless of case ("gear" gives 1), and an unknown name
    // gives index 0. Clamping adds no error.
    const Case cases[] = {
        {"600", "9", "0", "Gear", 500, 5.0, 1.0, 1},
        {"3", "0.5", "20", "gear", 15, 1.0, 9.0, 1},
        {"64", "2", "5", "Other", 64, 2.0, 5.0, 0},
    };
    for (const Case& c : cases) {
        auto plugin = Make(CreateIntPlugin, env);
        const std::string xml = std::string("<Height>") + c.height + "</Height><AutoFormat>0</AutoFormat>"
                                "<LineStyle>1</LineStyle><LineColor>0</LineColor><Width>" + c.width +
                                "</Width><Interpolate>0</Interpolate><MarkerStyle>1</MarkerStyle>"
                                "<MarkerColor>0</MarkerColor><MarkerSize>" + c.marker +
                                "</MarkerSize><FloatListProperty/><Enum>" + c.enumName +
                                "</Enum><Min>0</Min><Max>1</Max><AutoRange>1</AutoRange>";
        EXPECT_EQ(LoadSettingsText(*plugin, xml), 0u);
        EXPECT_EQ(plugin->GetHeightProperty()->GetValue(), c.h);
        EXPECT_EQ(plugin->GetDisplay().lineWidth->GetValue(), c.w);
        EXPECT_EQ(plugin->GetDisplay().markerSize->GetValue(), c.m);
        EXPECT_EQ(plugin->GetEnumerationProperty()->GetSelectedIndex(), c.enumIndex);
    }
}

TEST_F(ValuePluginSettings, BooleanAndFloatingPointValueKeys)
{
    PluginEnvironment env;
    auto boolean = Make(CreateBoolPlugin, env);
    boolean->GetFillProperty()->SetValue(false);
    boolean->GetFillColorProperty()->SetColor(0x123456);
    const std::string saved = Save(*boolean);
    EXPECT_NE(saved.find("<Fill>0</Fill>"), std::string::npos);
    // 0x123456 written in decimal is 1193046. Boolean records have no Interpolate and no Min/Max.
    EXPECT_NE(saved.find("<FillColor>1193046</FillColor>"), std::string::npos);
    EXPECT_EQ(saved.find("Interpolate"), std::string::npos);
    EXPECT_EQ(saved.find("<Min>"), std::string::npos);
    // Older records keep the fill colour in "Color".
    EXPECT_EQ(LoadSettingsText(*boolean, "<Height>20</Height><AutoFormat>0</AutoFormat><LineStyle>1</LineStyle>"
                             "<LineColor>0</LineColor><Width>1</Width><MarkerStyle>0</MarkerStyle>"
                             "<Fill>1</Fill><Color>255</Color>"),
              2u);
    EXPECT_EQ(boolean->GetFillColorProperty()->GetColor(), 255u);
    EXPECT_TRUE(boolean->GetFillProperty()->GetValue());

    auto real = Make(CreateRealPlugin, env);
    real->GetAccuracyProperty()->SetValue(3);
    // Real plug-ins also save their accuracy.
    EXPECT_NE(Save(*real).find("<Accuracy>3</Accuracy>"), std::string::npos);
}

TEST_F(ValuePluginFormat, SnappingFeatures)
{
    PluginEnvironment env;
    auto plugin = Make(CreateDintPlugin, env);
    struct Case { bool interpolate; double p, v, n; std::int64_t tp, t; bool found; std::int64_t at; };
    // Each case passes a previous value p at tp, a value v at t, and a next value n. With
    // interpolation on, the expected times are where the straight line from p to v crosses zero:
    // -1 to 3 over 0..400 gives 100, and 2 to -2 gives 200. Without interpolation the change is
    // reported at t (400). A v that is above or below both neighbours (1, 5, 2 and 5, 1, 2) is
    // found. A steady rise and a constant are not found.
    const Case cases[] = {
        {true, -1, 3, 3, 0, 400, true, 100},
        {false, -1, 3, 3, 0, 400, true, 400},
        {true, 2, -2, -2, 0, 400, true, 200},
        {false, 1, 5, 2, 0, 400, true, 400},
        {false, 5, 1, 2, 0, 400, true, 400},
        {false, 1, 2, 3, 0, 400, false, -7},
        {false, 2, 2, 2, 0, 400, false, -7},
    };
    for (const Case& c : cases) {
        plugin->GetDisplay().interpolate->SetValue(c.interpolate);
        // -7 is a marker value: when nothing is found it must come back unchanged.
        std::int64_t at = -7;
        EXPECT_EQ(plugin->FindValueChange(c.p, c.tp, c.v, c.t, c.n, 800, &at), c.found) << c.p << c.v << c.n;
        EXPECT_EQ(at, c.at);
    }
}

// A fixed counter standing in for the document's next auto-format index; it ignores its argument.
std::int32_t NextIndexOfTestDocument(IKelvoraDocument&)
{
    return 21;
}

TEST_F(ValuePluginFormat, AutomaticFormatSetsWhatTheSettingVaries)
{
    struct Case { BYTE flags; bool colour, lineStyle, markerStyle; };
    // Per flag set, the expected columns say whether colour, line style and marker style are
    // varied.
    const Case cases[] = {
        {0x07, true, true, false},
        {0x09, false, false, true},
        {0x0B, true, false, true},
    };
    for (const Case& c : cases) {
        PluginEnvironment env;
        env.autoFormat.SetFlags(c.flags);
        auto plugin = Make(CreateBoolPlugin, env);
        const CNumericDisplayProperties& d = plugin->GetDisplay();
        d.lineColor->SetColor(0x010101);
        d.markerColor->SetColor(0x010101);
        const COLORREF fill = plugin->GetFillColorProperty()->GetColor();
        // A non-negative index is used as given and not replaced, since no document is passed.
        int index = 2;
        plugin->ApplyAutoFormat(&index, nullptr);
        EXPECT_EQ(index, 2);
        const COLORREF c2 = GetDefaultCurveColor(c.flags, 2);
        EXPECT_EQ(d.lineColor->GetColor(), c.colour ? c2 : 0x010101u);
        // The marker colour changes only when colour and marker style are both varied.
        EXPECT_EQ(d.markerColor->GetColor(), c.colour && c.markerStyle ? c2 : 0x010101u);
        // The fill is the curve colour blended toward white with weight 2.
        EXPECT_EQ(plugin->GetFillColorProperty()->GetColor(), c.colour ? BlendColor(c2, 0xFFFFFF, 2) : fill);
        EXPECT_EQ(d.lineStyle->GetSelectedIndex(), c.lineStyle ? GetDefaultLineStyle(c.flags, 2) : 1);
        EXPECT_EQ(d.markerStyle->GetSelectedIndex(), c.markerStyle ? GetDefaultMarkerStyle(c.flags, 2) : 0);
        // The marker colour was set silently: it does not follow later.
        plugin->UpdateStates();
        EXPECT_EQ(d.markerColor->GetColor(), c.colour && c.markerStyle ? c2 : 0x010101u);
    }
    // Pure red gives the light fill 0xBEBEFE.
    EXPECT_EQ(BlendColor(0x0000FF, 0xFFFFFF, 2), 0xBEBEFEu);
}

TEST_F(ValuePluginFormat, IndexIsTakenFromTheDocumentOnceAndOnlyWhenOn)
{
    PluginEnvironment env;
    auto plugin = Make(CreateDintPlugin, env);
    int index = -1;
    plugin->GetAutoFormatProperty()->SetValue(false);
    // With automatic formatting off, the index is left at -1 and nothing is applied.
    plugin->ApplyAutoFormat(&index, nullptr);
    EXPECT_EQ(index, -1);

    plugin->GetAutoFormatProperty()->SetValue(true);
    // The environment's address is only passed through as a document: the installed counter never
    // reads it.
    auto* document = reinterpret_cast<IKelvoraDocument*>(&env);
    plugin->ApplyAutoFormat(&index, document);
    EXPECT_EQ(index, -1); // no counter installed
    SetNextAutoFormatIndexFunction(&NextIndexOfTestDocument);
    plugin->ApplyAutoFormat(&index, document);
    EXPECT_EQ(index, 21);
    // The expected colour is computed for flags 0x07 at index 21.
    EXPECT_EQ(plugin->GetDisplay().lineColor->GetColor(), GetDefaultCurveColor(0x07, 21));
    index = 3;
    plugin->ApplyAutoFormat(&index, document);
    // Once the index holds a value (3), no new one is taken from the document.
    EXPECT_EQ(index, 3);
    // Uninstalls the global counter so that later tests start with none installed.
    SetNextAutoFormatIndexFunction(nullptr);
}

} // namespace
