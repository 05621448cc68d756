/*
 * Exercises the line loops of PlotDrawContext, interpolated, stepped, filled stepped and mapped,
 * against a RecordingRenderer that keeps every polyline point and fill rectangle. A Chunk pairs
 * each value with its stamp, AddGap adds a stamp without value, and End appends the stamp after
 * the last sample, so times holds one entry more than values. Tests feed one or more chunks to a
 * Draw call, then FinishLine, and read back the context's tailTime, columnPending, polyline and
 * fillStartX. With the default setup stamp t lands on x = t and value v on row 49 - v.
 */
#include "PlotTestSupport.h"

#include "signals/EnumTypeDefinition.h"
#include "signals/plugins/BcdConversion.h"
#include "signals/plugins/BoolConversion.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <random>
#include <string>
#include <utility>

using namespace testing_render;
using LineLoop = PlotDrawContext::LineLoop;

namespace {

// Row of a value with the default setup: 49 - value.
float Row(double v) { return 49.0f - static_cast<float>(v); }

// Runs the chosen loop over the whole chunk and returns its result; false means the pass reached
// the right edge, as in SteppedLineEndsAtTheRightEdge, and also comes from an unlisted enumerator.
template <class Context, class T>
bool Draw(Context& c, RecordingRenderer& r, LineLoop loop, const Chunk<T>& chunk)
{
    switch (loop) {
    case LineLoop::Interpolated:
        return c.DrawInterpolatedLine(r, chunk.values.data(), chunk.times.data(), chunk.Count());
    case LineLoop::Stepped:
        return c.DrawSteppedLine(r, chunk.values.data(), chunk.times.data(), chunk.Count());
    case LineLoop::FilledStepped:
        return c.DrawFilledSteppedLine(r, chunk.values.data(), chunk.times.data(), chunk.Count());
    }
    return false;
}

} // namespace

TEST(LineLoops, ADenseColumnGetsItsSmallestLargestAndLastValue)
{
    RecordingRenderer r;
    auto c = MakeContext<int>(r);
    Chunk<int> chunk;
    std::mt19937 random(7);
    // 998 samples in column 10, then its smallest 2, largest 8 and last 5, so the extremes arrive
    // after a long run.
    for (int i = 0; i < 998; ++i)
        chunk.Add(10, 3 + static_cast<int>(random() % 5)); // 3..7
    chunk.Add(10, 2);
    chunk.Add(10, 8);
    chunk.Add(10, 5);
    chunk.Add(11, 3);
    chunk.End(12);
    EXPECT_TRUE(c->DrawInterpolatedLine(r, chunk.values.data(), chunk.times.data(), chunk.Count()));
    c->FinishLine(r, LineLoop::Interpolated);
    ASSERT_EQ(r.segments.size(), 1u);
    // The 1001 samples of column 10 reduce to three points, 2, 8 and the last 5; the final point
    // (11, Row(3)) appears twice.
    EXPECT_EQ(r.segments[0].points,
              (std::vector<Point>{{10, Row(2)}, {10, Row(8)}, {10, Row(5)}, {11, Row(3)}, {11, Row(3)}}));
    // FinishLine resets tailTime to 0 and leaves no pending column or polyline.
    EXPECT_EQ(c->tailTime, 0);
    EXPECT_FALSE(c->columnPending);
    EXPECT_FALSE(c->polyline);
}

TEST(LineLoops, AtMostOneVerticalRunAndFourPointsPerPixelColumn)
{
    for (LineLoop loop : {LineLoop::Interpolated, LineLoop::Stepped}) {
        RecordingRenderer r;
        auto c = MakeContext<double>(r);
        std::mt19937 random(11);
        std::uniform_real_distribution<double> value(0.0, 49.0);
        std::int64_t t = 0;
        // 997 samples per chunk against 100 per column put column borders inside chunks; the 9970
        // samples span columns 0 to 99.
        for (int block = 0; block < 10; ++block) { // columns span chunk borders
            Chunk<double> chunk;
            for (int i = 0; i < 997; ++i, ++t)
                chunk.Add(t / 100, value(random));
            chunk.End(t / 100);
            ASSERT_TRUE(Draw(*c, r, loop, chunk));
        }
        c->FinishLine(r, loop);
        const auto points = AllPoints(r);
        std::map<float, int> perColumn;
        for (const Point& p : points)
            if (p.x != 99.001f) // the closing step towards the tail stamp
                ++perColumn[p.x];
        // Every column 0 through 99 got points.
        EXPECT_EQ(perColumn.size(), 100u);
        for (const auto& [x, n] : perColumn)
            EXPECT_LE(n, 4) << "column " << x;
        // The polyline never runs backwards in x, so each column has one run.
        for (size_t i = 1; i < points.size(); ++i)
            ASSERT_GE(points[i].x, points[i - 1].x);
    }
}

