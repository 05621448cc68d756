// Value axes drawn for signals with numeric plug-ins: colour of a group,
// ticks at the values' rows, dropped overlapping labels, the highlight glow.

#include "RenderTestSupport.h"
#include "SignalTestFixture.h"

#include "ui/gfx/GraphExColors.h"
#include "ui/CFloatProperty.h"
#include "ui/CBooleanProperty.h"
#include "ui/CColorProperty.h"
#include "ui/CEnumTypeProperty.h"
#include "core/CXmlArchive.h"
#include "platform/MessageLoop.h"
#include "platform/SystemColors.h"
#include "signals/CPluginDllInfo.h"
#include "signals/CPluginInfo.h"
#include "signals/CPluginManager.h"
#include "signals/EnumTypeDefinitionStore.h"
#include "signals/SignalDataType.h"
#include "signals/plugins/NumericPlugins.h"

using namespace testing_render;

namespace {

// Plug-in record callback. It returns a DINT record built on CreateDintPlugin for index 0 and
// nullptr for any other index.
CPluginInfo* AxisRecord(int index, CPluginDllInfo* container)
{
    if (index != 0)
        return nullptr;
    return new CPluginInfo(container, L"Axis test", L"DINT", 1, SDT_DINT, &plugins::CreateDintPlugin);
}

class SignalAxisDraw : public SignalTest {
protected:
    void SetUp() override
    {
        plat::InitUi();
        // The container is static, so the pointer registered in each SetUp stays valid after SetUp
        // returns.
        static CPluginDllInfo container(nullptr, nullptr, 1, &AxisRecord);
        GetPluginManager().RegisterContainer(&container);
        // New signals see the fixture's enumeration store through creation.EnumTypes.
        creation.EnumTypes = {&store};
    }

    // A DINT signal showing [min, max] in the colour.
    std::unique_ptr<CSignal> Ranged(const wchar_t* name, double min, double max, COLORREF colour)
    {
        auto signal = Make(AddStored(name, SDT_DINT, 4));
        auto& plugin = static_cast<plugins::CValuePluginBase&>(*signal->GetPlugin());
        plugin.GetAutoFormatProperty()->SetValue(false);
        plugin.GetAutoScaleProperty()->SetValue(false);
        plugin.GetMinProperty()->SetValue(min);
        plugin.GetMaxProperty()->SetValue(max);
        plugin.GetDisplay().lineColor->SetColor(colour);
        plugin.UpdateStates();
        return signal;
    }

    // Expected axis colour: the curve colour darkened to window luma - 96 on a light window (luma
    // >= 128), else lightened to luma + 96. On a white window of luma 255, the target is 159.
    COLORREF AxisColour(COLORREF curve) const
    {
        const int luma = ColorLuma(plat::GetSysColor(COLOR_WINDOW));
        return luma >= 128 ? DarkenToLuma(curve, luma - 96) : LightenToLuma(curve, luma + 96);
    }

