/*
 * Tests the GraphEx colour arithmetic and the library binding done by GraphEx_Init and
 * GraphEx_Exit. The colour tests call pure functions with worked values for luma, brightness,
 * blending, HLS conversion and luma targets. GraphExInitTest sends the log to a per-test file and
 * enables category bit 3, so each test can read which libraries were reported loaded or absent,
 * and then restores the previous log settings. Libraries are offered through the platform's system
 * library registry, where a test can register a partial or empty export map, or unregister a
 * library, before GraphEx_Init binds.
 */
#include "core/LogMessage.h"
#include "ui/gfx/GraphEx.h"
#include "platform/DC.h"
#include "platform/MessageLoop.h"
#include "platform/SystemColors.h"
#include "platform/SystemLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include "TestPaths.h"

namespace {

TEST(GraphExColorsTest, LumaAndBrightnessUseTheirOwnFormulas)
{
    struct Case {
        COLORREF colour;
        int luma;
        int brightness;
        COLORREF contrast;
    };
    const COLORREF white = RGB(255, 255, 255), black = 0;
    // Luma and brightness round differently: grey 128 gives luma 127 but brightness 128, yellow
    // 226 against 225, blue 28 against 29; the contrast colour is black for white, grey 200 and
    // yellow, and white for grey 128, blue and black.
    const Case cases[] = {
        {RGB(255, 255, 255), 255, 255, black},
        {RGB(128, 128, 128), 127, 128, white},
        {RGB(200, 200, 200), 200, 200, black},
        {RGB(255, 255, 0), 226, 225, black},
        {RGB(0, 0, 255), 28, 29, white},
        {RGB(0, 0, 0), 0, 0, white},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorLuma(c.colour), c.luma) << std::hex << c.colour;
        EXPECT_EQ(ColorBrightness(c.colour), c.brightness) << std::hex << c.colour;
        EXPECT_EQ(ContrastColor(c.colour), c.contrast) << std::hex << c.colour;
    }
}

TEST(GraphExColorsTest, BlendHalvesEachChannelWithoutCarry)
{
    // Weight 1 halves the second colour per channel, 255/2=127; a weight of 0 or below returns the
    // first colour; weight 2 gives 190, about three quarters of 255.
    EXPECT_EQ(BlendColor(0, RGB(255, 255, 255), 1), RGB(127, 127, 127));
    EXPECT_EQ(BlendColor(0, RGB(255, 255, 255), 0), 0u);
    EXPECT_EQ(BlendColor(0, RGB(255, 255, 255), -3), 0u);
    EXPECT_EQ(BlendColor(0, RGB(255, 255, 255), 2), RGB(190, 190, 190));
    // A channel of 1 halves to 0 and never spills into its neighbour.
    EXPECT_EQ(BlendColor(RGB(1, 0, 1), 0, 1), 0u);
}

TEST(GraphExColorsTest, HlsAdjustmentKeepsHueAndClampsToTheScale)
{
    WORD h = 0, l = 0, s = 0;
    // Pure red maps to hue 0, luminance 120 and saturation 240, and blue lands at hue 160.
    ColorRGBToHLS(RGB(255, 0, 0), &h, &l, &s);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(l, 120);
    EXPECT_EQ(s, 240);
    EXPECT_EQ(ColorHLSToRGB(h, l, s), RGB(255, 0, 0));
    ColorRGBToHLS(RGB(0, 0, 255), &h, &l, &s);
    EXPECT_EQ(h, 160);
    // Round trips of a few colours.
    for (COLORREF c : {RGB(12, 200, 99), RGB(240, 240, 10), RGB(51, 153, 255), RGB(90, 90, 90)}) {
        ColorRGBToHLS(c, &h, &l, &s);
        const COLORREF back = ColorHLSToRGB(h, l, s);
        EXPECT_NEAR(GetRValue(back), GetRValue(c), 3) << std::hex << c;
        EXPECT_NEAR(GetGValue(back), GetGValue(c), 3) << std::hex << c;
        EXPECT_NEAR(GetBValue(back), GetBValue(c), 3) << std::hex << c;
    }
    // A grey gains saturation 1: barely tinted, never an error.
    const COLORREF grey = AdjustColorHLS(RGB(128, 128, 128), 1.0, 1.0);
    // The result is hue 160 at luminance 120 and saturation 1, so red equals green and blue sits
    // up to 4 levels above them.
    EXPECT_EQ(grey, ColorHLSToRGB(160, 120, 1));
    EXPECT_EQ(GetRValue(grey), GetGValue(grey));
    EXPECT_GT(GetBValue(grey), GetRValue(grey));
    EXPECT_LE(GetBValue(grey) - GetRValue(grey), 4);
    // Doubling a light colour's luminance stops at white.
    EXPECT_EQ(AdjustColorHLS(RGB(200, 220, 240), 2.0, 1.0), RGB(255, 255, 255));
    // Halving the luminance of pure red gives a darker red.
    EXPECT_EQ(AdjustColorHLS(RGB(255, 0, 0), 0.5, 1.0), RGB(128, 0, 0));
}

