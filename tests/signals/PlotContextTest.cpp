/*
 * Tests how CSamplePlotContext maps values and times onto whole pixel rows and columns, how Snap
 * rounds, how the marker bounds follow the marker size, and how the marker loops work. The loops
 * stamp one marker per pixel and hold the current column until a later time moves it on or
 * FlushMarkerColumn is called. Contexts come from MakeContext on a RecordingRenderer, whose
 * recorded "bitmap" calls are marker stamps and whose "line" calls are printed shapes. Each chunk
 * carries one more stamp than values, and the last stamp closes the chunk.
 */
#include "PlotTestSupport.h"

#include "signals/plugins/BcdConversion.h"
#include "signals/plugins/BoolConversion.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_render;

TEST(PlotContext, MapsValuesAndTimesOntoWholePixels)
{
    RecordingRenderer r;
    ContextSetup s;
    s.rect = {0, 0, 100, 40};
    s.margin = 4;
    s.valueMin = 0;
    s.valueMax = 10;
    auto c = MakeContext<double>(r, s);
    // The numbers fit a scale of (40 − 2×4 − 1) / 10 = 3.1 pixels per unit and a base row of 40 −
    // 4 − 1 = 35. Value 5 gives 15.5, which snaps to 16, so it lands on row 35 − 16 = 19.
    EXPECT_DOUBLE_EQ(c->valueScale, 3.1);
    EXPECT_EQ(c->baseY, 35.0f);
    EXPECT_EQ(c->ValueToRow(10.0), 4.0f);
    EXPECT_EQ(c->ValueToRow(0.0), 35.0f);
    EXPECT_EQ(c->ValueToRow(5.0), 19.0f);
    EXPECT_EQ(c->tailTime, -1);

    c->originX = 10.25;
    c->originTime = 1000;
    c->timeScale = 0.01;
    EXPECT_EQ(c->TimeToColumn(1500), 15.0f);
    // Setting SampleNoValueBit on the stamp leaves the column unchanged, so the flag is not read
    // as part of the time.
    EXPECT_EQ(c->TimeToColumn(1500 | SampleNoValueBit), 15.0f);
    EXPECT_EQ(c->TimeToColumn(0), 0.0f); // -0.25 + 0.5 truncates to 0
}

TEST(PlotContext, SnapTruncatesTowardZeroInsideTheIntegerRange)
{
    // Snap adds 0.5 and truncates toward zero, so −0.7 becomes 0, −1.7 becomes −1 and 2.5 becomes
    // 3. Values past the integer range, NaN and infinities come back as floats without truncation.
    EXPECT_EQ(PlotDrawContext::Snap(-0.7), 0.0f);
    EXPECT_EQ(PlotDrawContext::Snap(-1.7), -1.0f);
    EXPECT_EQ(PlotDrawContext::Snap(2.5), 3.0f);
    EXPECT_EQ(PlotDrawContext::Snap(3e9), static_cast<float>(3e9 + 0.5));
    EXPECT_TRUE(std::isnan(PlotDrawContext::Snap(std::nan(""))));
    EXPECT_TRUE(std::isinf(PlotDrawContext::Snap(-INFINITY)));
}

TEST(PlotContext, MarkerSizeSetsTheMarkerBoundsAndStampSize)
{
    // Each pair is a marker size and the half width expected from it, which is half the size
    // truncated: 4.2 gives 2 and 0.5 gives 0.
    const std::pair<float, int> cases[] = {{5.0f, 2}, {4.2f, 2}, {6.0f, 3}, {0.5f, 0}};
    for (const auto& [size, half] : cases) {
        RecordingRenderer r;
        ContextSetup s;
        s.markerSize = size;
        auto c = MakeContext<int>(r, s);
        EXPECT_EQ(c->markerHalf, half) << size;
        EXPECT_EQ(c->markerLeft, -half);
        EXPECT_EQ(c->markerRight, 100 + half);
        EXPECT_EQ(c->markerBottom, 50 + half);
        ASSERT_EQ(c->rowStamps.size(), static_cast<size_t>(50 + 2 * half));
        EXPECT_EQ(c->rowStamps[3].row, 3);
        EXPECT_EQ(c->rowStamps[3].stamp, 0);

        Chunk<int> chunk;
        chunk.Add(5, 1);
        chunk.End(6);
        c->DrawMarkers(r, chunk.values.data(), chunk.times.data(), chunk.Count(), false);
        // The stamp bitmap exists once markers have been drawn, and it is a square of 2 × half + 1
        // pixels: 5 for size 5.0 and 1 for size 0.5.
        ASSERT_TRUE(c->markerBitmap);
        EXPECT_EQ(c->markerBitmap->GetWidth(), 2 * half + 1);
        EXPECT_EQ(c->markerBitmap->GetHeight(), 2 * half + 1);
    }
}

