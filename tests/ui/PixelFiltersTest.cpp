/*
 * Checks the pixel filters one pixel at a time, then through FillRectWithPixelFilter on small
 * bitmaps. The cases cover the shade mixes, the disabled-button filter, the binomial weights of
 * the Gaussian blur and its two passes, rectangle and clip handling, and drawing with
 * CGdiPlusBitmap. Expected values are integers traced through each filter's arithmetic, so the
 * tests pin its rounding as well.
 */
#include "core/ColorOrder.h"
#include "ui/gfx/CGdiPlusBitmap.h"
#include "ui/gfx/PixelFilters.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the filter on a one-pixel buffer and returns Apply's result, compared below against values
// written as 0xRRGGBB.
DWORD ApplyOnce(const IPixelFilter& filter, DWORD pixel) { return filter.Apply(&pixel, 0, 1); }

TEST(PixelFiltersTest, ShadeFiltersMixPixelAndColourPerChannel)
{
    struct Case {
        const char* name;
        std::shared_ptr<IPixelFilter> filter;
        DWORD pixel;
        DWORD expected;
    };
    const COLORREF white = RGB(255, 255, 255);
    // The expected values fit each input being shifted right before the sum. For 50, 255>>1 plus
    // 255>>1 gives 254, not 255. For 25 black over white, 255>>1 plus 255>>2 gives 190. For 12
    // white over white, the pixel's 127+63+31 plus the colour's 31 gives 252.
    const Case cases[] = {
        {"100 red", std::make_shared<CShade100Filter>(RGB(255, 0, 0)), 0x123456, 0xFF0000},
        {"50 white over black", std::make_shared<CShade50Filter>(white), 0x000000, 0x7F7F7F},
        {"50 white over white", std::make_shared<CShade50Filter>(white), 0xFFFFFF, 0xFEFEFE},
        {"50 blue over red", std::make_shared<CShade50Filter>(RGB(0, 0, 255)), 0xFF0000, 0x7F007F},
        {"25 white over black", std::make_shared<CShade25Filter>(white), 0x000000, 0x3F3F3F},
        {"25 black over white", std::make_shared<CShade25Filter>(0), 0xFFFFFF, 0xBEBEBE},
        {"12 white over black", std::make_shared<CShade12Filter>(white), 0x000000, 0x1F1F1F},
        {"12 white over white", std::make_shared<CShade12Filter>(white), 0xFFFFFF, 0xFCFCFC},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyOnce(*c.filter, c.pixel), c.expected) << c.name;
    // A COLORREF keeps red in its low byte, so RGB(0x12,0x34,0x56) is 0x563412; the conversions
    // swap the byte order, and the way back drops the top byte.
    EXPECT_EQ(ColorRefToRgb(RGB(0x12, 0x34, 0x56)), 0x123456u);
    EXPECT_EQ(RgbToColorRef(0xFF123456u), RGB(0x12, 0x34, 0x56));
}

TEST(PixelFiltersTest, DisabledButtonFilterKeepsTransparencyAndCapsChannels)
{
    const COLORREF magenta = RGB(255, 0, 255);
    CDisabledBtnFilter filter(magenta, RGB(255, 255, 255));
    // The transparent colour passes through unchanged.
    EXPECT_EQ(ApplyOnce(filter, 0xFF00FF), 0xFF00FFu);
    // The white base dims to luminance 168 of 240 (grey 179); white adds 68.
    EXPECT_EQ(ApplyOnce(filter, 0xFFFFFF), 0xF7F7F7u);
    CDisabledBtnFilter dark(magenta, RGB(0, 0, 0));
    // Black base: each channel is the grey value g = 0.08 R + 0.16 G + 0.03 B.
    EXPECT_EQ(ApplyOnce(dark, 0xFFFFFF), 0x444444u); // 68
    EXPECT_EQ(ApplyOnce(dark, 0x000000), 0x000000u);
    EXPECT_EQ(ApplyOnce(dark, 0x00FF00), 0x282828u); // 40.8 truncated
}