TEST(GraphExColorsTest, LumaTargetsStepInTenPercentStepsAndStopAtTheEnds)
{
    // Black cannot go darker and white cannot go lighter, so both come back unchanged.
    EXPECT_EQ(DarkenToLuma(0, 50), 0u);
    EXPECT_EQ(LightenToLuma(RGB(255, 255, 255), 250), RGB(255, 255, 255));
    // Darkening stops at or below the target luma 100 and stays above 80, within one step of it.
    const COLORREF darker = DarkenToLuma(RGB(200, 150, 100), 100);
    EXPECT_LE(ColorLuma(darker), 100);
    EXPECT_GT(ColorLuma(darker), 80);
    const COLORREF lighter = LightenToLuma(RGB(20, 40, 60), 120);
    EXPECT_GE(ColorLuma(lighter), 120);
    // The green is brought to a luma no higher than the grey's and above 120.
    const COLORREF matched = MatchColorLuma(RGB(0, 100, 0), RGB(150, 150, 150));
    EXPECT_LE(ColorLuma(matched), ColorLuma(RGB(150, 150, 150)));
    EXPECT_GT(ColorLuma(matched), 120);
}

TEST(GraphExColorsTest, FrameColoursMixTheSystemColours)
{
    // The frame colour getters are read between GraphEx_Init and GraphEx_Exit.
    plat::InitUi();
    GraphEx_Init();
    const COLORREF face = plat::GetSysColor(COLOR_BTNFACE);
    // No desktop accent colour here: the accent is the face itself.
    EXPECT_EQ(GetFrameAccentColor(), face);
    EXPECT_EQ(GetBarBackgroundColor(), face);
    const COLORREF half = (face >> 1) & 0x7F7F7F;
    // Each half keeps its channels at most 127, so adding halves never carries between channels;
    // the frame works out to the face with each channel's low bit dropped.
    EXPECT_EQ(GetBarFrameColor(), half + ((half + half) >> 1 & 0x7F7F7F));
    // The border shadow is the per-channel mean of the dark 3D shadow and the button shadow, each
    // halved and masked before the add.
    EXPECT_EQ(GetBorderShadowColor(), ((plat::GetSysColor(COLOR_3DDKSHADOW) >> 1) & 0x7F7F7F) +
                                          ((plat::GetSysColor(COLOR_BTNSHADOW) >> 1) & 0x7F7F7F));
    GraphEx_Exit();
}

