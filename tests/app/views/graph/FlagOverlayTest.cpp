/*
 * Draws CFlagOverlay onto a bitmap with a fixed layout, then checks pixels, per-column colours,
 * label hit tests and span geometry. The fixture's plot starts at x 20 with one pixel per ns, so a
 * flag at time t lands on column 20 + t. Rows from 80 down hold label tabs, not shading. Add puts
 * a visible flag into the list the overlay reads, Draw paints that list with an optional cursor
 * tint, and Save writes the picture to a PNG under the test picture path.
 */
#include "ui/gfx/GraphEx.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/views/graph/CFlagOverlay.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/MessageLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "TestPaths.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// A 200 x 120 white picture; plot columns 20..179, rows down to 80, one
// pixel per ns from time 0.
class FlagOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::InitUi();
        GraphEx_Init();
        bitmap.Create(200, 120);
        bitmap.Fill(kWhite);
        layout.client = RECT{0, 0, 200, 120};
        layout.plotLeft = 20;
        layout.plotRight = 180;
        layout.rowAreaHeight = 80;
    }
    void TearDown() override { GraphEx_Exit(); }

    // A refused flag fails the test without stopping it. diff is the flag's length, and the
    // default -1 gives a flag without one.
    CFlag* Add(const std::wstring& name, std::int64_t time, COLORREF colour, FlagKind kind = FlagKind::Flag,
               std::int64_t diff = -1)
    {
        auto* flag = new CFlag(name, time, colour, kind, true, L"");
        flag->SetDiff(diff);
        EXPECT_TRUE(flags.AddFlag(flag));
        return flag;
    }

    void Draw(bool tint = false)
    {
        plat::DC dc(bitmap);
        FlagOverlayOptions options;
        options.shadeBetweenCursors = tint;
        options.documentEnd = -1;
        CFlagOverlay(flags, layout).Draw(dc, options);
    }

    void Save(const char* name) const
    {
        bitmap.SaveAsPng(kvtest::PicturePath(std::string(name) + ".png"));
    }

    CFlagList flags;
    FlagOverlayLayout layout;
    plat::Bitmap bitmap;
};

TEST_F(FlagOverlayTest, TranslucentRangeOverWhite)
{
    ASSERT_TRUE(IsHighColorDisplay());
    // Range from 10 ns, 50 long: columns 30..79. So x 29 and x 80 stay white, and the shading
    // stops at row 79 because rowAreaHeight is 80.
    Add(L"range", 10, 0x800000FF, FlagKind::Shading, 50);
    // Blended over white the range is (255, 127, 127); with an alpha byte the
    // filter colour becomes (255, 0, 0), which the half shade turns back into
    // that pink (each half truncated, so white's half counts 127 + 127).
    EXPECT_EQ(CFlagOverlay(flags, layout).GetColumnColors(FlagKind::Shading)[30], RGB(255, 0, 0));
    Draw();
    Save("flag_overlay_range");
    const COLORREF pink = RGB(254, 127, 127);
    EXPECT_EQ(bitmap.GetPixel(50, 40), pink);
    EXPECT_EQ(bitmap.GetPixel(30, 79), pink);
    EXPECT_EQ(bitmap.GetPixel(29, 40), kWhite);
    EXPECT_EQ(bitmap.GetPixel(80, 40), kWhite) << "the range ends at time + length";
    EXPECT_EQ(bitmap.GetPixel(50, 80), kWhite) << "ranges stop at the row area";
}

TEST_F(FlagOverlayTest, LaterRangesLieOnTop)
{
    // Opaque: the later colour alone; translucent: blended in time order.
    struct Case {
        COLORREF first;
        COLORREF second;
        COLORREF expected;
    } cases[] = {
        {0x0000FF, 0xFF0000, 0xFF0000},
        {0x800000FF, 0x80FF0000, RGB(0, 0, 127)},
        {0x80FF0000, 0x800000FF, RGB(127, 0, 0)},
    };
    // Range a covers 10..59 ns and b covers 40..89, so time 40 has both and time 5 has neither.
    // The opaque pair expects b's colour unchanged. The translucent pairs expect a result that
    // depends on which range came later.
    for (const Case& c : cases) {
        CFlagList list;
        auto* a = new CFlag(L"a", 10, c.first, FlagKind::Shading, true, L"");
        a->SetDiff(50);
        auto* b = new CFlag(L"b", 40, c.second, FlagKind::Shading, true, L"");
        b->SetDiff(50);
        list.AddFlag(a);
        list.AddFlag(b);
        const std::vector<COLORREF> colours = CFlagOverlay(list, layout).GetColumnColors(FlagKind::Shading);
        // The index is x minus plotLeft. 40 + 20 - 20 = 40, which is column x 60, time 40.
        EXPECT_EQ(colours[40 + 20 - layout.plotLeft], c.expected) << std::hex << c.first;
        EXPECT_EQ(colours[5], CFlagOverlay::kNoColumn);
    }
}