TEST(PixelFiltersTest, BlurWeightsAreBinomial)
{
    const CGaussianBlurFilter five(5);
    ASSERT_EQ(five.GetWeights().size(), 5u);
    // Row 4 of Pascal's triangle, 1 4 6 4 1, over its sum 16, for a kernel of five with radius 2.
    const double expected[] = {1 / 16.0, 4 / 16.0, 6 / 16.0, 4 / 16.0, 1 / 16.0};
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(five.GetWeights()[i], expected[i]);
    EXPECT_EQ(five.GetRadius(), 2);
    // Two passes: the horizontal one first, as the one-pass test below shows.
    EXPECT_EQ(five.GetPassCount(), 2);
    // Kernel sizes below 1 make no sense; they act as no blur at all.
    for (int size : {1, 2, 0, -4}) {
        const CGaussianBlurFilter one(size);
        EXPECT_EQ(one.GetRadius(), 0);
        ASSERT_EQ(one.GetWeights().size(), 1u);
        EXPECT_DOUBLE_EQ(one.GetWeights()[0], 1.0);
    }
    // A wide kernel keeps weights that add up to 1.
    const CGaussianBlurFilter wide(131);
    double sum = 0;
    for (double w : wide.GetWeights())
        sum += w;
    EXPECT_NEAR(sum, 1.0, 1e-12);
    // The radius is (131 - 1) / 2.
    EXPECT_EQ(wide.GetRadius(), 65);
}

class FillRectWithPixelFilterTest : public ::testing::Test {
protected:
    // Runs plat::InitUi before each test, ahead of any bitmap or DC use.
    void SetUp() override { plat::InitUi(); }
};

TEST_F(FillRectWithPixelFilterTest, BlurOfADotSpreadsAndLeavesTheBorderUnwritten)
{
    plat::Bitmap bitmap(20, 20);
    bitmap.Fill(0);
    bitmap.SetPixel(10, 10, RGB(255, 255, 255));
    // Marks in the border ring that the blur reads but must not write.
    bitmap.SetPixel(3, 10, RGB(255, 0, 0));
    {
        plat::DC dc(bitmap);
        // The area covers 5 to 15 on both axes; with radius 2 the blur also reads columns 3 and 4
        // but writes only inside the rectangle.
        FillRectWithPixelFilter(dc, RECT{5, 5, 16, 16}, CGaussianBlurFilter(5), 0);
    }
    // The centre 255 becomes 255 * 6/16 = 95.625, rounded to 96, across; then 96 * 6/16 = 36 down.
    // The left neighbour gets 64 across, then 64 * 6/16 = 24, and the pixel above gets 96 * 4/16 =
    // 24.
    EXPECT_EQ(GetRValue(bitmap.GetPixel(10, 10)), 36);
    EXPECT_EQ(GetGValue(bitmap.GetPixel(10, 10)), 36);
    EXPECT_EQ(GetRValue(bitmap.GetPixel(9, 10)), 24);
    EXPECT_EQ(GetRValue(bitmap.GetPixel(11, 10)), 24);
    EXPECT_EQ(GetRValue(bitmap.GetPixel(10, 9)), 24);
    EXPECT_EQ(bitmap.GetPixel(3, 10), RGB(255, 0, 0));
    // The red mark two pixels left of the area bleeds into its first column.
    EXPECT_GT(GetRValue(bitmap.GetPixel(5, 10)), 0);
    // Column 4 is read but never written, so it stays black.
    EXPECT_EQ(bitmap.GetPixel(4, 10), 0u);
}

TEST_F(FillRectWithPixelFilterTest, HorizontalPassAloneGivesTheFirstPassValue)
{
    // One pass of the blur over a dot: a filter that stops after pass 0.
    class HorizontalOnly : public CGaussianBlurFilter {
    public:
        HorizontalOnly() : CGaussianBlurFilter(5) {}
        // Stopping after pass 0 leaves only the horizontal result.
        int GetPassCount() const override { return 1; }
    };
    plat::Bitmap bitmap(9, 9);
    bitmap.Fill(0);
    bitmap.SetPixel(4, 4, RGB(255, 255, 255));
    {
        plat::DC dc(bitmap);
        FillRectWithPixelFilter(dc, RECT{2, 2, 7, 7}, HorizontalOnly(), 0);
    }
    EXPECT_EQ(GetRValue(bitmap.GetPixel(4, 4)), 96); // 95.625 rounded
    EXPECT_EQ(GetRValue(bitmap.GetPixel(3, 4)), 64);
    // With the horizontal pass alone, the row above the dot stays black.
    EXPECT_EQ(GetRValue(bitmap.GetPixel(4, 3)), 0);
}