class GraphExInitTest : public ::testing::Test {
protected:
    // Each test starts unbound with every library offered; the log goes to a fresh file named
    // after the test, and bit 3 is added to the category mask for the library lines read back
    // below.
    void SetUp() override
    {
        plat::InitUi();
        GraphEx_Exit();
        plat::ResetSystemLibraries();
        logFile = kvtest::ScratchDir() / "test-logs"
            / (std::string("graphex-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log");
        std::filesystem::create_directories(logFile.parent_path());
        // Removing an old file means Log returns only this run's output.
        std::filesystem::remove(logFile);
        previousPath = GetLogFilePath();
        previousMask = GetLogCategoryMask();
        SetLogFilePath(logFile);
        SetLogCategoryMask(previousMask | (1u << 3));
    }
    void TearDown() override
    {
        // Log path and mask are restored after GraphEx is shut down, so its exit messages still go
        // to this test's file.
        GraphEx_Exit();
        plat::ResetSystemLibraries();
        SetLogFilePath(previousPath);
        SetLogCategoryMask(previousMask);
    }
    std::string Log() const
    {
        std::ifstream in(logFile);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path logFile;
    std::filesystem::path previousPath;
    uint32_t previousMask = 0;
};

// Stand-ins for a system's Media Foundation, counting their calls.
int g_startups = 0;
int g_shutdowns = 0;
// Succeeds only for one version and flags pair, and counts every call so a test can check how
// often startup happened.
HRESULT FakeStartup(DWORD version, DWORD flags)
{
    ++g_startups;
    return version == 0x20070 && flags == 1 ? S_OK : E_FAIL;
}
HRESULT FakeShutdown()
{
    ++g_shutdowns;
    return S_OK;
}
// A non-null address registered under export names the test only needs to be present.
void* Entry() { return reinterpret_cast<void*>(&FakeShutdown); }

TEST_F(GraphExInitTest, OfferedLibrariesLoadAndMissingOnesAreLoggedAsAbsent)
{
    // Nothing is bound before GraphEx_Init.
    EXPECT_FALSE(IsUxThemeLoaded());
    GraphEx_Init();
    EXPECT_TRUE(IsUxThemeLoaded());
    EXPECT_TRUE(IsThemeActiveWithDwm());
    EXPECT_TRUE(IsHighColorDisplay());
    EXPECT_TRUE(CanUseLayeredWindows());
    // The media libraries are offered; video counts only when the backend
    // decodes it.
    EXPECT_EQ(IsMediaFoundationAvailable(), plat::GetVideoBackendProblem().empty());
    const std::string log = Log();
    // Every library offered produces its own loaded line in the log.
    for (const char* line : {"GraphEx_Init() - msimg32.dll geladen", "GraphEx_Init() - uxtheme.dll geladen",
                             "GraphEx_Init() - dwmapi.dll geladen", "GraphEx_Init() - user32.dll geladen",
                             "GraphEx_Init() - mf.dll geladen", "GraphEx_Init() - mfreadwrite.dll geladen",
                             "GraphEx_Init() - mfplat.dll geladen"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // Libraries are bound in their fixed order.
    EXPECT_LT(log.find("msimg32"), log.find("uxtheme"));
    EXPECT_LT(log.find("user32"), log.find("mf.dll"));
    EXPECT_LT(log.find("mfreadwrite"), log.find("mfplat"));

    // The shared fonts come from the message font.
    EXPECT_FALSE(GetDefaultFont()->IsEmpty());
    // The default font equals the default log font; the bold variant has weight FW_BOLD and no
    // underline, the underline variant has lfUnderline set.
    EXPECT_EQ(GetDefaultFont()->GetLogFont(), GetDefaultLogFont());
    EXPECT_EQ(GetBoldFont()->GetLogFont().lfWeight, plat::FW_BOLD);
    EXPECT_EQ(GetBoldFont()->GetLogFont().lfUnderline, 0);
    EXPECT_EQ(GetUnderlineFont()->GetLogFont().lfUnderline, 1);

    // Exit unbinds the theme and layered window support, while the font objects stay valid.
    GraphEx_Exit();
    EXPECT_FALSE(IsUxThemeLoaded());
    EXPECT_FALSE(CanUseLayeredWindows());
    EXPECT_FALSE(GetDefaultFont()->IsEmpty()); // fonts live on until the process ends
}

TEST_F(GraphExInitTest, AnIncompleteLibraryCountsAsAbsentExceptMsimg32)
{
    // Builds a uxtheme.dll from seven of the real exports, so the library exists but lacks one
    // entry point.
    plat::HMODULE real = plat::LoadSystemLibrary(L"uxtheme.dll");
    std::map<std::string, void*> partial;
    for (const char* name : {"IsThemeActive", "SetWindowTheme", "OpenThemeData", "DrawThemeBackground",
                             "CloseThemeData", "DrawThemeText", "GetThemeBackgroundContentRect"})
        partial[name] = plat::GetSystemProcAddress(real, name);
    plat::FreeSystemLibrary(real);
    plat::RegisterSystemLibrary(L"uxtheme.dll", partial); // GetThemePartSize missing
    // An msimg32.dll with no exports at all is reported as not found.
    plat::RegisterSystemLibrary(L"msimg32.dll", {});

    GraphEx_Init();
    // One missing entry point makes the whole theme library count as not loaded, so the theme
    // checks answer false.
    EXPECT_FALSE(IsUxThemeLoaded());
    EXPECT_FALSE(IsThemeActiveWithDwm());
    const std::string log = Log();
    EXPECT_NE(log.find("uxtheme.dll nicht gefunden"), std::string::npos);
    EXPECT_NE(log.find("msimg32.dll nicht gefunden"), std::string::npos);
}

TEST_F(GraphExInitTest, LayeredWindowCallWithoutItsEntryPointAnswersFalse)
{
    plat::RegisterSystemLibrary(L"user32.dll", {});
    GraphEx_Init();
    // With user32.dll offering no exports, the layered window wrapper answers false.
    EXPECT_FALSE(GraphEx_SetLayeredWindowAttributes(nullptr, 0, 128, 2));
}

TEST_F(GraphExInitTest, MediaFoundationNeedsAllThreeLibrariesAndAStart)
{
    // Each media library gets a minimal export map; mfplat's startup and shutdown are the counting
    // functions above.
    std::map<std::string, void*> mf, reader, platform;
    mf["MFCreateMediaSession"] = Entry();
    reader["MFCreateSourceReaderFromURL"] = Entry();
    platform = {{"MFStartup", reinterpret_cast<void*>(&FakeStartup)},
                {"MFShutdown", reinterpret_cast<void*>(&FakeShutdown)}};
    plat::RegisterSystemLibrary(L"mfreadwrite.dll", reader);
    plat::RegisterSystemLibrary(L"mfplat.dll", platform);
    plat::UnregisterSystemLibrary(L"mf.dll");

    // Without mf.dll: mfplat loads, but nothing is started.
    g_startups = g_shutdowns = 0;
    GraphEx_Init();
    EXPECT_FALSE(IsMediaFoundationAvailable());
    EXPECT_NE(Log().find("mf.dll nicht gefunden"), std::string::npos);
    EXPECT_NE(Log().find("mfplat.dll geladen"), std::string::npos);
    GraphEx_Exit();
    // Because mf.dll is absent, startup is never called, and so neither is shutdown at exit.
    EXPECT_EQ(g_startups, 0);
    EXPECT_EQ(g_shutdowns, 0);

    plat::RegisterSystemLibrary(L"mf.dll", mf);
    GraphEx_Init();
    EXPECT_TRUE(IsMediaFoundationAvailable());
    // With all three libraries present, Init starts Media Foundation once and Exit shuts it down
    // once, after which it is no longer available.
    EXPECT_EQ(g_startups, 1);
    GraphEx_Exit();
    EXPECT_EQ(g_shutdowns, 1);
    EXPECT_FALSE(IsMediaFoundationAvailable());
}

TEST_F(GraphExInitTest, DpiScalingFollowsTheScreen)
{
    // Before GraphEx_Init the value comes back unchanged; afterwards 96 scales to the screen's dpi
    // and 0 stays 0.
    EXPECT_EQ(ScaleForDpi(16), 16);
    GraphEx_Init();
    const int dpi = plat::GetScreenDpi();
    ASSERT_GT(dpi, 0);
    EXPECT_EQ(ScaleForDpi(0), 0);
    EXPECT_EQ(ScaleForDpi(96), dpi);
}

} // namespace