TEST(PlotContext, BooleanRangeMapsZeroToTheBaseAndOneToTheTopMargin)
{
    RecordingRenderer r;
    ContextSetup s;
    s.margin = 2;
    s.valueMax = 1;
    auto c = MakeContext<bool, plotting::BoolConversion<bool>>(r, s);
    EXPECT_EQ(c->ValueToRow(0.0), c->baseY);
    // With the default 50-pixel-high rectangle and a margin of 2, value 1 reaches row 2 at the top
    // margin.
    EXPECT_EQ(c->ValueToRow(1.0), 2.0f);
}

// --- marker loops ------------------------------------------------------------

namespace {

std::vector<Call> Stamps(const RecordingRenderer& r) { return r.CallsOf("bitmap"); }

} // namespace

TEST(MarkerLoops, OneMarkerPerPixelRowAndColumnDrawnWhenTheColumnMovesOn)
{
    RecordingRenderer r;
    auto c = MakeContext<int>(r);
    Chunk<int> chunk;
    for (int i = 0; i < 10; ++i)
        chunk.Add(10, 7); // ten samples on one pixel
    for (int i = 0; i < 10; ++i)
        chunk.Add(20, i); // ten rows of one column
    chunk.End(21);
    // The ten repeats at time 10 collapse into one stamp, which is drawn when time 20 moves the
    // column on. DrawMarkers answers true here because no sample lies past the right bound.
    EXPECT_TRUE(c->DrawMarkers(r, chunk.values.data(), chunk.times.data(), chunk.Count(), false));
    EXPECT_EQ(r.clipCalls, 1);
    ASSERT_EQ(Stamps(r).size(), 1u); // column 20 is still pending
    // A stamp is placed by its top-left corner: column 10 and row 49 − 7 = 42, each less the half
    // width of 2.
    EXPECT_EQ(Stamps(r)[0].x, 8.0f);
    EXPECT_EQ(Stamps(r)[0].y, 49.0f - 7.0f - 2.0f);
    c->FlushMarkerColumn(r);
    const auto stamps = Stamps(r);
    ASSERT_EQ(stamps.size(), 11u);
    for (int i = 0; i < 10; ++i) // from the top row down
        EXPECT_EQ(stamps[1 + i].y, 49.0f - (9 - i) - 2.0f);
    c->FlushMarkerColumn(r); // nothing pending: nothing drawn twice
    EXPECT_EQ(Stamps(r).size(), 11u);
    EXPECT_EQ(r.bitmapsMade, 1);
}

TEST(MarkerLoops, FillColouredKindsDrawTheLatestSampleOnTop)
{
    // Rows hit in the order 46, 42, 48, 42 (values 3, 7, 1, 7).
    for (const auto& [kind, order] : {std::pair{1, std::vector<float>{42, 46, 48}}, std::pair{6, std::vector<float>{46, 48, 42}},
                                      std::pair{9, std::vector<float>{46, 48, 42}}}) {
        RecordingRenderer r;
        ContextSetup s;
        s.markerKind = kind;
        auto c = MakeContext<int>(r, s);
        Chunk<int> chunk;
        for (int v : {3, 7, 1, 7})
            chunk.Add(5, v);
        chunk.AddGap(5); // does not split the column
        chunk.End(6);
        // Kind 1 draws each hit row once, from the top down. Kinds 6 and 9 draw the rows in the
        // order of their last hit, so row 42, hit again by the final 7, comes last and lands on
        // top.
        c->DrawMarkers(r, chunk.values.data(), chunk.times.data(), chunk.Count(), false);
        c->FlushMarkerColumn(r);
        const auto stamps = Stamps(r);
        ASSERT_EQ(stamps.size(), order.size()) << kind;
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(stamps[i].y, order[i] - 2.0f) << "kind " << kind << " #" << i;
        for (size_t i = 0; i < c->rowStamps.size(); ++i) // table restored after the sort
            ASSERT_EQ(c->rowStamps[i].row, static_cast<int>(i));
    }
}

TEST(MarkerLoops, MarkerBoundsReachHalfAMarkerOutsideTheRectangle)
{
    RecordingRenderer r;
    auto c = MakeContext<int>(r); // h = 2: columns -2..102, rows -2..51
    c->originX = -10.0;           // stamps are never negative: columns are stamp - 10
    Chunk<int> chunk;
    chunk.Add(6, 10);   // -4 snaps to column -3, left of the bounds: ignored
    chunk.Add(7, 10);   // -3 snaps to column -2: marked
    chunk.Add(10, 51);  // row -2 = markerTop: marked
    chunk.Add(11, -4);  // row 52 = markerBottom: ignored (-3.5 snaps to -3)
    chunk.Add(112, 5);  // markerRight: marked, loop goes on
    chunk.Add(113, 5);  // past it: marked, loop stops
    chunk.Add(114, 5);  // never read
    chunk.End(115);
    // Answers false because the loop stopped at the sample that lies past markerRight.
    EXPECT_FALSE(c->DrawMarkers(r, chunk.values.data(), chunk.times.data(), chunk.Count(), false));
    c->FlushMarkerColumn(r);
    std::vector<std::pair<float, float>> got;
    for (const Call& call : Stamps(r))
        got.push_back({call.x + 2, call.y + 2});
    EXPECT_EQ(got, (std::vector<std::pair<float, float>>{{-2, 39}, {0, -2}, {102, 44}, {103, 44}}));
}

