/*
 * Checks that one row job, stepped by hand against a 400×100 bitmap, draws a signal's curve only
 * inside the row rectangle it was given. The test writes a one-signal trace, opens it and builds
 * the job with a scale that maps the whole sample span onto the bitmap's width. It calls Step
 * until the job reports it is done, then counts non-paper pixels inside and outside the row.
 * Finally it checks that the ink slopes the way a rising ramp should.
 */
#include "DocumentTestSupport.h"

#include "kelvora-app/views/graph/CVisGraphJob.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/MessageLoop.h"

#include <cstdint>
#include <string>
#include <vector>
#include "TestPaths.h"

using namespace app_test;

namespace {

class VisGraphJobTest : public ScratchFolder {
protected:
    static void SetUpTestSuite() { plat::InitUi(); }

    TestHost host;
    MessageBoxes boxes;
};

TEST_F(VisGraphJobTest, RowIsDrawnByItsPlugInInsideItsRectangleOnly)
{
    // A rising ramp of 20000 samples, 1 ms apart.
    std::vector<std::int64_t> times;
    // Times are in nanoseconds, so 20000 samples 1 ms apart span 19999 ms from a first time that
    // is not zero.
    for (std::int64_t i = 0; i < 20000; ++i)
        times.push_back(1000000000 + i * 1000000);
    const auto path = Path("ramp.kvtrace");
    WriteTrace(path, {{L"a", {times}}});
    OpenDocument document;
    ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
    ASSERT_EQ(document->GetSignals().size(), 1u);
    CSignal* signal = document->GetSignals()[0];

    const COLORREF paper = RGB(255, 255, 255);
    plat::Bitmap image(400, 100);
    plat::DC dc(image);
    dc.FillSolidRect(RECT{0, 0, 400, 100}, paper);
    const RECT row{0, 10, 400, 60};
    // Pixels per nanosecond: 400 / 19'999'000'000 ≈ 2.0e-8, so the last sample falls at about x =
    // 400.
    const double scale = 400.0 / double(times.back() - times.front());
    // The visible start lies one nanosecond before the first sample, so that sample maps to a
    // small positive x rather than sitting on the left edge.
    CVisGraphJob job(signal, 0, RECT{0, 0, 400, 100}, row, scale, times.front() - 1, false, path.wstring(),
                     signal->ReadSettingsBlock());

    int steps = 0;
    // Step answers true once the row is complete; the step cap turns a job that never finishes
    // into a failed assertion rather than a hang.
    while (!job.Step(dc) && steps < 100000)
        ++steps;
    ASSERT_LT(steps, 100000) << "the plug-in finished the row";

    int inside = 0;
    int outside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 400; ++x)
            if (image.GetPixel(x, y) != paper)
                ++(y >= row.top && y < row.bottom ? inside : outside);
    EXPECT_GT(inside, 200) << "the ramp crosses the row";
    EXPECT_EQ(outside, 0);
    // A ramp: ink near the bottom at the left and near the top at the right.
    auto inkInColumn = [&](int x, int from, int to) {
        for (int y = from; y < to; ++y)
            if (image.GetPixel(x, y) != paper)
                return true;
        return false;
    };
    // y grows downward, so a rising ramp leaves ink in the lower half of the row (35..59) near x =
    // 5 and in the upper half (10..34) near x = 394.
    EXPECT_TRUE(inkInColumn(5, 35, 60));
    EXPECT_TRUE(inkInColumn(394, 10, 35));
    image.SaveAsPng(kvtest::PicturePath("graph-row-job.png"));
}

} // namespace