TEST(LineLoops, InterpolatedLineDrawsNothingAcrossASampleWithoutValue)
{
    RecordingRenderer r;
    auto c = MakeContext<int>(r);
    Chunk<int> chunk;
    chunk.Add(10, 1);
    // A stamp without value between 10 and 20 breaks the interpolation, leaving 10 with no
    // neighbour.
    chunk.AddGap(15);
    chunk.Add(20, 3);
    chunk.Add(25, 3);
    chunk.End(30);
    EXPECT_TRUE(c->DrawInterpolatedLine(r, chunk.values.data(), chunk.times.data(), chunk.Count()));
    c->FinishLine(r, LineLoop::Interpolated);
    ASSERT_EQ(r.segments.size(), 1u); // the lone sample at 10 has nothing to join
    EXPECT_EQ(r.segments[0].points, (std::vector<Point>{{20, Row(3)}, {25, Row(3)}, {25, Row(3)}}));
    // Two polylines were made, yet only one segment was recorded: the lone sample at 10 yields
    // none.
    EXPECT_EQ(r.polylinesMade, 2);

    RecordingRenderer joined; // the same samples with a value at 15 make one line
    auto d = MakeContext<int>(joined);
    Chunk<int> valued;
    valued.Add(10, 1);
    valued.Add(15, 2);
    valued.Add(20, 3);
    valued.End(30);
    d->DrawInterpolatedLine(joined, valued.values.data(), valued.times.data(), valued.Count());
    d->FinishLine(joined, LineLoop::Interpolated);
    ASSERT_EQ(joined.segments.size(), 1u);
    // The joined line runs from the first valued sample at 10 to the last one at 20.
    EXPECT_EQ(joined.segments[0].points.front(), (Point{10, Row(1)}));
    EXPECT_EQ(joined.segments[0].points.back(), (Point{20, Row(3)}));
}

TEST(LineLoops, SteppedLineCarriesItsLevelToTheNextStamp)
{
    RecordingRenderer r;
    auto c = MakeContext<int>(r);
    Chunk<int> chunk;
    chunk.Add(40, 3);
    chunk.AddGap(50); // the level holds up to the stamp without value
    chunk.Add(60, 5);
    chunk.End(70);    // and the last one up to the stamp after the chunk
    EXPECT_TRUE(c->DrawSteppedLine(r, chunk.values.data(), chunk.times.data(), chunk.Count()));
    c->FinishLine(r, LineLoop::Stepped);
    ASSERT_EQ(r.segments.size(), 2u);
    // Stepped runs end 0.001 past the next stamp: 50.001 before the gap, 70.001 at the end stamp,
    // and the gap splits them into two segments.
    EXPECT_EQ(r.segments[0].points, (std::vector<Point>{{40, Row(3)}, {50.001f, Row(3)}}));
    EXPECT_EQ(r.segments[1].points, (std::vector<Point>{{60, Row(5)}, {70.001f, Row(5)}}));
}