TEST_F(FillRectWithPixelFilterTest, ShadeCoversExactlyTheRectangleAndEmptyRectanglesDoNothing)
{
    plat::Bitmap bitmap(10, 10);
    bitmap.Fill(RGB(255, 255, 255));
    {
        plat::DC dc(bitmap);
        // {2,2,5,4} is 3 by 2, six pixels, each becoming 255>>1 = 127 under a black colour.
        FillRectWithPixelFilter(dc, RECT{2, 2, 5, 4}, CShade50Filter(0), RGB(255, 255, 255));
        // Zero width, so nothing is drawn.
        FillRectWithPixelFilter(dc, RECT{6, 6, 6, 9}, CShade100Filter(0), RGB(255, 255, 255));
        // The clip keeps only the pixel at (0,0), which lies outside the next rectangle, so that
        // fill changes nothing.
        dc.IntersectClipRect(RECT{0, 0, 1, 1});
        FillRectWithPixelFilter(dc, RECT{7, 7, 9, 9}, CShade100Filter(0), RGB(255, 255, 255));
    }
    int shaded = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            if (bitmap.GetPixel(x, y) != RGB(255, 255, 255)) {
                ++shaded;
                EXPECT_EQ(bitmap.GetPixel(x, y), RGB(127, 127, 127));
            }
    EXPECT_EQ(shaded, 6);
}

TEST_F(FillRectWithPixelFilterTest, DisabledButtonFilterSeesPixelsWithoutAlpha)
{
    plat::Bitmap bitmap(2, 1);
    bitmap.SetPixel(0, 0, RGB(255, 0, 255));
    bitmap.SetPixel(1, 0, RGB(0, 0, 0));
    {
        plat::DC dc(bitmap);
        FillRectWithPixelFilter(dc, RECT{0, 0, 2, 1}, CDisabledBtnFilter(RGB(255, 0, 255), RGB(0, 0, 0)), 0);
    }
    // Both pixels come back as they were: magenta as the transparent colour, and black under a
    // black base.
    EXPECT_EQ(bitmap.GetPixel(0, 0), RGB(255, 0, 255));
    EXPECT_EQ(bitmap.GetPixel(1, 0), RGB(0, 0, 0));
}

TEST_F(FillRectWithPixelFilterTest, GdiPlusBitmapDrawsScaledAndTranslucent)
{
    CGdiPlusBitmap missing;
    // No image has this resource id: loading fails, no bitmap is kept, and Draw returns false.
    EXPECT_FALSE(missing.LoadFromResource(64999));
    EXPECT_EQ(missing.GetBitmap(), nullptr);
    EXPECT_FALSE(missing.LoadFromResource(64999, L"PNG"));
    plat::Bitmap target(10, 10);
    target.Fill(RGB(255, 255, 255));
    plat::DC dc(target);
    EXPECT_FALSE(missing.Draw(dc, 0, 0));

    plat::Bitmap image(2, 2);
    image.Fill(0);
    CGdiPlusBitmap wrapper(&image);
    EXPECT_EQ(wrapper.GetHeight(), 2);
    // The 2 by 2 black image stretched to 4 by 4 covers 0 to 3. At (6,6), with -1 sizes and alpha
    // 0.5, the checks fit the image's own 2 by 2 size: about 127 at (7,7) and white at (8,8).
    EXPECT_TRUE(wrapper.Draw(dc, 0, 0, 4, 4));
    EXPECT_TRUE(wrapper.Draw(dc, 6, 6, -1, -1, 0.5f));
    EXPECT_EQ(target.GetPixel(3, 3), 0u);
    EXPECT_EQ(target.GetPixel(4, 4), RGB(255, 255, 255));
    EXPECT_NEAR(GetRValue(target.GetPixel(7, 7)), 127, 2);
    EXPECT_EQ(target.GetPixel(8, 8), RGB(255, 255, 255));
    wrapper.Empty();
    // Empty leaves the wrapped plat::Bitmap alive, since the wrapper does not own it.
    EXPECT_EQ(image.Width(), 2); // a wrapped image is not deleted
}

} // namespace