TEST(MarkerLoops, PrintingDrawsShapesWithoutAStampAndColumnsSpanChunks)
{
    RecordingRenderer r;
    auto c = MakeContext<int>(r);
    Chunk<int> first, second;
    first.Add(30, 4);
    first.End(30);
    second.Add(30, 4); // same pixel in the next chunk: still one marker
    second.Add(30, 9);
    second.End(31);
    // The first chunk closes with stamp 30, so its pixel stays pending and the second chunk's
    // repeat merges with it. Nothing is drawn before the flush, because every sample falls in the
    // pending column.
    EXPECT_TRUE(c->DrawMarkers(r, first.values.data(), first.times.data(), first.Count(), true));
    EXPECT_TRUE(c->DrawMarkers(r, second.values.data(), second.times.data(), second.Count(), true));
    EXPECT_TRUE(r.calls.empty());
    c->FlushMarkerColumn(r);
    EXPECT_EQ(r.bitmapsMade, 0);
    EXPECT_FALSE(c->markerBitmap);
    const auto lines = r.CallsOf("line");
    ASSERT_EQ(lines.size(), 4u); // two crosses, centred on the column
    EXPECT_EQ(lines[0].x, 28.0f);
    EXPECT_EQ(lines[0].y, 38.0f); // value 9, row 40, drawn first
    EXPECT_EQ(lines[2].y, 43.0f); // value 4, row 45
}

TEST(MarkerLoops, PackedBcdMarkersUseTheDecodedValue)
{
    RecordingRenderer r;
    auto c = MakeContext<std::int16_t, plotting::BcdConversion<std::int16_t>>(r, BcdSetup());
    Chunk<std::int16_t> chunk;
    chunk.Add(1, 0x1234);                               // 234
    chunk.Add(2, static_cast<std::int16_t>(0x8134));    // -134
    chunk.Add(3, 0x123A);                               // invalid digit: skipped
    chunk.End(4);
    c->DrawMarkers(r, chunk.values.data(), chunk.times.data(), chunk.Count(), false);
    c->FlushMarkerColumn(r);
    const auto stamps = Stamps(r);
    ASSERT_EQ(stamps.size(), 2u);
    // The decoded 234 lands on row 1000 − 234 = 766, and −134 lands on row 1000 + 134 = 1134.
    EXPECT_EQ(stamps[0].y + 2, 766.0f);
    EXPECT_EQ(stamps[1].y + 2, 1134.0f);
}

namespace {

struct TimesTenTable {
    // Maps a raw code r to 10 × r + 1, so a mapped value can be told apart from its raw code.
    double ToPhysical(std::int64_t raw) const { return static_cast<double>(raw) * 10.0 + 1.0; }
};

} // namespace

TEST(MarkerLoops, MappedMarkersPlaceThePhysicalValueOfTheRawCode)
{
    RecordingRenderer r;
    // Both contexts use the default setup, where physical value p lands on row 49 − p and time t
    // lands on column t.
    auto bcd = MakeContext<std::int16_t, plotting::BcdConversion<std::int16_t>>(r);
    auto real = MakeContext<float>(r);
    Chunk<std::int16_t> codes;
    codes.Add(1, 0x0002); // raw 2 (not decoded) -> 21
    codes.End(2);
    Chunk<float> floats;
    floats.Add(3, -1.9f); // truncated to -1 -> -9: below the row, skipped
    floats.Add(4, 3.7f);  // 3 -> 31
    floats.End(5);
    bcd->DrawMappedMarkers(r, codes.values.data(), codes.times.data(), codes.Count(), false, TimesTenTable{});
    bcd->FlushMarkerColumn(r);
    real->DrawMappedMarkers(r, floats.values.data(), floats.times.data(), floats.Count(), false, TimesTenTable{});
    real->FlushMarkerColumn(r);
    const auto stamps = Stamps(r);
    ASSERT_EQ(stamps.size(), 2u);
    // Physical 21 gives row 49 − 21 = 28, and 31 gives row 18 in time 4's column.
    EXPECT_EQ(stamps[0].y + 2, 28.0f);
    EXPECT_EQ(stamps[1].x + 2, 4.0f);
    EXPECT_EQ(stamps[1].y + 2, 18.0f);
}