TEST(LineLoops, SteppedLineEndsAtTheRightEdge)
{
    {
        // Last column left of the edge: the level runs on to the end stamp,
        // clipped at the edge.
        RecordingRenderer r;
        auto c = MakeContext<int>(r);
        Chunk<int> chunk;
        chunk.Add(90, 1);
        chunk.End(500);
        EXPECT_TRUE(c->DrawSteppedLine(r, chunk.values.data(), chunk.times.data(), chunk.Count()));
        c->FinishLine(r, LineLoop::Stepped);
        ASSERT_EQ(r.segments.size(), 1u);
        // The end stamp 500 is clipped to the row's right edge at x 100.
        EXPECT_EQ(r.segments[0].points, (std::vector<Point>{{90, Row(1)}, {100, Row(1)}}));
    }
    {
        // The first sample at the edge is still joined, then the pass ends.
        RecordingRenderer r;
        auto c = MakeContext<int>(r);
        Chunk<int> chunk;
        chunk.Add(90, 1);
        chunk.Add(100, 2);
        chunk.Add(101, 9);
        chunk.End(500);
        // The sample at 101 lies beyond the edge, so the loop returns false; the level 1 run still
        // reaches x 100, and level 2 is never drawn.
        EXPECT_FALSE(c->DrawSteppedLine(r, chunk.values.data(), chunk.times.data(), chunk.Count()));
        c->FinishLine(r, LineLoop::Stepped);
        ASSERT_EQ(r.segments.size(), 1u);
        EXPECT_EQ(r.segments[0].points, (std::vector<Point>{{90, Row(1)}, {100, Row(1)}}));
        EXPECT_EQ(c->tailTime, 500); // no closing sample was fed
    }
}

TEST(LineLoops, SamplesLeftOfTheRowJoinTheFirstVisibleOne)
{
    for (LineLoop loop : {LineLoop::Interpolated, LineLoop::Stepped}) {
        RecordingRenderer r;
        ContextSetup s;
        // The row starts at x 20, so the samples at 5 and 10 lie left of it.
        s.rect.left = 20;
        auto c = MakeContext<int>(r, s);
        Chunk<int> chunk;
        chunk.Add(5, 1);
        chunk.Add(10, 2);
        chunk.Add(30, 4);
        chunk.End(30);
        EXPECT_TRUE(Draw(*c, r, loop, chunk));
        // The first clip value, its left edge, is the row's left 20.
        EXPECT_EQ(r.clip[0], 20);
        c->FinishLine(r, loop);
        ASSERT_EQ(r.segments.size(), 1u);
        const Point entry = r.segments[0].points.front();
        // Both loops enter exactly at x 20; the stepped one carries level 2 from stamp 10 into the
        // row.
        EXPECT_EQ(entry.x, 20.0f);
        // Interpolated: clipped on the slope from (10, 47) to (30, 45).
        EXPECT_EQ(entry.y, loop == LineLoop::Stepped ? Row(2) : Row(3)) << int(loop);
    }
}

TEST(LineLoops, SignedBcdColumnsOrderByDecodedValue)
{
    RecordingRenderer r;
    auto c = MakeContext<std::int16_t, plotting::BcdConversion<std::int16_t>>(r, BcdSetup());
    Chunk<std::int16_t> chunk;
    chunk.Add(10, static_cast<std::int16_t>(0x8001)); // -1
    chunk.Add(10, static_cast<std::int16_t>(0x8999)); // -999: its spike must show
    chunk.Add(10, 0x0005);
    chunk.Add(10, 0x00A0);                            // invalid digit: a gap
    chunk.Add(20, 0x0007);
    chunk.End(30);
    c->DrawSteppedLine(r, chunk.values.data(), chunk.times.data(), chunk.Count());
    c->FinishLine(r, LineLoop::Stepped);
    ASSERT_EQ(r.segments.size(), 2u);
    // The expected rows fit 1000 minus the decoded value: -999 gives 1999, 5 gives 995 and 7 gives
    // 993; -1 sits between and adds no point, and the invalid sample ends the first segment at
    // 10.001.
    EXPECT_EQ(r.segments[0].points, (std::vector<Point>{{10, 1999}, {10, 995}, {10.001f, 995}}));
    EXPECT_EQ(r.segments[1].points, (std::vector<Point>{{20, 993}, {30.001f, 993}}));
}