TEST_F(FlagOverlayTest, FlagWithoutLengthIsTwoColumnsWide)
{
    // A flag at 60 ns sits at x 80. With no length it shades only x 80 and 81, at half strength
    // over white (127, 127, 254 for pure blue).
    Add(L"f", 60, RGB(0, 0, 255));
    Draw();
    Save("flag_overlay_flag");
    const COLORREF shaded = RGB(127, 127, 254);
    EXPECT_EQ(bitmap.GetPixel(80, 40), shaded);
    EXPECT_EQ(bitmap.GetPixel(81, 40), shaded);
    EXPECT_EQ(bitmap.GetPixel(79, 40), kWhite);
    EXPECT_EQ(bitmap.GetPixel(82, 40), kWhite);
    // The label tab below the rows is filled with the flag's colour.
    EXPECT_EQ(bitmap.GetPixel(81, 81), RGB(0, 0, 255));
}

TEST_F(FlagOverlayTest, CursorTintOnlyBetweenSeparateColumns)
{
    // Red sits at x 70 and blue at x 120, so x 90 lies between them and is tinted, but only above
    // the label row.
    Add(L"R", 50, kRedCursorColor);
    CFlag* blue = Add(L"B", 100, kBlueCursorColor);
    Draw(true);
    Save("flag_overlay_cursors");
    EXPECT_NE(bitmap.GetPixel(90, 40), kWhite);
    EXPECT_EQ(bitmap.GetPixel(90, 90), kWhite) << "no tint below the rows";

    // With both cursors on one column there is nothing between them, so a tinted drawing must
    // match an untinted one pixel for pixel.
    flags.MoveFlag(blue, 50);
    bitmap.Fill(kWhite);
    Draw(true);
    plat::Bitmap withTint = bitmap;
    bitmap.Fill(kWhite);
    Draw(false);
    for (int x = 0; x < bitmap.Width(); ++x)
        for (int y = 0; y < bitmap.Height(); ++y)
            ASSERT_EQ(bitmap.GetPixel(x, y), withTint.GetPixel(x, y)) << x << "," << y;
}

TEST_F(FlagOverlayTest, OneLabelPerColumnTheWidest)
{
    const COLORREF green = RGB(0, 160, 0);
    // Ten flags share x 80, and only the green one, with the longest name, gets a tab. The tab
    // reaches past its text: green at 80 + width + 7, white at 80 + width + 9.
    for (int i = 0; i < 10; ++i)
        Add(i == 6 ? L"the widest name" : L"n" + std::to_wstring(i), 60, i == 6 ? green : RGB(200, 0, 0));
    Draw();
    Save("flag_overlay_labels");
    plat::DC dc(bitmap);
    dc.SelectObject(*GetDefaultFont());
    const int width = dc.GetTextExtent(L"the widest name").cx;
    EXPECT_EQ(bitmap.GetPixel(81, 81), green);
    EXPECT_EQ(bitmap.GetPixel(80 + width + 7, 81), green);
    EXPECT_EQ(bitmap.GetPixel(80 + width + 9, 81), kWhite);
}

TEST_F(FlagOverlayTest, FlagAtLabelPrefersCursors)
{
    // Red cursor at x 70, 'late' at x 72, and a hidden flag at 71 between them. Around x 71..73
    // the tabs overlap and the cursor wins. x 69 is left of every tab. At 72 + late's width + 7
    // only the later flag's tab is hit. The TimeMeasurement flag at 90 ns (x 110) gives no hit at
    // 111.
    Add(L"R", 50, kRedCursorColor);
    Add(L"late", 52, RGB(0, 128, 0));
    Add(L"hidden", 51, RGB(0, 128, 0))->SetVisible(false);
    Add(L"Dimension", 90, 0, FlagKind::TimeMeasurement);
    plat::DC dc(bitmap);
    dc.SelectObject(*GetDefaultFont());
    const int lateWidth = dc.GetTextExtent(L"late").cx;
    const CFlagOverlay overlay(flags, layout);
    EXPECT_EQ(overlay.FlagAtLabel(dc, 69), nullptr);
    EXPECT_EQ(overlay.FlagAtLabel(dc, 71), flags.GetRedCursor());
    EXPECT_EQ(overlay.FlagAtLabel(dc, 73), flags.GetRedCursor());
    EXPECT_EQ(overlay.FlagAtLabel(dc, 72 + lateWidth + 7)->GetName(), L"late");
    EXPECT_EQ(overlay.FlagAtLabel(dc, 111), nullptr) << "unnamed chain points have no label";
}