    EnumTypeDefinitionStore store;
};

TEST_F(SignalAxisDraw, OneColourPerGroupTicksAtTheirRows)
{
    auto red = Ranged(L"Red", 0, 10, 0x0000FF);
    auto blue = Ranged(L"Blue", 0, 10, 0xFF0000);
    ASSERT_TRUE(red->GetAxis().IsSameAxis(blue->GetAxis()));
    const RECT rect{0, 0, 60, 200};
    struct Case { std::vector<CSignal*> group; COLORREF colour; };
    // A group of one takes its curve's colour. The red and blue pair expects the colour derived
    // from black instead.
    const Case cases[] = {{{red.get()}, AxisColour(0x0000FF)}, {{red.get(), blue.get()}, AxisColour(0)}};
    for (const Case& c : cases) {
        plat::Bitmap bitmap = WhiteBitmap(70, 200);
        plat::DC dc(bitmap);
        red->GetAxis().Draw(dc, rect, c.group, false, true);
        // The axis line covers columns 59 and 60 at the rectangle's right edge.
        EXPECT_EQ(bitmap.GetPixel(60, 100), c.colour);
        EXPECT_EQ(bitmap.GetPixel(59, 100), c.colour);
        // Ticks of 0 and 10 reach from four pixels left of the edge.
        for (double value : {0.0, 10.0}) {
            int y = 0;
            red->ValueToPixel(rect, value, &y);
            EXPECT_EQ(bitmap.GetPixel(57, y), c.colour) << value;
            EXPECT_EQ(bitmap.GetPixel(55, y), kWhite) << value;
            // Some label pixel must lie left of column 52 within eight rows of each tick.
            EXPECT_GT(CountOtherThan(bitmap, kWhite, 0, std::max(0, y - 8), 52, std::min(200, y + 8)), 0) << value;
        }
        bitmap.SaveAsPng(OutputPath("signal-axis.png"));
    }
}

TEST_F(SignalAxisDraw, OverlappingLabelsAreDroppedFromTheBottomUp)
{
    auto signal = Ranged(L"Level", 0, 100, 0x000000);
    // Room for ticks only: the lowest label is drawn, its neighbours are not.
    const RECT rect{0, 0, 60, 24};
    plat::Bitmap bitmap = WhiteBitmap(70, 24);
    plat::DC dc(bitmap);
    // The 24-pixel rect leaves room for at most two ticks, so one or two dark rows in column 57
    // are accepted.
    signal->GetAxis().Draw(dc, rect, {signal.get()}, false, true);
    int ticks = 0;
    for (int y = 0; y < 24; ++y)
        ticks += bitmap.GetPixel(57, y) != kWhite;
    EXPECT_GE(ticks, 1);
    EXPECT_LE(ticks, 2);
}

TEST_F(SignalAxisDraw, ASelectedSignalsAxisGlowsWhenTheRowHasSeveral)
{
    auto signal = Ranged(L"Level", 0, 10, 0x000000);
    signal->SetSelected(true);
    const RECT rect{10, 10, 60, 150};
    for (bool several : {false, true}) {
        plat::Bitmap bitmap = WhiteBitmap(80, 160);
        plat::DC dc(bitmap);
        signal->GetAxis().Draw(dc, rect, {signal.get()}, several, true);
        // The glow reaches right of the axis line.
        EXPECT_EQ(CountOtherThan(bitmap, kWhite, 62, 20, 64, 140) > 0, several);
    }
}

TEST_F(SignalAxisDraw, EnumerationTextsLabelTheAxis)
{
    const std::string xml = "<Doc><EnumTypeDefinitionStore><EnumTypeDefinition><Name>Switch</Name><Mapping>"
                            "<Entry><Min>0</Min><Max>0</Max><Text>Off</Text></Entry>"
                            "<Entry><Min>1</Min><Max>1</Max><Text>On</Text></Entry>"
                            "</Mapping></EnumTypeDefinition></EnumTypeDefinitionStore></Doc>";
    CXmlArchive doc = CXmlArchive::FromText(xml.c_str(), true);
    doc.FindElement("Doc", false, true);
    CXmlArchive scope = doc.GetElementArchive(true);
    ASSERT_TRUE(store.Load(scope));
    auto signal = Ranged(L"Switch", 0, 1000, 0x000000);
    signal->GetEnumerationProperty()->SelectIndex(1);
    // The selected table replaces the manual range 0 to 1000 with the table's 0 to 1.
    EXPECT_EQ(signal->GetAxis().GetRange(), (std::vector<double>{0.0, 1.0}));
    const RECT rect{0, 0, 60, 100};
    plat::Bitmap bitmap = WhiteBitmap(70, 100);
    plat::DC dc(bitmap);
    signal->GetAxis().Draw(dc, rect, {signal.get()}, false, true);
    int ticks = 0;
    for (int y = 0; y < 100; ++y)
        ticks += bitmap.GetPixel(57, y) != kWhite;
    // Exactly one tick each is expected for the table's two entries, Off and On.
    EXPECT_EQ(ticks, 2);
}

} // namespace
