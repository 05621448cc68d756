/*
 * Checks CSignalTypePlugin as a plug-in without a signal type of its own: it hatches its row in
 * GenericHatchColor over the window colour, or white when printing, draws nothing outside the row,
 * and answers every value, pixel, format and property query with nothing. Only a subclass that
 * supplies ValueToPixel gets a value line.
 */
#include "RenderTestSupport.h"

#include "platform/GdiConstants.h"
#include "platform/SystemColors.h"
#include "signals/CSignalTypePlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Pixels of the rectangle in the colour.
int CountOf(const plat::Bitmap& bitmap, COLORREF colour, const RECT& r)
{
    int n = 0;
    // Half-open bounds: the right column and bottom row are not counted.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += bitmap.GetPixel(x, y) == colour;
    return n;
}

} // namespace

TEST(GenericPlugin, FillsItsRowWithTheLightRedHatchAndDrawsNothingElse)
{
    CSignalTypePlugin plugin;
    const RECT row{10, 5, 110, 55};
    const int area = (row.right - row.left) * (row.bottom - row.top);
    for (const bool printing : {false, true}) {
        plat::Bitmap bitmap(120, 60);
        // Black everywhere, so any pixel the plug-in touches outside the row shows up as non-zero.
        bitmap.Fill(0);
        const auto draw = [&](plat::DC& dc) {
            // No draw context is made, and a chunk of zero samples still reports DrawFinished.
            EXPECT_EQ(plugin.CreateDrawContext(dc, row, 0.0, 0, 1.0, false, 0, L"", nullptr), nullptr);
            const std::int64_t times[1] = {0};
            EXPECT_EQ(plugin.DrawChunk(dc, nullptr, 0, nullptr, 0, times, 0), CSignalTypePlugin::DrawFinished);
        };
        if (printing) {
            testing_render::PrinterDC dc(bitmap);
            draw(dc);
        } else {
            plat::DC dc(bitmap);
            draw(dc);
        }

        const COLORREF background = printing ? 0xFFFFFF : plat::GetSysColor(COLOR_WINDOW);
        const int hatch = CountOf(bitmap, CSignalTypePlugin::GenericHatchColor, row);
        const int gaps = CountOf(bitmap, background, row);
        // The row is 100 by 50, 5000 pixels: over 250 must be hatch, over 2500 background, and
        // none of any third colour.
        EXPECT_GT(hatch, area / 20) << printing;
        EXPECT_GT(gaps, area / 2) << printing;
        EXPECT_EQ(hatch + gaps, area) << printing;
        // Nothing outside the row.
        EXPECT_EQ(testing_render::CountOtherThan(bitmap, 0, 0, 0, 120, row.top), 0);
        EXPECT_EQ(testing_render::CountOtherThan(bitmap, 0, 0, row.bottom, 120, 60), 0);
        EXPECT_EQ(testing_render::CountOtherThan(bitmap, 0, 0, 0, row.left, 60), 0);
        if (!printing)
            bitmap.SaveAsPng(testing_render::OutputPath("generic_plugin_row.png"));
    }
}

TEST(GenericPlugin, HasNoValuesPixelsOrProperties)
{
    CSignalTypePlugin plugin;
    plat::Bitmap bitmap = testing_render::WhiteBitmap(40, 40);
    const RECT row{0, 0, 40, 40};
    int y = -1;
    double value = 0.0;
    EXPECT_FALSE(plugin.ValueToPixel(row, 1.0, &y));
    EXPECT_FALSE(plugin.PixelToValue(row, 3, &value));
    {
        plat::DC dc(bitmap);
        EXPECT_FALSE(plugin.DrawValueLine(dc, row, 1.0, 0x0000FF));
    }
    EXPECT_EQ(testing_render::CountOtherThan(bitmap, testing_render::kWhite, 0, 0, 40, 40), 0);

    const std::uint8_t sample[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::wstring text = L"stale";
    // A non-empty string is cleared, not left as it was.
    plugin.FormatValue(text, sample, 0, true, nullptr, nullptr);
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(std::isnan(plugin.GetValue(sample, 0)));
    EXPECT_TRUE(std::isnan(plugin.GetRawValue(sample, 0)));
    EXPECT_FALSE(plugin.HasValueRange());
    EXPECT_EQ(plugin.GetPropertyTree()->GetFirstGroup(), nullptr);
    EXPECT_EQ(plugin.GetHeightProperty(), nullptr);
    int styleIndex = -1;
    // No format is applied, so the style index keeps -1.
    plugin.ApplyAutoFormat(&styleIndex, nullptr);
    EXPECT_EQ(styleIndex, -1);
}

// A plug-in with a pixel row for every value draws its value line as a 25 %
// tint of the colour over what is there.
TEST(GenericPlugin, ValueLineTintsTheRowThroughThePixelMapping)
{
    class Mapped : public CSignalTypePlugin {
    public:
        // Maps a value straight to its row, so 7.0 lands on row 7.
        bool ValueToPixel(const RECT&, double value, int* y) override
        {
            *y = static_cast<int>(value);
            return true;
        }
    } plugin;
    plat::Bitmap bitmap = testing_render::WhiteBitmap(20, 20);
    {
        plat::DC dc(bitmap);
        EXPECT_TRUE(plugin.DrawValueLine(dc, RECT{2, 0, 18, 20}, 7.0, 0x0000FF));
    }
    const COLORREF line = bitmap.GetPixel(5, 7);
    EXPECT_NE(line, testing_render::kWhite);
    // 0x0000FF is pure red in the COLORREF 0x00BBGGRR layout; a 25 % blend over white gives about
    // 255, 191, 191, so red stays above green and green above 150.
    EXPECT_GT(GetRValue(line), GetGValue(line));
    EXPECT_GT(GetGValue(line), 150); // a tint, not the colour itself
    // Exactly the 16 pixels of row 7 between the rect's left 2 and right 18 change; rows above and
    // below and column 1 stay white.
    EXPECT_EQ(testing_render::CountOtherThan(bitmap, testing_render::kWhite, 2, 7, 18, 8), 16);
    EXPECT_EQ(testing_render::CountOtherThan(bitmap, testing_render::kWhite, 0, 0, 20, 7), 0);
    EXPECT_EQ(testing_render::CountOtherThan(bitmap, testing_render::kWhite, 0, 8, 20, 20), 0);
    EXPECT_EQ(bitmap.GetPixel(1, 7), testing_render::kWhite);
}
