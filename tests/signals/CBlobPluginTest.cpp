// BLOB signals: hexadecimal texts, values, and the marks drawn from a trace
// written here.

#include "NumericPluginTestSupport.h"
#include "RenderTestSupport.h"
#include "SignalTestFixture.h"
#include "StoredChunks.h"

#include "dm/Leb128.h"
#include "ui/CFloatProperty.h"
#include "ui/CImageChoiceProperty.h"
#include "platform/MessageLoop.h"
#include "signals/SignalDataType.h"
#include "signals/plugins/CBlobPlugin.h"

#include <gtest/gtest.h>

#include <set>

using namespace testing_numeric;
using namespace testing_render;
using namespace testing_stored;
using namespace plugins;

namespace {

class BlobPlugin : public PluginTest {};

TEST_F(BlobPlugin, HexadecimalTextsAndAValueOfOneForEverySample)
{
    CBlobPlugin plugin;
    // Samples {00 ab 7f}, {}, {ff} of a block: their lengths and offsets.
    const std::uint8_t block[] = {3, 0x00, 0xAB, 0x7F, 0, 1, 0xFF};
    const std::uint32_t lengths[] = {3, 0, 1};
    const std::uint32_t offsets[] = {1, 5, 6};
    const wchar_t* texts[] = {L"00 ab 7f", L"", L"ff"};
    for (int i = 0; i < 3; ++i) {
        std::wstring text = L"stale";
        plugin.FormatValue(text, block, i, false, lengths, offsets);
        EXPECT_EQ(text, texts[i]);
        // Not the block's byte i (the length prefix 3, then 0x00): every
        // sample is marked, so every one has the value 1.
        EXPECT_EQ(plugin.GetValue(block, i), 1.0);
    }
    std::wstring text = L"stale";
    // Without the length and offset arrays there is no text and the raw value is NaN. The plugin
    // also claims no value range.
    plugin.FormatValue(text, block, 0, false, nullptr, nullptr);
    EXPECT_EQ(text, L"");
    EXPECT_TRUE(std::isnan(plugin.GetRawValue(block, 0)));
    EXPECT_FALSE(plugin.HasValueRange());

    std::int64_t at = -1;
    // Every value is 1.0, and the change is placed at the middle time, 20.
    EXPECT_TRUE(plugin.FindValueChange(1.0, 10, 1.0, 20, 1.0, 30, &at));
    EXPECT_EQ(at, 20);
}

TEST_F(BlobPlugin, TwentyPixelRowAndTheMarkerChoices)
{
    CBlobPlugin plugin;
    EXPECT_EQ(plugin.GetMinHeight(), 20);
    EXPECT_EQ(plugin.GetMaxHeight(), 20);
    EXPECT_EQ(ItemNames(*plugin.GetPropertyTree()->GetGroups()[0]),
              (std::vector<std::wstring>{L"Marker Style", L"Marker Color", L"Marker Size"}));
    EXPECT_EQ(plugin.GetMarkerStyleProperty()->GetExcludedIndices(), (std::set<std::int32_t>{0, 6, 9}));
    EXPECT_EQ(plugin.GetMarkerStyleProperty()->GetImages()->size(), 11u);
    // An out-of-range style 99 and size 15 load with an answer of 0. The style lands on 10, the
    // last of the 11 images, while the size comes down to 9 only through UpdateStates.
    EXPECT_EQ(LoadSettingsText(plugin, "<MarkerStyle>99</MarkerStyle><MarkerColor>255</MarkerColor>"
                                       "<MarkerSize>15</MarkerSize>"),
              0u);
    EXPECT_EQ(plugin.GetMarkerStyleProperty()->GetSelectedIndex(), 10);
    plugin.UpdateStates();
    EXPECT_EQ(plugin.GetMarkerSizeProperty()->GetValue(), 9.0);
}

class BlobRow : public SignalTest {
protected:
    void SetUp() override { plat::InitUi(); }