TEST(LineLoops, FilledBooleanLineFillsUnderTheLevelOne)
{
    struct Case {
        std::vector<std::pair<std::int64_t, unsigned char>> samples;
        std::vector<std::pair<float, float>> fills; // left, width
    };
    // Fills are listed as left and width; the level-one run from stamp 20 to 30 fills x 21 through
    // 29.
    const Case cases[] = {
        {{{10, 0}, {20, 1}, {30, 1}, {40, 0}}, {{21, 9}, {31, 9}}},
        {{{10, 0}, {11, 1}, {12, 2}, {13, 0}}, {{11, 1}, {12, 1}}}, // adjacent; any byte but 0 is 1
    };
    for (const Case& k : cases) {
        RecordingRenderer r;
        ContextSetup s;
        s.valueMax = 1;
        s.fill = true;
        auto c = MakeContext<bool, plotting::BoolConversion<bool>>(r, s);
        std::vector<unsigned char> bytes;
        std::vector<std::int64_t> times;
        for (auto [t, v] : k.samples) {
            bytes.push_back(v);
            times.push_back(t);
        }
        // The end stamp repeats the last sample's stamp, so that sample spans no time.
        times.push_back(k.samples.back().first);
        c->DrawFilledSteppedLine(r, reinterpret_cast<const bool*>(bytes.data()), times.data(),
                                 static_cast<std::int32_t>(bytes.size()));
        const auto fills = r.CallsOf("fillrect");
        ASSERT_EQ(fills.size(), k.fills.size());
        const float levelOne = c->ValueToRow(1.0);
        for (size_t i = 0; i < fills.size(); ++i) {
            EXPECT_EQ(fills[i].x, k.fills[i].first);
            EXPECT_EQ(fills[i].w, k.fills[i].second);
            EXPECT_EQ(fills[i].y, levelOne);
            // Each fill reaches from the level-one row down to baseY inclusive, hence the + 1.
            EXPECT_EQ(fills[i].h, c->baseY - levelOne + 1);
        }
        // With pen width 1, fillStartX ends at 0.
        EXPECT_EQ(c->fillStartX, 0.0f);
    }

    // A column holding both levels keeps later fills clear of its edge.
    RecordingRenderer r;
    ContextSetup s;
    s.valueMax = 1;
    s.fill = true;
    s.penWidth = 3;
    auto c = MakeContext<bool, plotting::BoolConversion<bool>>(r, s);
    const unsigned char bytes[] = {0, 1, 1};
    // Stamp 20 holds both 0 and 1, so its column shows both levels; the end stamp is 26.
    const std::int64_t times[] = {20, 20, 25, 26};
    c->DrawFilledSteppedLine(r, reinterpret_cast<const bool*>(bytes), times, 3);
    // With pen width 3, later fills must start at x 22, while the single fill recorded here begins
    // at 21.
    EXPECT_EQ(c->fillStartX, 22.0f);
    ASSERT_EQ(r.CallsOf("fillrect").size(), 1u);
    EXPECT_EQ(r.CallsOf("fillrect")[0].x, 21.0f);
}

TEST(LineLoops, MappedLineStepsThroughPhysicalValues)
{
    EnumTypeDefinition table; // raw x 10, except raw 4, which reads 45
    table.Default.A = 10.0;
    EnumTypeDefinition::Entry four;
    four.Min = four.Max = 4;
    four.A = 0.0;
    four.B = 45.0;
    table.Mapping[4] = four;
    RecordingRenderer r;
    auto c = MakeContext<std::uint8_t>(r);
    Chunk<std::uint8_t> chunk;
    chunk.Add(10, 1);
    chunk.Add(10, 3);
    chunk.Add(10, 2);
    chunk.Add(20, 4);
    chunk.End(25);
    EXPECT_TRUE(c->DrawMappedLine(r, chunk.values.data(), chunk.times.data(), chunk.Count(), table));
    // The mapped loop is finished through its table.
    c->FinishLine(r, table);
    ASSERT_EQ(r.segments.size(), 1u);
    // Column 10 gives raw 1, 3 and 2 as 10, 30 and 20, smallest, largest and last; level 20 holds
    // to stamp 20, steps to 45 for raw 4 and runs to 25.001.
    EXPECT_EQ(r.segments[0].points, (std::vector<Point>{{10, Row(10)},
                                                        {10, Row(30)},
                                                        {10, Row(20)},
                                                        {20, Row(20)},
                                                        {20, Row(45)},
                                                        {25.001f, Row(45)}}));
}

