// Sample markers of the GDI back end as the marker loop draws them: on paper
// at each sample, on screen through a stamp bitmap. Both must give the same
// shape.

#include "RenderTestSupport.h"

#include "platform/MessageLoop.h"
#include "signals/plugins/CSamplePlotContext.h"
#include "signals/renderer/GdiRenderer.h"
#include "signals/renderer/SampleMarker.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace testing_render;

namespace {

constexpr int kCell = 16;
constexpr COLORREF kMarker = 0x0000FF;
constexpr COLORREF kFill = 0x00A000;
const float kSizes[] = {1.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 9.0f, 11.0f};
constexpr int kSizeCount = static_cast<int>(std::size(kSizes));

// One marker of each kind (columns) and size (rows), each at the centre of
// its cell, drawn through the marker loop of a row covering the bitmap.
void DrawMarkerTable(plat::DC& dc)
{
    const int width = 10 * kCell, height = kSizeCount * kCell;
    plotting::renderer::GdiRenderer r(&dc);
    for (int kind = 1; kind <= 10; ++kind) {
        for (int s = 0; s < kSizeCount; ++s) {
            CSamplePlotContext<double> context(
                0, 0, width, height, 0, 0.0, height - 1.0, 0.0, 0, 1.0,
                std::make_unique<plotting::renderer::SampleMarker>(&r, kMarker, kFill, kind, kSizes[s]),
                r.CreatePen(0, 1, 1.0f), nullptr);
            const int x = (kind - 1) * kCell + kCell / 2, y = s * kCell + kCell / 2;
            const double value = height - 1.0 - y; // lands on row y
            const std::int64_t times[] = {x, x + 1};
            EXPECT_TRUE(context.DrawMarkers(r, &value, times, 1, dc.IsPrinting()));
            context.FlushMarkerColumn(r);
        }
    }
}

class MarkerStamps : public ::testing::Test {
protected:
    void SetUp() override { plat::InitUi(); }
};

TEST_F(MarkerStamps, PaperShowsTheShapesOfTheScreenStamps)
{
    const int width = 10 * kCell, height = kSizeCount * kCell;
    plat::Bitmap screen = WhiteBitmap(width, height), paper = WhiteBitmap(width, height);
    {
        plat::DC dc(screen);
        DrawMarkerTable(dc);
    }
    {
        PrinterDC dc(paper);
        DrawMarkerTable(dc);
    }
    plat::Bitmap both = WhiteBitmap(width, 2 * height + 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            both.SetPixel(x, y, screen.GetPixel(x, y));
            both.SetPixel(x, height + 4 + y, paper.GetPixel(x, y));
        }
    EXPECT_TRUE(Zoomed(both, 4).SaveAsPng(OutputPath("marker-kinds-print.png")));

    for (int kind = 1; kind <= 10; ++kind) {
        for (int s = 0; s < kSizeCount; ++s) {
            const int left = (kind - 1) * kCell, top = s * kCell;
            const std::string name = "kind " + std::to_string(kind) + " size " + std::to_string(kSizes[s]);
            EXPECT_GT(CountOtherThan(screen, kWhite, left, top, left + kCell, top + kCell), 0) << name;
            // Paper fills one row less (printer fills leave out their bottom
            // row): kinds 9 and 10 lose the lowest row of their fill colour.
            std::set<int> rowsDiffering;
            for (int y = top; y < top + kCell; ++y)
                for (int x = left; x < left + kCell; ++x)
                    if (paper.GetPixel(x, y) != screen.GetPixel(x, y)) {
                        rowsDiffering.insert(y);
                        EXPECT_EQ(paper.GetPixel(x, y), kWhite) << name;
                    }
            std::set<int> expected;
            if (kind == 9 || kind == 10) {
                const COLORREF fill = kind == 9 ? kFill : kMarker;
                int lowestFillRow = -1;
                for (int y = top; y < top + kCell; ++y)
                    for (int x = left; x < left + kCell; ++x)
                        if (screen.GetPixel(x, y) == fill)
                            lowestFillRow = y;
                if (lowestFillRow >= 0)
                    expected.insert(lowestFillRow);
            }
            EXPECT_EQ(rowsDiffering, expected) << name;
        }
    }
}

TEST_F(MarkerStamps, OddSizedMarkersAreSymmetricAboutTheirCentre)
{
    const int width = 10 * kCell, height = kSizeCount * kCell;
    plat::Bitmap screen = WhiteBitmap(width, height);
    {
        plat::DC dc(screen);
        DrawMarkerTable(dc);
    }
    for (int kind = 1; kind <= 10; ++kind) {
        // The inner fill of kind 6 is placed half a pixel off by design.
        if (kind == 6)
            continue;
        for (int s = 0; s < kSizeCount; ++s) {
            if (static_cast<int>(kSizes[s]) % 2 == 0)
                continue;
            const int cx = (kind - 1) * kCell + kCell / 2, cy = s * kCell + kCell / 2;
            int asymmetric = 0;
            for (int dy = -kCell / 2; dy < kCell / 2; ++dy)
                for (int dx = -kCell / 2 + 1; dx < kCell / 2; ++dx) {
                    const COLORREF c = screen.GetPixel(cx + dx, cy + dy);
                    asymmetric += c != screen.GetPixel(cx - dx, cy + dy);
                    if (dy > -kCell / 2)
                        asymmetric += c != screen.GetPixel(cx + dx, cy - dy);
                }
            EXPECT_EQ(asymmetric, 0) << "kind " << kind << " size " << kSizes[s];
        }
    }
    // The upright cross of size 5: arms of two pixels on each side.
    const int cx = 2 * kCell + kCell / 2, cy = 3 * kCell + kCell / 2;
    for (int d = -3; d <= 3; ++d) {
        EXPECT_EQ(screen.GetPixel(cx + d, cy) == kMarker, std::abs(d) <= 2) << d;
        EXPECT_EQ(screen.GetPixel(cx, cy + d) == kMarker, std::abs(d) <= 2) << d;
    }
}

} // namespace
