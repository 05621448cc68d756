// Character and string plug-ins: sample texts, properties and settings, and
// the row of value boxes drawn from a trace written here.

#include "NumericPluginTestSupport.h"
#include "RenderTestSupport.h"
#include "SignalTestFixture.h"
#include "StoredChunks.h"

#include "core/CXmlArchive.h"
#include "dm/Leb128.h"
#include "dm/VaryingSamples.h"
#include "ui/CBooleanProperty.h"
#include "ui/CColorProperty.h"
#include "ui/CIntProperty.h"
#include "ui/gfx/GraphEx.h"
#include "platform/MessageLoop.h"
#include "signals/AutoFormat.h"
#include "signals/SignalDataType.h"
#include "signals/plugins/StringPlugins.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace testing_numeric;
using namespace testing_render;
using namespace testing_stored;
using namespace plugins;

namespace {

constexpr std::int64_t kNoValue = 0x4000000000000000LL;

// A varying-size block of the samples, in a buffer of exactly its size.
struct VaryingBlock {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::vector<std::uint32_t> lengths, offsets;

    // Each sample is written as its LEB128 length followed by its bytes, the way a varying-size
    // block stores it, and then split back into per-sample lengths and offsets; "AB" becomes the
    // bytes 2, 'A', 'B'. The split has to return 0, or the lengths and offsets the plug-in gets
    // would not match the bytes.
    explicit VaryingBlock(const std::vector<std::string>& samples)
    {
        std::vector<std::uint8_t> all;
        for (const std::string& s : samples) {
            std::uint8_t prefix[DM::MaxLeb128Size];
            // EncodeLeb128 returns how many prefix bytes it wrote, so only those bytes of the
            // scratch array are copied.
            all.insert(all.end(), prefix, prefix + DM::EncodeLeb128(static_cast<std::uint32_t>(s.size()), prefix));
            all.insert(all.end(), s.begin(), s.end());
        }
        // The bytes are copied out of the growing vector into a buffer of exactly their size, so a
        // plug-in that reads past the last sample runs off the allocation and the sanitizer
        // reports it.
        bytes = std::make_unique<std::uint8_t[]>(all.size());
        std::memcpy(bytes.get(), all.data(), all.size());
        EXPECT_EQ(DM::SplitVaryingSamples(bytes.get(), all.size(), static_cast<std::int64_t>(samples.size()), lengths,
                                          offsets),
                  0u);
    }
};

// Formats sample 0 of a one-sample block. The text starts as "stale" so that a result such as L""
// for an empty sample proves FormatValue overwrote it instead of leaving it alone.
std::wstring TextOf(CSignalTypePlugin& plugin, const std::string& sample, bool controls = false)
{
    const VaryingBlock block({sample});
    std::wstring text = L"stale";
    plugin.FormatValue(text, block.bytes.get(), 0, controls, block.lengths.data(), block.offsets.data());
    return text;
}

// Each unit's four bytes are appended as they lie in memory, so the result is in host byte order,
// the same order the STR32 plug-in reads.
std::string Units32(std::initializer_list<std::uint32_t> units)
{
    std::string bytes;
    for (std::uint32_t u : units)
        bytes.append(reinterpret_cast<const char*>(&u), 4);
    return bytes;
}

// Same as Units32, with two bytes per unit for the STR16 plug-in.
std::string Units16(std::initializer_list<std::uint16_t> units)
{
    std::string bytes;
    for (std::uint16_t u : units)
        bytes.append(reinterpret_cast<const char*>(&u), 2);
    return bytes;
}

class StringPlugin : public PluginTest {};

TEST_F(StringPlugin, SingleCharacterTexts)
{
    // Printable characters show as themselves and every other byte as two hex digits in
    // parentheses; turning the show switch off forces hex even for 'A'.
    PluginEnvironment env;
    CCharPlugin chars(&env.context);
    struct Case {
        std::uint8_t byte;
        bool show;
        const wchar_t* text;
    };
    for (const Case& c : {Case{0x41, true, L"A"}, Case{0x20, true, L"(20)"}, Case{0x0A, true, L"(0A)"},
                          Case{0xE4, true, L"(E4)"}, Case{0xFF, true, L"(FF)"}, Case{0x7F, true, L"(7F)"},
                          Case{0x41, false, L"(41)"}}) {
        chars.GetOwnSwitchProperty()->SetValue(c.show);
        std::wstring text;
        chars.FormatValue(text, &c.byte, 0, true, nullptr, nullptr);
        EXPECT_EQ(text, c.text) << int(c.byte);
    }
    const std::uint8_t bytes[] = {0x41, 0xE4};
    // GetValue reads the byte at index 1, which is 0xE4, so the value is 228.
    EXPECT_EQ(chars.GetValue(bytes, 1), 228.0);

    CWcharPlugin wide(&env.context);
    struct WideCase {
        std::uint16_t unit;
        bool show;
        const wchar_t* text;
    };
    for (const WideCase& c : {WideCase{0x00E4, true, L"\u00E4"}, WideCase{0x00E4, false, L"(00E4)"},
                              WideCase{0x0020, true, L"(0020)"}, WideCase{0x3000, true, L"(3000)"},
                              WideCase{0x0009, true, L"(0009)"}, WideCase{0xD800, true, L"(D800)"},
                              WideCase{0x20AC, true, L"\u20AC"}}) {
        wide.GetOwnSwitchProperty()->SetValue(c.show);
        std::wstring text;
        // The unit under test sits at index 1 behind a zero, so a plug-in that ignored the index
        // and read unit 0 would fail.
        const std::uint16_t units[] = {0, c.unit};
        wide.FormatValue(text, units, 1, true, nullptr, nullptr);
        EXPECT_EQ(text, c.text) << c.unit;
        // GetValue gives the code unit itself, even for a lone surrogate such as 0xD800.
        EXPECT_EQ(wide.GetValue(units, 1), c.unit);
    }
}

TEST_F(StringPlugin, StringTexts)
{
    PluginEnvironment env;
    CStr8Plugin str8(&env.context);
    CStr16Plugin str16(&env.context);
    CStr32Plugin str32(&env.context);
    struct Case {
        CSignalTypePlugin* plugin;
        std::string bytes;
        std::wstring text;
    };
    // Each case is formatted as a one-sample varying block through TextOf; bad or cut-off input
    // becomes U+FFFD, and a trailing partial unit is dropped, never read.
    const Case cases[] = {
        {&str8, "Gr\xC3\xBC\xC3\x9F" "e", L"Gr\u00FC\u00DFe"},
        {&str8, "a\xFF" "b\xC3", L"a\uFFFDb\uFFFD"}, // bad UTF-8, a cut-off sequence last
        {&str8, "", L""},
        {&str16, Units16({0x41, 0xE4}) + "x", L"A\u00E4"}, // odd length: the half unit is dropped
        {&str16, Units16({0xD83D, 0xDE00}), L"\U0001F600"},
        {&str32, Units32({0x1F600}), L"\U0001F600"},
        {&str32, Units32({0xD800, 0x41, 0x110000, 0xFFFFFFFF}), L"\uFFFDA\uFFFD\uFFFD"},
        {&str32, Units32({0x41}) + "B", L"A"}, // five bytes: one whole unit, nothing read past
        {&str32, "", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextOf(*c.plugin, c.bytes), c.text) << c.bytes;

    // windows-1252 without UTF-8.
    str8.GetOwnSwitchProperty()->SetValue(false);
    // Under windows-1252 the byte E4 is ä and 80 is the euro sign, two bytes that are not valid
    // UTF-8 here.
    EXPECT_EQ(TextOf(str8, "\xE4\x80"), L"\u00E4\u20AC");

    // Control characters are shown only when asked for.
    EXPECT_EQ(TextOf(str8, "a\tb", true), L"a\u2192b");
    EXPECT_EQ(TextOf(str8, "a\tb", false), L"a\tb");

    // Without the split of the block there is no text; strings have no value.
    std::wstring text = L"stale";
    // These bytes look like a prefixed "A", but with null lengths and offsets the plug-in has no
    // split and must give empty text.
    const std::uint8_t block[] = {1, 'A'};
    str8.FormatValue(text, block, 0, true, nullptr, nullptr);
    EXPECT_EQ(text, L"");
    // String samples have no numeric value, so both GetValue and GetRawValue are NaN.
    EXPECT_TRUE(std::isnan(str8.GetValue(block, 0)));
    EXPECT_TRUE(std::isnan(str8.GetRawValue(block, 0)));
}

TEST_F(StringPlugin, EveryStringSampleIsAChangeAndEqualCharactersAreNot)
{
    CCharPlugin plugin(nullptr);
    std::int64_t at = -1;
    // Arguments are value/time pairs for the first, middle and last sample; the middle value 66
    // differs from the first, 65, so the change is reported at the middle stamp, 20.
    EXPECT_TRUE(plugin.FindValueChange(65, 10, 66, 20, 66, 30, &at));
    EXPECT_EQ(at, 20);
    at = -1;
    // Equal first and middle values are not a change, and the output time is left untouched at -1.
    EXPECT_FALSE(plugin.FindValueChange(65, 10, 65, 20, 66, 30, &at));
    EXPECT_EQ(at, -1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN never compares equal, so samples without a numeric value, as every string sample is,
    // always count as a change.
    EXPECT_TRUE(plugin.FindValueChange(nan, 10, nan, 20, nan, 30, &at));
}

TEST_F(StringPlugin, DisplayGroupPerType)
{
    PluginEnvironment env;
    // Every character and string plug-in shares these three items in its single "Display" group;
    // CHAR, WCHAR and STR8 add their own switch after them, and STR16 and STR32 add none.
    const std::vector<std::wstring> common = {L"Autoformat", L"Fill Color", L"Height"};
    auto with = [&](const wchar_t* own) {
        std::vector<std::wstring> names = common;
        names.push_back(own);
        return names;
    };
    CCharPlugin chars(&env.context);
    CWcharPlugin wide(&env.context);
    CStr8Plugin str8(&env.context);
    CStr16Plugin str16(&env.context);
    CStr32Plugin str32(&env.context);
    EXPECT_EQ(GroupNames(chars), std::vector<std::wstring>{L"Display"});
    EXPECT_EQ(ItemNames(*chars.GetPropertyTree()->GetGroups()[0]), with(L"Show Characters"));
    EXPECT_EQ(ItemNames(*wide.GetPropertyTree()->GetGroups()[0]), with(L"Show Characters"));
    EXPECT_EQ(ItemNames(*str8.GetPropertyTree()->GetGroups()[0]), with(L"UTF-8"));
    EXPECT_EQ(ItemNames(*str16.GetPropertyTree()->GetGroups()[0]), common);
    EXPECT_EQ(ItemNames(*str32.GetPropertyTree()->GetGroups()[0]), common);

    EXPECT_EQ(chars.GetFillColorProperty()->GetColor(), 0xF0F0F0u);
    EXPECT_TRUE(chars.GetAutoFormatProperty()->GetValue());
    // Height defaults to 32 within 20 to 50; these plug-ins have no value range, so there is no
    // Min or hexadecimal property and no value maps to a pixel.
    EXPECT_EQ(chars.GetHeightProperty()->GetValue(), 32);
    EXPECT_EQ(chars.GetMinHeight(), 20);
    EXPECT_EQ(chars.GetMaxHeight(), 50);
    EXPECT_EQ(chars.GetMinProperty(), nullptr);
    EXPECT_EQ(chars.GetHexadecimalProperty(), nullptr);
    int y = 0;
    EXPECT_FALSE(chars.ValueToPixel(RECT{0, 0, 10, 30}, 1.0, &y));
    EXPECT_FALSE(chars.HasValueRange());

    // A compact environment starts new plug-ins at the minimum height, 20.
    env.compact = 1;
    CStr8Plugin compact(&env.context);
    EXPECT_EQ(compact.GetHeightProperty()->GetValue(), 20);
}

TEST_F(StringPlugin, SettingsKeysAndRoundTrips)
{
    PluginEnvironment env;
    CCharPlugin chars(&env.context);
    chars.GetFillColorProperty()->SetColor(0x123456);
    chars.GetHeightProperty()->SetValue(40);
    chars.GetOwnSwitchProperty()->SetValue(false);
    CXmlArchive writer;
    chars.SaveSettings(writer);
    // Keys are written in the order AutoFormat, Color, Height, then the plug-in's own switch; the
    // colour 0x123456 is saved as the decimal 1193046.
    EXPECT_EQ(writer.GetOutput(), "\n<AutoFormat>1</AutoFormat>\n<Color>1193046</Color>\n<Height>40</Height>"
                                  "\n<Chars>0</Chars>");
    CCharPlugin copy(&env.context);
    EXPECT_EQ(LoadSettingsText(copy, writer.GetOutput()), 0u);
    EXPECT_EQ(copy.GetFillColorProperty()->GetColor(), 0x123456u);
    EXPECT_EQ(copy.GetHeightProperty()->GetValue(), 40);
    EXPECT_FALSE(copy.GetOwnSwitchProperty()->GetValue());

    // The UTF-8 switch is not saved: a STR8 signal always opens as UTF-8.
    CStr8Plugin str8(&env.context);
    str8.GetOwnSwitchProperty()->SetValue(false);
    CXmlArchive str8Writer;
    str8.SaveSettings(str8Writer);
    // 15790320 is the default fill 0xF0F0F0 in decimal; no switch key follows, because STR8 does
    // not save it.
    EXPECT_EQ(str8Writer.GetOutput(), "\n<AutoFormat>1</AutoFormat>\n<Color>15790320</Color>\n<Height>32</Height>");
    CStr8Plugin reopened(&env.context);
    EXPECT_EQ(LoadSettingsText(reopened, str8Writer.GetOutput()), 0u);
    EXPECT_TRUE(reopened.GetOwnSwitchProperty()->GetValue());

    // A missing "AutoFormat" means off; heights are clamped.
    CStr16Plugin old(&env.context);
    // Load returns 1 when "AutoFormat" is missing and turns it off; the height 80 is clamped to
    // the maximum, 50.
    EXPECT_EQ(LoadSettingsText(old, "<Color>255</Color><Height>80</Height>"), 1u);
    EXPECT_FALSE(old.GetAutoFormatProperty()->GetValue());
    EXPECT_EQ(old.GetHeightProperty()->GetValue(), 50);
    // With every key present the load returns 0, and the height 3 is clamped up to the minimum,
    // 20.
    EXPECT_EQ(LoadSettingsText(old, "<AutoFormat>1</AutoFormat><Color>255</Color><Height>3</Height>"), 0u);
    EXPECT_EQ(old.GetHeightProperty()->GetValue(), 20);
}

TEST_F(StringPlugin, AutomaticFormattingFollowsThePresentationSettings)
{
    PluginEnvironment env;
    // With no presentation flags the Autoformat switch is off and read-only, the fill stays
    // editable, and ApplyAutoFormat leaves the default fill.
    env.autoFormat.SetFlags(0);
    CStr8Plugin off(&env.context);
    off.UpdateStates();
    EXPECT_FALSE(off.GetAutoFormatProperty()->GetValue());
    EXPECT_TRUE(off.GetAutoFormatProperty()->IsReadOnly());
    EXPECT_FALSE(off.GetFillColorProperty()->IsReadOnly());
    int index = 4;
    off.ApplyAutoFormat(&index, nullptr);
    EXPECT_EQ(off.GetFillColorProperty()->GetColor(), 0xF0F0F0u);

    const BYTE flags = AutoFormat::Enabled | AutoFormat::VaryColor;
    env.autoFormat.SetFlags(flags);
    CStr8Plugin on(&env.context);
    on.UpdateStates();
    EXPECT_FALSE(on.GetAutoFormatProperty()->IsReadOnly());
    EXPECT_TRUE(on.GetFillColorProperty()->IsReadOnly());
    on.ApplyAutoFormat(&index, nullptr);
    // With colours varied, the fill is locked and becomes the default curve colour for index 4,
    // blended with white.
    EXPECT_EQ(on.GetFillColorProperty()->GetColor(), BlendColor(GetDefaultCurveColor(flags, 4), 0xFFFFFF, 1));
    // Without a document no index is handed out and nothing changes.
    int none = -1;
    on.GetFillColorProperty()->SetColor(0x111111);
    on.ApplyAutoFormat(&none, nullptr);
    EXPECT_EQ(none, -1);
    EXPECT_EQ(on.GetFillColorProperty()->GetColor(), 0x111111u);

    // Colours not varied: the fill stays editable and unchanged.
    env.autoFormat.SetFlags(AutoFormat::Enabled | AutoFormat::VaryLineStyle);
    CStr8Plugin lines(&env.context);
    lines.UpdateStates();
    EXPECT_FALSE(lines.GetFillColorProperty()->IsReadOnly());
    lines.ApplyAutoFormat(&index, nullptr);
    EXPECT_EQ(lines.GetFillColorProperty()->GetColor(), 0xF0F0F0u);
}

// Rows drawn from STR8 samples written into a trace; x = t + row left.
class StringRow : public SignalTest {
protected:
    void SetUp() override
    {
        // Fonts are set up only when no default font exists yet, and the flag makes TearDown shut
        // down only what this test set up.
        plat::InitUi();
        m_fontsMadeHere = GetDefaultFont()->IsEmpty();
        if (m_fontsMadeHere)
            GraphEx_Init();
    }
    void TearDown() override
    {
        if (m_fontsMadeHere)
            GraphEx_Exit();
    }

    // Samples: a text, or nullptr for a sample without value.
    DM::Signal* Write(const std::vector<std::pair<std::int64_t, const char*>>& samples, const wchar_t* name = L"Text")
    {
        // Size -1 makes a signal of varying sample size; a nullptr text becomes a sample with no
        // bytes, which counts as a sample without value.
        DM::Signal* stored = AddStored(name, SDT_STR8, -1);
        for (const auto& [time, text] : samples) {
            if (text)
                AppendBytes(stored, time, std::vector<std::uint8_t>(text, text + std::strlen(text)));
            else
                EXPECT_EQ(stored->AddSample(nullptr, 0, time), 0u);
        }
        return stored;
    }

    std::vector<int> Draw(DM::Signal* stored, plat::Bitmap& bitmap, const RECT& row, double scale = 1.0)
    {
        plat::DC dc(bitmap);
        // Chunks are read afresh from the stored signal on every call, with the default origin 0,
        // so x = t × scale + row left.
        return DrawChunks(plugin, dc, row, ReadChunks(*stored), scale);
    }

    // A pixel counts as dark when each of its three colour bytes is below 0x80, which anti-aliased
    // text reaches and the light fill does not.
    static bool IsDark(COLORREF c) { return (c & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && (c >> 16) < 0x80; }

    // Counts dark pixels in the half-open rectangle [left, right) × [top, bottom).
    static int DarkIn(const plat::Bitmap& bitmap, int left, int top, int right, int bottom)
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += IsDark(bitmap.GetPixel(x, y));
        return n;
    }

    PluginEnvironment env;
    CStr8Plugin plugin{&env.context};
    // A 32-pixel row: boxes from row 0 to the text bottom (26), triangles in rows 26 to 31.
    const RECT row{0, 0, 200, 32};
    static constexpr int kTextBottom = 26;
    static constexpr COLORREF kFill = 0xF0F0F0;

private:
    bool m_fontsMadeHere = false;
};

TEST_F(StringRow, OneSampleDrawsItsTriangleAndABoxToTheFollowingStamp)
{
    DM::Signal* stored = Write({{10, "A"}, {60, nullptr}});
    plat::Bitmap bitmap = WhiteBitmap(200, 32);
    // The first chunk is answered with 1, DrawNextChunk, and the call past the last chunk with 3,
    // which ends the pass.
    EXPECT_EQ(Draw(stored, bitmap, row), (std::vector<int>{1, 3}));
    // Box 10..60, outlined, filled, with a dark text inside.
    EXPECT_EQ(bitmap.GetPixel(10, 10), 0x000000u);
    EXPECT_EQ(bitmap.GetPixel(60, 10), 0x000000u);
    EXPECT_EQ(bitmap.GetPixel(35, 0), 0x000000u);
    EXPECT_EQ(bitmap.GetPixel(35, kTextBottom - 1), 0x000000u);
    EXPECT_EQ(bitmap.GetPixel(50, 5), kFill);
    EXPECT_GT(DarkIn(bitmap, 11, 1, 59, kTextBottom - 1), 3);
    // The box ends at the stamp of the sample without value, 60, so nothing is drawn right of it.
    EXPECT_EQ(CountOtherThan(bitmap, kWhite, 61, 0, 200, 32), 0);
    // The triangle under its column, none under the sample without value.
    EXPECT_EQ(bitmap.GetPixel(10, 27), 0x000000u);
    EXPECT_EQ(bitmap.GetPixel(11, 30), 0x000000u);
    // The sample at 60 has no value, so no triangle is drawn anywhere from column 20 on.
    EXPECT_EQ(CountOtherThan(bitmap, kWhite, 20, kTextBottom, 200, 32), 0);
}

TEST_F(StringRow, TheWalkEndsAtALengthPrefixPastTheChunk)
{
    // Samples "A" at 10 and "B" at 40, then a third at 70 whose prefix (a
    // length of 100, or one cut off) runs past the chunk's bytes, which lie
    // in a buffer of exactly their size.
    for (const std::vector<std::uint8_t>& third : {std::vector<std::uint8_t>{100, 'x', 'y'}, {0x80}}) {
        StoredChunk chunk;
        std::vector<std::uint8_t> bytes{1, 'A', 1, 'B'};
        bytes.insert(bytes.end(), third.begin(), third.end());
        chunk.length = bytes.size();
        chunk.data = std::make_unique<std::uint8_t[]>(chunk.length);
        std::copy(bytes.begin(), bytes.end(), chunk.data.get());
        // Four stamps for three samples: each sample's stamp and then the one that follows, as
        // ReadChunks builds them.
        chunk.times = {10, 40, 70, 100};
        chunk.count = 3;
        std::vector<StoredChunk> chunks;
        chunks.push_back(std::move(chunk));

        plat::Bitmap bitmap = WhiteBitmap(200, 32);
        plat::DC dc(bitmap);
        EXPECT_EQ(DrawChunks(plugin, dc, row, chunks), (std::vector<int>{1, 3}));
        EXPECT_EQ(bitmap.GetPixel(10, 27), 0x000000u);
        EXPECT_EQ(bitmap.GetPixel(40, 27), 0x000000u);
        // Nothing of the third sample: its box and triangle are not drawn.
        EXPECT_EQ(bitmap.GetPixel(70, 10), 0x000000u) << "the box of B ends where the walk ended";
        EXPECT_EQ(CountOtherThan(bitmap, kWhite, 71, 0, 200, 32), 0);
    }
}

TEST_F(StringRow, EqualValuesShareOneBoxAndAGapEndsIt)
{
    // "A" repeats at 40 and stays one box; "B" ends at the gap at 110; "C" runs from 150 to the
    // gap at 190.
    DM::Signal* stored = Write({{10, "A"}, {40, "A"}, {70, "B"}, {110, nullptr}, {150, "C"}, {190, nullptr}});
    plat::Bitmap bitmap = WhiteBitmap(200, 32);
    Draw(stored, bitmap, row);
    // Saved so the drawn row can be looked at by eye.
    bitmap.SaveAsPng(OutputPath("string-row-cases.png"));
    // One box from 10 to 70: no edge where the equal value repeats.
    EXPECT_EQ(bitmap.GetPixel(40, 4), kFill);
    EXPECT_EQ(bitmap.GetPixel(70, 4), 0x000000u);
    // "B" runs to the gap at 110; nothing over the gap; "C" starts anew at 150.
    EXPECT_EQ(bitmap.GetPixel(110, 4), 0x000000u);
    EXPECT_EQ(CountOtherThan(bitmap, kWhite, 111, 0, 150, 32), 0);
    EXPECT_EQ(bitmap.GetPixel(150, 4), 0x000000u);
    // Three texts, one per box.
    EXPECT_GT(DarkIn(bitmap, 12, 1, 68, kTextBottom - 1), 3);
    EXPECT_GT(DarkIn(bitmap, 72, 1, 108, kTextBottom - 1), 3);
    EXPECT_GT(DarkIn(bitmap, 152, 1, 189, kTextBottom - 1), 3);
    // Triangles under the samples with a value only.
    for (int x : {10, 40, 70, 150})
        EXPECT_EQ(bitmap.GetPixel(x, 28), 0x000000u) << x;
    // Triangles appear only under samples with a value, so the band from 100 to 148, over the gap,
    // stays white.
    EXPECT_EQ(CountOtherThan(bitmap, kWhite, 100, kTextBottom, 148, 32), 0);
}

TEST_F(StringRow, ABoxRunsOnAcrossChunks)
{
    // Small blocks split the five equal samples over several chunks, so the box must carry on from
    // one chunk into the next.
    DM::DataBlockTarget = 8; // about two samples per block
    DM::Signal* stored = Write({{10, "W"}, {30, "W"}, {50, "W"}, {70, "W"}, {90, "W"}, {120, nullptr}});
    ASSERT_GT(ReadChunks(*stored).size(), 2u);
    plat::Bitmap bitmap = WhiteBitmap(200, 32);
    const std::vector<int> answers = Draw(stored, bitmap, row);
    // Each of the more than two chunks is answered DrawNextChunk, and the call past the last one
    // ends the pass.
    EXPECT_GT(answers.size(), 3u);
    // The box drawn as far as each chunk reached was drawn again further:
    // no edge is left inside the one box from 10 to 120.
    EXPECT_EQ(bitmap.GetPixel(10, 4), 0x000000u);
    EXPECT_EQ(bitmap.GetPixel(120, 4), 0x000000u);
    // Row 2 lies inside the box; a black pixel there would be an edge left where one chunk's part
    // of the box stopped.
    for (int x = 11; x < 120; ++x)
        EXPECT_NE(bitmap.GetPixel(x, 2), 0x000000u) << x;
}

TEST_F(StringRow, NarrowBoxesShowNoTextAndDenseSamplesATriangleInEveryColumn)
{
    // A value that began far left of the row ends 2 pixels into it: its box
    // is too narrow for its text.
    DM::Signal* stored = Write({{0, "WWWW"}, {1002, nullptr}, {1020, "x"}});
    plat::Bitmap bitmap = WhiteBitmap(200, 32);
    plat::DC dc(bitmap);
    DrawChunks(plugin, dc, row, ReadChunks(*stored), 1.0, 1000);
    EXPECT_EQ(bitmap.GetPixel(2, 4), 0x000000u);
    EXPECT_EQ(CountOtherThan(bitmap, kWhite, 3, 0, 19, 32), 0);

    // Four samples per column from column 100 on: the triangle band is closed.
    DM::Signal* dense = Write({}, L"Dense");
    // 300 samples at stamps 400 to 699, at scale 0.25, land on columns 100 to 174, four per
    // column; neighbours always differ, so each one is a change.
    for (int i = 0; i < 300; ++i)
        AppendBytes(dense, 400 + i, {static_cast<std::uint8_t>('a' + i % 3)});
    plat::Bitmap denseBitmap = WhiteBitmap(200, 32);
    Draw(dense, denseBitmap, row, 0.25);
    for (int x = 100; x < 175; ++x)
        EXPECT_EQ(denseBitmap.GetPixel(x, 29), 0x000000u) << x;
    EXPECT_EQ(CountOtherThan(denseBitmap, kWhite, 0, 0, 99, 32), 0);
}

TEST_F(StringRow, SamplesFarOutsideADeepZoomAreLimitedBeforeRounding)
{
    DM::Signal* stored = Write({{10, "A"}, {20, "B"}, {30, nullptr}});
    // At scale 1e6 the stamps land about 1e18 columns away, far outside the int range, so the
    // positions must be limited before they are rounded to columns.
    for (const std::int64_t origin : {std::int64_t{1000000000000}, std::int64_t{-1000000000000}}) {
        plat::Bitmap bitmap = WhiteBitmap(200, 32);
        plat::DC dc(bitmap);
        const std::vector<int> answers = DrawChunks(plugin, dc, row, ReadChunks(*stored), 1.0e6, origin);
        // Left of the row nothing shows; right of it the row is final at once.
        EXPECT_EQ(CountOtherThan(bitmap, kWhite, 0, 0, 200, 32), 0) << origin;
        // With origin +1e12 every sample lies left of the row, so the chunk is passed over and the
        // next asked for; with origin -1e12 the first sample is already right of the row, and the
        // first answer ends the pass.
        const std::vector<int> expected = origin > 0 ? std::vector<int>{1, 3} : std::vector<int>{3};
        EXPECT_EQ(answers, expected) << origin;
    }
}

TEST_F(StringRow, EndsOnceASamplePastTheRightEdgeIsHandledAndSavesThePicture)
{
    DM::DataBlockTarget = 16;
    DM::Signal* stored = AddStored(L"Text", SDT_STR8, -1);
    const char* words[] = {"Idle", "Idle", "Run", "Run \xE2\x86\x92 fast", "Stop", "\xC3\x84nderung", "x"};
    // Sample i is at 7 + 13i, and the words change every third sample through the seven entries.
    for (int i = 0; i < 40; ++i) {
        const char* w = words[(i / 3) % 7];
        AppendBytes(stored, 7 + 13 * i, std::vector<std::uint8_t>(w, w + std::strlen(w)));
    }
    const std::size_t chunks = ReadChunks(*stored).size();
    plat::Bitmap bitmap = WhiteBitmap(200, 32);
    // At scale 0.6 sample 26, stamp 345, is the first right of the edge, at column 207; the 14
    // samples after it need not be read.
    const std::vector<int> answers = Draw(stored, bitmap, row, 0.6);
    bitmap.SaveAsPng(OutputPath("string-row.png"));
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers.back(), 3);
    EXPECT_LT(answers.size(), chunks); // the blocks past the window were not asked for
    // More than 40 dark pixels above the triangles show that the texts were drawn in their boxes.
    EXPECT_GT(DarkIn(bitmap, 0, 0, 200, kTextBottom), 40);
}

} // namespace