TEST_F(FlagOverlayTest, ChainSpansInTheirBands)
{
    // Each call builds one group of unnamed TimeMeasurement flags at the given times and adds them
    // to the list.
    auto chain = [&](std::initializer_list<std::int64_t> times) {
        auto* group = new CFlagGroup;
        for (std::int64_t t : times) {
            auto* flag = new CFlag(L"", t, 0, FlagKind::TimeMeasurement, true, L"");
            flag->JoinGroup(group);
            flags.AddFlag(flag);
        }
        return group;
    };
    chain({0, 10, 30});
    chain({5, 20});
    chain({500, 600}); // beyond the visible end (160 ns)
    flags.UpdateChainLevels();
    layout.levelCount = flags.GetLevelCount();
    std::vector<std::vector<int>> spans;
    for (const FlagSpan& span : CFlagOverlay(flags, layout).GetChainSpans())
        spans.push_back({span.left, span.right, span.top, span.bottom, static_cast<int>(span.length)});
    // Each span is {left, right, top, bottom, length}. Chain points 0 and 10 ns map to x 20..30,
    // reported as left 21 and right 30, length 10; 10..30 ns gives 31..50. The {5, 20} chain gives
    // 26..40 in the band at rows 0..32, while the first chain sits at 32..64. The chain at 500 ns
    // gives nothing.
    EXPECT_EQ(spans, (std::vector<std::vector<int>>{{21, 30, 32, 64, 10}, {31, 50, 32, 64, 20}, {26, 40, 0, 32, 15}}));
}

TEST_F(FlagOverlayTest, DimensionsGoToThePainterSignalsFirst)
{
    // The row callback tells signals apart by these two addresses alone.
    static char rows[2];
    auto* const withRow = reinterpret_cast<CSignal*>(&rows[0]);
    auto* const withoutRow = reinterpret_cast<CSignal*>(&rows[1]);
    const auto bind = [&](std::int64_t time, std::int64_t diff, CSignal* signal) {
        CFlag* flag = Add(L"", time, 0, FlagKind::BinaryMeasurement, diff);
        flag->SetSignal(signal);
    };
    // 10..40 ns on withRow maps to x 30..60 and takes rows 50..60 from the callback. The callback
    // refuses withoutRow, and the measurement ending at -10 ns is off-screen, so neither is
    // painted.
    bind(10, 30, withRow);
    bind(20, 5, withoutRow);
    bind(-50, 40, withRow); // ends before the visible start
    auto* chain = new CFlagGroup;
    for (std::int64_t t : {5, 60}) {
        auto* point = new CFlag(L"", t, 0, FlagKind::TimeMeasurement, true, L"");
        point->JoinGroup(chain);
        flags.AddFlag(point);
    }
    flags.UpdateChainLevels();
    layout.levelCount = flags.GetLevelCount();

    std::vector<FlagTimeSpan> painted;
    plat::DC dc(bitmap);
    CFlagOverlay(flags, layout)
        .DrawDimensions(
            dc,
            [&](const CSignal* signal, int* top, int* bottom) {
                *top = 50;
                *bottom = 60;
                return signal == withRow;
            },
            [&](plat::DC&, const FlagTimeSpan& span) { painted.push_back(span); });
    ASSERT_EQ(painted.size(), 2u);
    const auto rect = [](const RECT& r) { return std::vector<int>{r.left, r.top, r.right, r.bottom}; };
    EXPECT_EQ(rect(painted[0].span), (std::vector<int>{30, 50, 60, 60}));
    EXPECT_EQ(rect(painted[0].clip), (std::vector<int>{20, 37, 180, 75}));
    EXPECT_EQ(painted[0].length, 30);
    EXPECT_FALSE(painted[0].labelAbove);
    // The chain from 5 to 60 ns spans x 25..80, reported as 26..80 like the chain spans above,
    // with length 55.
    EXPECT_EQ(rect(painted[1].span), (std::vector<int>{26, 0, 80, 32}));
    EXPECT_EQ(rect(painted[1].clip), (std::vector<int>{20, 0, 180, 75}));
    EXPECT_EQ(painted[1].length, 55);
    EXPECT_TRUE(painted[1].labelAbove);
    EXPECT_EQ(painted[0].colour, painted[1].colour) << "both on the window colour";
}

} // namespace
