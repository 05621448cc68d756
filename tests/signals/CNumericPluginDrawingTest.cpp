// Numeric rows drawn chunk by chunk into bitmaps: pass answers, decimation
// to one vertical run per pixel column, reference lines, Boolean fills and
// the values a job keeps while the user edits.

#include "NumericPluginTestSupport.h"
#include "PluginJob.h"
#include "RenderTestSupport.h"

#include "ui/gfx/GraphExColors.h"
#include "ui/CBooleanProperty.h"
#include "ui/CColorProperty.h"
#include "ui/CEnumTypeProperty.h"
#include "ui/CFloatListProperty.h"
#include "ui/CFloatProperty.h"
#include "ui/CImageChoiceProperty.h"
#include "platform/SysColorTable.h"
#include "platform/SystemColors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace testing_numeric;
using namespace testing_render;
using namespace plugins;

namespace {

class NumericDrawing : public PluginTest {};

// Builds a plug-in with a fixed look: autoformat off, the given line and marker style indexes, a
// black line and a 0x0000FF marker, and, where the type offers automatic scaling, a manual range
// [min, max]. UpdateStates runs last, after every setting, so a job started on the result sees all
// of them.
std::unique_ptr<CValuePluginBase> Styled(Factory factory, const PluginEnvironment& env, int lineStyle,
                                         int markerStyle, double min, double max)
{
    auto plugin = Make(factory, env);
    plugin->GetAutoFormatProperty()->SetValue(false);
    plugin->GetDisplay().lineStyle->SetSelectedIndex(lineStyle);
    plugin->GetDisplay().lineColor->SetColor(0x000000);
    plugin->GetDisplay().markerStyle->SetSelectedIndex(markerStyle);
    plugin->GetDisplay().markerColor->SetColor(0x0000FF);
    // Types without automatic scaling skip the range entirely, so min and max are ignored for
    // them.
    if (plugin->GetAutoScaleProperty()) {
        plugin->GetAutoScaleProperty()->SetValue(false);
        plugin->GetMinProperty()->SetValue(min);
        plugin->GetMaxProperty()->SetValue(max);
    }
    plugin->UpdateStates();
    return plugin;
}

// Rows of the column that are not white, as runs [first, last].
std::vector<std::pair<int, int>> Runs(const plat::Bitmap& bitmap, int x, int top, int bottom)
{
    std::vector<std::pair<int, int>> runs;
    for (int y = top; y < bottom; ++y) {
        if (bitmap.GetPixel(x, y) == kWhite)
            continue;
        // A dark pixel directly below the current run's last row extends that run, and any gap
        // starts a new one. For example, dark rows 3, 4 and 7 give {3,4} and {7,7}. Row bottom
        // itself is not scanned.
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.push_back({y, y});
    }
    return runs;
}

TEST_F(NumericDrawing, PassAnswersOfAJob)
{
    PluginEnvironment env;
    plat::Bitmap bitmap = WhiteBitmap(120, 60);
    plat::DC dc(bitmap);
    const RECT row{0, 0, 100, 60};
    // Chunked splits the samples into chunks of the last argument's size. Here the three samples
    // make two chunks, {1,2} and {3}. The third argument is the job's end time.
    const auto inside = Chunked<std::int16_t>({1, 2, 3}, {10, 20, 30}, 40, 2);
    const auto crossing = Chunked<std::int16_t>({1, 2, 3}, {10, 150, 160}, 170, 8);
    struct Case { int line, marker; const std::vector<SampleChunk<std::int16_t>>* chunks; std::vector<int> answers; };
    const std::vector<SampleChunk<std::int16_t>> none;
    // Each case lists the answers RunJob collects from the job. With no line and no marker, with
    // no samples, or with samples running past the row's right edge at 100, only 2 then 3 come
    // back. A line adds a 1 for each of the two chunks before them. A line plus a marker gives 1,1
    // again after the 2, so the chunks are fed twice.
    const Case cases[] = {
        {0, 0, &inside, {2, 3}},
        {1, 0, &inside, {1, 1, 2, 3}},
        {1, 1, &inside, {1, 1, 2, 1, 1, 3}},
        {1, 1, &crossing, {2, 3}},
        {1, 1, &none, {2, 3}},
    };
    for (const Case& c : cases) {
        auto plugin = Styled(CreateIntPlugin, env, c.line, c.marker, 0, 10);
        EXPECT_EQ(RunJob(*plugin, dc, row, *c.chunks), c.answers) << c.line << c.marker;
    }
}

TEST_F(NumericDrawing, BackEndOfTheLinePassAndMarkerStampsOnScreenAndOnPaper)
{
    PluginEnvironment env;
    struct Case { int style; double width; bool printing; bool gdiLines; bool stamp; };
    // The cases fix when the context draws lines with GDI and when it prepares a marker bitmap. On
    // screen, style 1 at width 1.0 uses GDI, while width 1.5 or style 2 does not. On paper, style
    // 2 at width 3.0 uses GDI and no marker stamp is made.
    const Case cases[] = {
        {1, 1.0, false, true, true},
        {1, 1.5, false, false, true},
        {2, 1.0, false, false, true},
        {2, 3.0, true, true, false},
    };
    const RECT row{0, 0, 60, 40};
    const auto chunks = Chunked<std::int16_t>({2, 5}, {10, 30}, 50, 8);
    for (const Case& c : cases) {
        auto plugin = Styled(CreateIntPlugin, env, c.style, 1, 0, 10);
        plugin->GetDisplay().lineWidth->SetValue(c.width);
        plugin->UpdateStates();
        plat::Bitmap bitmap = WhiteBitmap(60, 40);
        std::unique_ptr<plat::DC> dc =
            c.printing ? std::make_unique<PrinterDC>(bitmap) : std::make_unique<plat::DC>(bitmap);
        using Context = CPlainIntegerPlugin<std::int16_t>::Context;
        // The opaque context is cast to the 16-bit integer plug-in's Context, which assumes
        // CreateIntPlugin builds a CPlainIntegerPlugin<std::int16_t>.
        auto* context =
            static_cast<Context*>(plugin->CreateDrawContext(*dc, row, 0, 0, 1.0, false, 0, L"", nullptr));
        EXPECT_EQ(context->useGdiForLines, c.gdiLines) << c.style << " " << c.width;
        // Pass 1 gets the first chunk's two samples, passed as a byte count and a sample count,
        // and answers 1. The marker bitmap is checked only after this pass.
        EXPECT_EQ(plugin->DrawChunk(*dc, context, 1, chunks[0].values.data(), 2 * sizeof(std::int16_t),
                                    chunks[0].times.data(), 2),
                  1);
        EXPECT_EQ(context->markerBitmap != nullptr, c.stamp);
        plugin->FreeDrawContext(context);
    }
}

TEST_F(NumericDrawing, InterpolateJoinsSamplesStraightElseTheLevelHolds)
{
    PluginEnvironment env;
    const RECT row{0, 0, 80, 50};
    const auto chunks = Chunked<double>({0.0, 10.0}, {10, 50}, 70, 8);
    for (bool interpolate : {true, false}) {
        auto plugin = Styled(CreateDoublePlugin, env, 1, 0, 0, 10);
        plugin->GetDisplay().interpolate->SetValue(interpolate);
        plugin->UpdateStates();
        plat::Bitmap bitmap = WhiteBitmap(80, 50);
        plat::DC dc(bitmap);
        RunJob(*plugin, dc, row, chunks);
        int low = 0, middle = 0;
        // ValueToPixel writes the row of a value in this row rectangle into its out parameter. The
        // tests use it as the expected position of drawn levels.
        plugin->ValueToPixel(row, 0.0, &low);
        plugin->ValueToPixel(row, 5.0, &middle);
        // Half-way between the samples: the steep line crosses the middle
        // row there and may take one more pixel of the column.
        const auto runs = Runs(bitmap, 30, 0, 50);
        ASSERT_EQ(runs.size(), 1u) << interpolate;
        if (interpolate) {
            EXPECT_LE(runs[0].first, middle);
            EXPECT_GE(runs[0].second, middle);
            EXPECT_LE(runs[0].second - runs[0].first, 1);
        } else {
            // Without interpolation, level 0 holds until the next sample at time 50, so column 30
            // shows only the row of 0.
            EXPECT_EQ(runs[0], (std::pair{low, low}));
        }
    }
}

TEST_F(NumericDrawing, MillionSampleSineGivesOneVerticalRunPerColumn)
{
    PluginEnvironment env;
    constexpr int width = 2000;
    constexpr int samples = 1000000;
    plat::Bitmap bitmap = WhiteBitmap(width, 120);
    plat::DC dc(bitmap);
    const RECT row{0, 10, width, 110};
    std::vector<double> values(samples);
    std::vector<std::int64_t> stamps(samples);
    for (int i = 0; i < samples; ++i) {
        values[i] = std::sin(i * 2.0 * M_PI / 200000.0);
        stamps[i] = i;
    }
    auto plugin = Styled(CreateDoublePlugin, env, 1, 0, -1.1, 1.1);
    // The last argument scales times to pixels: 2000 / 1e6 = 0.002. So 500 samples share each
    // column and the sine's 200000-sample period spans 400 columns. The samples arrive in 16
    // chunks of at most 65536.
    const auto answers = RunJob(*plugin, dc, row, Chunked(values, stamps, samples, 65536),
                                static_cast<double>(width) / samples);
    // However many chunks there are, the job still ends with the final answer 3.
    EXPECT_EQ(answers.back(), 3);
    bitmap.SaveAsPng(OutputPath("numeric-sine-1e6.png"));

    // The curve stays inside the row, and every column holds exactly one run.
    EXPECT_EQ(CountOtherThan(bitmap, kWhite, 0, 0, width, 10), 0);
    EXPECT_EQ(CountOtherThan(bitmap, kWhite, 0, 110, width, 120), 0);
    int bad = 0;
    // The loop stops at width - 2, so the rightmost column is not checked.
    for (int x = 0; x < width - 1; ++x)
        bad += Runs(bitmap, x, 10, 110).size() != 1;
    EXPECT_EQ(bad, 0);
    // The peaks reach the rows of ±1.
    int yTop = 0, yBottom = 0;
    plugin->ValueToPixel(row, 1.0, &yTop);
    plugin->ValueToPixel(row, -1.0, &yBottom);
    // Column 100 is sample 50000, a quarter period, where the sine peaks at +1. Column 300 is
    // sample 150000, three quarters, at -1. The peak is the first row of its run and the trough
    // the last, because larger values lie higher in the row.
    EXPECT_EQ(Runs(bitmap, 100, 10, 110).front().first, yTop);
    EXPECT_EQ(Runs(bitmap, 300, 10, 110).back().second, yBottom);
}

TEST_F(NumericDrawing, ReferenceLinesAcrossTheRowOnScreenAndOnPaper)
{
    PluginEnvironment env;
    auto plugin = Styled(CreateDoublePlugin, env, 0, 0, -2, 4);
    plugin->GetDisplay().referenceLines->SetValues({2.5, -1.0});
    plugin->UpdateStates();
    const RECT row{0, 0, 80, 64};
    int y1 = 0, y2 = 0;
    plugin->ValueToPixel(row, 2.5, &y1);
    plugin->ValueToPixel(row, -1.0, &y2);
    // On screen, reference lines are expected in BlendColor of the window-text and window system
    // colours with weight 3. On paper a fixed grey, 0x808080, is expected.
    const COLORREF screen = BlendColor(plat::GetSysColor(COLOR_WINDOWTEXT), plat::GetSysColor(COLOR_WINDOW), 3);
    struct Case { bool printing; COLORREF colour; };
    for (const Case& c : {Case{false, screen}, Case{true, COLORREF{0x808080}}}) {
        plat::Bitmap bitmap = WhiteBitmap(80, 64);
        std::unique_ptr<plat::DC> dc = c.printing ? std::make_unique<PrinterDC>(bitmap) : std::make_unique<plat::DC>(bitmap);
        // The sample type is given explicitly because an empty brace list leaves nothing to deduce
        // it from.
        RunJob<double>(*plugin, *dc, row, {});
        for (int x : {0, 40, 79}) {
            EXPECT_EQ(bitmap.GetPixel(x, y1), c.colour) << x;
            EXPECT_EQ(bitmap.GetPixel(x, y2), c.colour) << x;
        }
        // Line style 0 and no samples leave only the two reference lines. Each is one pixel high
        // across all 80 columns, hence exactly 2 * 80 dark pixels.
        EXPECT_EQ(CountOtherThan(bitmap, kWhite, 0, 0, 80, 64), 2 * 80);
    }
    // An empty list draws nothing.
    plugin->GetDisplay().referenceLines->SetValues({});
    plugin->UpdateStates();
    plat::Bitmap blank = WhiteBitmap(80, 64);
    plat::DC dc(blank);
    RunJob<double>(*plugin, dc, row, {});
    EXPECT_EQ(CountOtherThan(blank, kWhite, 0, 0, 80, 64), 0);
}

TEST_F(NumericDrawing, BooleanLevelIsFilledOnlyWithFillOn)
{
    PluginEnvironment env;
    const RECT row{0, 0, 100, 32};
    // The level is 0 from time 0, 1 from 30 and 0 again from 60. With a chunk size of 16, all
    // three samples come in one chunk.
    const auto chunks = Chunked<std::uint8_t>({0, 1, 0}, {0, 30, 60}, 90, 16);
    for (bool fill : {true, false}) {
        auto plugin = Styled(CreateBoolPlugin, env, 1, 0, 0, 1);
        plugin->GetFillProperty()->SetValue(fill);
        plugin->GetFillColorProperty()->SetColor(0x00C000);
        plugin->UpdateStates();
        plat::Bitmap bitmap = WhiteBitmap(100, 32);
        plat::DC dc(bitmap);
        RunJob(*plugin, dc, row, chunks);
        bitmap.SaveAsPng(OutputPath(fill ? "bool-filled.png" : "bool-stepped.png"));
        // Under the high level between columns 30 and 60.
        EXPECT_EQ(bitmap.GetPixel(45, 16) == 0x00C000, fill);
        EXPECT_EQ(bitmap.GetPixel(15, 16), kWhite);
        EXPECT_GT(CountOtherThan(bitmap, kWhite, 0, 0, 100, 32), 0);
    }
}

// A rising step begins at the corner pixel its level line ended short of,
// whether the chunk ends there, elsewhere or nowhere in the row.
TEST_F(NumericDrawing, SteppedRowKeepsTheCornerAtTheFootOfARisingStep)
{
    PluginEnvironment env;
    const RECT row{0, 0, 60, 70};
    for (std::size_t chunkSize : {1u, 2u}) {
        auto plugin = Styled(CreateDintPlugin, env, 1, 0, 0, 69);
        plugin->GetDisplay().interpolate->SetValue(false);
        plugin->UpdateStates();
        plat::Bitmap bitmap = WhiteBitmap(60, 70);
        plat::DC dc(bitmap);
        // With chunk size 1 the chunk holding the level-10 sample ends before the step, so the
        // corner at column 30 must carry over from one DrawChunk call to the next. With size 2
        // both samples share one chunk.
        RunJob(*plugin, dc, row, Chunked<std::int32_t>({10, 50}, {10, 30}, 50, chunkSize));
        int low = 0, high = 0;
        plugin->ValueToPixel(row, 10.0, &low);
        plugin->ValueToPixel(row, 50.0, &high);
        ASSERT_LT(high, low);
        EXPECT_EQ(bitmap.GetPixel(30, low), 0x000000u) << chunkSize;
        // Column 30 must hold one unbroken run from the high row down to the low row. Columns 10
        // to 29 must hold only the low row.
        EXPECT_EQ(Runs(bitmap, 30, 0, 70), (std::vector<std::pair<int, int>>{{high, low}})) << chunkSize;
        for (int x = 10; x < 30; ++x)
            EXPECT_EQ(Runs(bitmap, x, 0, 70), (std::vector<std::pair<int, int>>{{low, low}})) << x;
    }
}

TEST_F(NumericDrawing, FilledBooleanRowHasNoNotchAtItsEdges)
{
    PluginEnvironment env;
    const RECT row{0, 0, 100, 32};
    auto plugin = Styled(CreateBoolPlugin, env, 1, 0, 0, 1);
    plugin->GetFillProperty()->SetValue(true);
    plugin->GetFillColorProperty()->SetColor(0x00C000);
    plugin->UpdateStates();
    // Size 1 splits at every edge, size 3 splits after the samples at times 30 and 60, and size 8
    // keeps all seven samples in one chunk. The edges must look the same in every case.
    for (std::size_t chunkSize : {1u, 3u, 8u}) {
        plat::Bitmap bitmap = WhiteBitmap(100, 32);
        plat::DC dc(bitmap);
        RunJob(*plugin, dc, row,
               Chunked<std::uint8_t>({0, 1, 1, 0, 1, 0, 1}, {10, 20, 30, 40, 50, 60, 70}, 90, chunkSize));
        if (chunkSize == 1)
            bitmap.SaveAsPng(OutputPath("bool-filled-edges.png"));
        // The levels as drawn where they hold: low at column 15, high at 25.
        const auto lowRuns = Runs(bitmap, 15, 0, 32), highRuns = Runs(bitmap, 25, 0, 32);
        ASSERT_EQ(lowRuns.size(), 1u);
        ASSERT_FALSE(highRuns.empty());
        // The level rows are read back from the bitmap, since ValueToPixel answers false for the
        // Boolean plug-in in the tree tests.
        const int low = lowRuns.front().first, high = highRuns.front().first;
        ASSERT_LT(high, low);
        // Each edge is one unbroken line from the low to the high level, its
        // foot included.
        for (int x : {20, 40, 50, 60, 70}) {
            EXPECT_EQ(bitmap.GetPixel(x, low), 0x000000u) << x << " chunk " << chunkSize;
            EXPECT_EQ(bitmap.GetPixel(x, high), 0x000000u) << x << " chunk " << chunkSize;
            // No white pixel between the two levels means the fill meets each edge with no gap.
            for (int y = high; y <= low; ++y)
                EXPECT_NE(bitmap.GetPixel(x, y), kWhite) << x << "," << y << " chunk " << chunkSize;
        }
    }
}

TEST_F(NumericDrawing, AJobDrawsWithTheValuesItStartedWith)
{
    PluginEnvironment env;
    auto plugin = Styled(CreateIntPlugin, env, 1, 0, 0, 10);
    plat::Bitmap bitmap = WhiteBitmap(100, 40);
    plat::DC dc(bitmap);
    const RECT row{0, 0, 100, 40};
    const auto chunks = Chunked<std::int16_t>({5, 5}, {0, 50}, 99, 8);
    // The context is made before the edits, so it holds the black line, style 1 and the
    // interpolate setting that Styled left.
    void* context = plugin->CreateDrawContext(dc, row, 0, 0, 1.0, false, 0, L"", nullptr);
    // The user edits while the job runs.
    plugin->GetDisplay().lineColor->SetColor(0x0000FF);
    plugin->GetDisplay().interpolate->SetValue(true);
    plugin->GetDisplay().lineStyle->SetSelectedIndex(0);
    plugin->UpdateStates();
    EXPECT_EQ(plugin->DrawChunk(dc, context, 0, chunks[0].values.data(), 2 * sizeof(std::int16_t),
                                chunks[0].times.data(), 2),
              1);
    const std::int64_t end[1] = {0};
    // A call with no values and zero samples ends the pass and answers 2, like the end pass in
    // RunJob's sequences.
    EXPECT_EQ(plugin->DrawChunk(dc, context, 0, nullptr, 0, end, 0), 2);
    plugin->FreeDrawContext(context);
    int y = 0;
    plugin->ValueToPixel(row, 5.0, &y);
    // Level 5 at column 25 is still drawn in black, not in the 0x0000FF set mid-job.
    EXPECT_EQ(bitmap.GetPixel(25, y), 0x000000u);

    // The next job sees the edit: no line at all.
    plat::Bitmap next = WhiteBitmap(100, 40);
    plat::DC nextDc(next);
    // The edited style 0 now takes effect. No 1 answers come back and the bitmap stays white.
    EXPECT_EQ(RunJob(*plugin, nextDc, row, chunks), (std::vector<int>{2, 3}));
    EXPECT_EQ(CountOtherThan(next, kWhite, 0, 0, 100, 40), 0);
}

TEST_F(NumericDrawing, EnumerationRowSpansTheTableRange)
{
    PluginEnvironment env;
    env.LoadTables("<EnumTypeDefinition><Name>T</Name><Mapping>"
                   "<Entry><Min>0</Min><Max>100</Max><A>0.1</A><B>0</B></Entry></Mapping></EnumTypeDefinition>");
    auto plugin = Styled(CreateWordPlugin, env, 1, 0, 500, 600);
    // Index 1 is the table loaded above. Index 0 is the single entry offered when no table exists.
    plugin->GetEnumerationProperty()->SelectIndex(1);
    plugin->UpdateStates();
    const RECT row{0, 0, 60, 50};
    plat::Bitmap bitmap = WhiteBitmap(60, 50);
    plat::DC dc(bitmap);
    // Raw 100 is 10.0, the top of the table's range [0, 10].
    RunJob(*plugin, dc, row, Chunked<std::uint16_t>({100, 100}, {0, 30}, 59, 8));
    // The table maps raw values as A * raw + B, so 100 gives 10.0. The manual range 500 to 600
    // from Styled is not used, and 10.0 lands at row 4 from the row's top.
    EXPECT_EQ(bitmap.GetPixel(20, row.top + 4), 0x000000u);
}

TEST_F(NumericDrawing, ARowWithoutScaleShowsItsValuesOnTheMiddleLine)
{
    PluginEnvironment env;
    env.LoadTables("<EnumTypeDefinition><Name>Zero</Name><Mapping>"
                   "<Entry><Min>0</Min><Max>9</Max><A>0</A><B>0</B></Entry></Mapping></EnumTypeDefinition>");
    auto plugin = Styled(CreateWordPlugin, env, 1, 0, 0, 10);
    plugin->GetEnumerationProperty()->SelectIndex(1);
    plugin->UpdateStates();
    const RECT row{0, 0, 60, 50};
    plat::Bitmap bitmap = WhiteBitmap(60, 50);
    plat::DC dc(bitmap);
    RunJob(*plugin, dc, row, Chunked<std::uint16_t>({3, 7}, {0, 30}, 59, 8));
    int y = 0;
    plugin->ValueToPixel(row, 0.0, &y);
    EXPECT_EQ(bitmap.GetPixel(20, y), 0x000000u);
    // With A = 0 and B = 0 both samples map to 0. So every drawn pixel must lie on the single row
    // that ValueToPixel gives for 0.
    EXPECT_EQ(CountOtherThan(bitmap, kWhite, 0, 0, 60, 50), CountOtherThan(bitmap, kWhite, 0, y, 60, y + 1));
}

TEST_F(NumericDrawing, JobsOnAnotherThreadDrawWhileTheUserEdits)
{
    PluginEnvironment env;
    env.LoadTables("<EnumTypeDefinition><Name>T</Name><Mapping>"
                   "<Entry><Min>0</Min><Max>9</Max><Text>low</Text></Entry></Mapping></EnumTypeDefinition>");
    auto plugin = Styled(CreateIntPlugin, env, 1, 5, -5, 5);
    const RECT row{0, 0, 200, 60};
    std::vector<std::int16_t> values;
    std::vector<std::int64_t> stamps;
    for (int i = 0; i < 400; ++i) {
        // The values cycle through -4 to 4 inside the range -5 to 5. Each time stamp is shared by
        // two samples.
        values.push_back(static_cast<std::int16_t>(i % 9 - 4));
        stamps.push_back(i / 2);
    }
    const auto chunks = Chunked(values, stamps, 200, 64);
    std::atomic<bool> stop{false};
    std::atomic<int> jobs{0};
    // Only the drawer thread writes finished, and the main thread reads it only after join.
    int finished = 0;
    // As the window's worker does, the drawer uses colours taken here.
    const plat::SysColorTable colours = plat::SysColorTable::Take();
    std::thread drawer([&] {
        // The scope keeps the taken colour table in place for the drawer thread's whole loop of
        // jobs.
        const plat::SysColorTable::Scope scope(colours);
        plat::Bitmap bitmap = WhiteBitmap(200, 60);
        plat::DC dc(bitmap);
        while (!stop.load()) {
            finished += RunJob(*plugin, dc, row, chunks).back() == 3;
            ++jobs;
        }
    });
    const CNumericDisplayProperties& d = plugin->GetDisplay();
    // Edits run at least 400 times and go on until the drawer has counted three jobs, so edits
    // overlap several whole jobs.
    for (int i = 0; i < 400 || jobs < 3; ++i) {
        // Reference line lists range from 0 to 39 copies of one value between -3 and 3. The
        // colour, style index, interpolation and enumeration change on every pass.
        d.referenceLines->SetValues(std::vector<double>(static_cast<std::size_t>(i % 40), i % 7 - 3.0));
        d.lineColor->SetColor(static_cast<COLORREF>(i * 4099));
        d.lineStyle->SetSelectedIndex(i % 5);
        d.interpolate->SetValue(i % 2 == 0);
        plugin->GetEnumerationProperty()->SelectIndex(i % 2);
        plugin->UpdateStates();
    }
    stop = true;
    drawer.join();
    // Every job, however it was edited mid-way, must end with the answer 3.
    EXPECT_EQ(finished, jobs);
}

} // namespace