    // Writes samples into a new BLOB signal. An empty byte list becomes a sample with no data,
    // through AddSample with a null pointer and length 0, which must answer 0.
    DM::Signal* Write(const std::vector<std::pair<std::int64_t, std::vector<std::uint8_t>>>& samples,
                      const wchar_t* name)
    {
        DM::Signal* stored = AddStored(name, SDT_BLOB, -1);
        for (const auto& [time, bytes] : samples) {
            if (bytes.empty())
                EXPECT_EQ(stored->AddSample(nullptr, 0, time), 0u);
            else
                AppendBytes(stored, time, bytes);
        }
        return stored;
    }

    CBlobPlugin plugin;
};

TEST_F(BlobRow, MarksEveryColumnWithAValuedSampleOnTheMiddleLine)
{
    // DM::DataBlockTarget is global and the next test sets it too, so each test sets it before
    // writing.
    DM::DataBlockTarget = 24;
    plugin.GetMarkerStyleProperty()->SetSelectedIndex(10);
    plugin.GetMarkerSizeProperty()->SetValue(5.0);
    plugin.UpdateStates();
    // Zero bytes are marked as well; the sample without value at 60 is not.
    DM::Signal* stored = Write({{20, {0x00}}, {40, {0x00, 0x00, 0x00}}, {41, {0x11}}, {60, {}}, {80, {0x7F, 0xAB}}},
                               L"Frame");
    plat::Bitmap bitmap = WhiteBitmap(120, 20);
    plat::DC dc(bitmap);
    const std::vector<int> answers = DrawChunks(plugin, dc, RECT{0, 0, 120, 20}, ReadChunks(*stored));
    // The last block must answer 3, as the alarm drawing's last block does.
    EXPECT_EQ(answers.back(), 3);
    for (int x : {20, 40, 41, 80})
        EXPECT_EQ(bitmap.GetPixel(x, 9), 0x0000FFu) << x;
    EXPECT_EQ(CountOtherThan(bitmap, kWhite, 55, 0, 66, 20), 0);
    // A size-5 marker on row 9 leaves the top six rows white.
    EXPECT_EQ(CountOtherThan(bitmap, kWhite, 0, 0, 120, 6), 0); // marks on the middle line only
}

TEST_F(BlobRow, StopsAtTheRightEdgeAndSavesThePicture)
{
    DM::DataBlockTarget = 32;
    std::vector<std::pair<std::int64_t, std::vector<std::uint8_t>>> samples;
    // One sample every 9 time units from 5. Those with i % 11 == 5 have no bytes, and the rest
    // hold 1 to 5 copies of i.
    for (int i = 0; i < 200; ++i)
        samples.push_back({5 + 9 * i, i % 11 == 5 ? std::vector<std::uint8_t>{}
                                                  : std::vector<std::uint8_t>(1 + i % 5, std::uint8_t(i))});
    DM::Signal* stored = Write(samples, L"Frame");
    const auto chunks = ReadChunks(*stored);
    plat::Bitmap bitmap = WhiteBitmap(400, 20);
    plat::DC dc(bitmap);
    // At 2 pixels per time unit, sample 10 at time 95 lands on x 190 and is marked, while sample
    // 16 at 149, on x 298, has no bytes.
    const std::vector<int> answers = DrawChunks(plugin, dc, RECT{0, 0, 400, 20}, chunks, 2.0);
    bitmap.SaveAsPng(OutputPath("blob-row.png"));
    EXPECT_EQ(answers.back(), 3);
    // The last sample, at 1796, would lie at x 3592, far past the 400-pixel window, so drawing
    // stops before the last blocks.
    EXPECT_LT(answers.size(), chunks.size()); // no block past the window was asked for
    EXPECT_NE(bitmap.GetPixel(2 * (5 + 9 * 10), 9), kWhite);
    EXPECT_EQ(bitmap.GetPixel(2 * (5 + 9 * 16), 9), kWhite); // no value

    // Deeply zoomed far from the samples: no column overflows, nothing drawn.
    plat::Bitmap far = WhiteBitmap(400, 20);
    plat::DC farDc(far);
    // A scale of a million pixels per time unit, together with the last argument, keeps every
    // sample far outside the window, as the comment above says.
    DrawChunks(plugin, farDc, RECT{0, 0, 400, 20}, chunks, 1.0e6, 1000000000000LL);
    EXPECT_EQ(CountOtherThan(far, kWhite, 0, 0, 400, 20), 0);
}

} // namespace