TEST(LineLoops, FinishingAnEmptyPassFeedsNoClosingSample)
{
    RecordingRenderer r;
    auto c = MakeContext<int>(r);
    c->FinishLine(r, LineLoop::Stepped);
    // With no sample fed, the tail stamp stays -1 and no polyline is made.
    EXPECT_EQ(c->tailTime, -1);
    EXPECT_TRUE(r.segments.empty());
    EXPECT_EQ(r.polylinesMade, 0);
}

// Dense columns are taken several samples at a time; one sample per chunk
// takes every sample on its own. Both must draw the same points, whatever
// sits where inside a column: its extremes, a NaN row, a sample without
// value, infinities, or a stamp that runs backwards. The row mappings are
// an ordinary one, one whose zero-height value range makes the row of the
// value 20 NaN (a row test on more than the value), and the filled line,
// which tests no rows at all.
TEST(LineLoops, DenseColumnsDrawTheSameWhetherTakenWholeOrSampleBySample)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Disruption {
        const char* what;
        double value;
        bool gap;
        std::int64_t stampShift;
    };
    // Each disruption replaces one sample of column 10, the one at index at + 3.
    const Disruption disruptions[] = {
        {"smallest", -3.0, false, 0},  {"largest", 60.0, false, 0},  {"NaN row", nan, false, 0},
        {"no value", 0.0, true, 0},    {"+infinity", inf, false, 0}, {"-infinity", -inf, false, 0},
        {"stamp backwards", 7.0, false, -2}, {"value 20", 20.0, false, 0},
    };
    ContextSetup flat;
    flat.valueMin = 20.0;
    flat.valueMax = 20.0;
    // flat has a zero-height value range, min and max both 20.
    const std::pair<const char*, ContextSetup> setups[] = {{"ordinary", ContextSetup{}}, {"flat", flat}};
    for (const auto& [setupName, setup] : setups) {
        for (const Disruption& d : disruptions) {
            for (int at = 0; at < 11; ++at) {
                for (LineLoop loop : {LineLoop::Interpolated, LineLoop::Stepped, LineLoop::FilledStepped}) {
                    // Seeded by position, so each run gets its own filler values, which both
                    // contexts read from the same chunk.
                    std::mt19937 random(static_cast<unsigned>(at));
                    std::uniform_real_distribution<double> value(10.0, 40.0);
                    Chunk<double> whole;
                    // One sample at 9, 23 at 10 with the disruption among them, 9 at 11, one at
                    // 12, end stamp 13.
                    whole.Add(9, 20.5);
                    for (int i = 0; i < 23; ++i) {
                        if (i == at + 3 && d.gap)
                            whole.AddGap(10);
                        else if (i == at + 3)
                            whole.Add(10 + d.stampShift, d.value);
                        else
                            whole.Add(10, value(random));
                    }
                    for (int i = 0; i < 9; ++i)
                        whole.Add(11, value(random));
                    whole.Add(12, 25.0);
                    whole.End(13);

                    RecordingRenderer groupedR;
                    auto grouped = MakeContext<double>(groupedR, setup);
                    Draw(*grouped, groupedR, loop, whole);
                    grouped->FinishLine(groupedR, loop);

                    RecordingRenderer singleR;
                    auto single = MakeContext<double>(singleR, setup);
                    for (std::int32_t i = 0; i < whole.Count(); ++i) {
                        Chunk<double> one;
                        one.values = {whole.values[i]};
                        // Each one-sample chunk ends at the next sample's stamp, so the context
                        // must carry columns across chunk borders to match.
                        one.times = {whole.times[i], whole.times[i + 1]};
                        Draw(*single, singleR, loop, one);
                    }
                    single->FinishLine(singleR, loop);

                    const auto where = [&] {
                        return std::string(setupName) + ", " + d.what + " at " + std::to_string(at) + ", loop " +
                               std::to_string(static_cast<int>(loop));
                    };
                    // A non-empty grouped result keeps two empty drawings from passing as equal.
                    EXPECT_FALSE(groupedR.segments.empty()) << where();
                    EXPECT_EQ(groupedR.segments.size(), singleR.segments.size()) << where();
                    EXPECT_EQ(AllPoints(groupedR), AllPoints(singleR)) << where();
                }
            }
        }
    }
}
