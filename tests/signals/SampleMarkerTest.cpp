/*
 * Drives SampleMarker against a RecordingRenderer, which keeps every drawing call. The tests check
 * the key colour and adjusted kind chosen at construction, the exact calls each kind makes for one
 * size and centre, and what very small sizes draw. Describe turns the recorded calls into one
 * string, so a whole drawing is compared at once.
 */
#include "RecordingRenderer.h"

#include "signals/renderer/SampleMarker.h"

#include <gtest/gtest.h>

using plotting::renderer::SampleMarker;
using testing_render::Call;
using testing_render::RecordingRenderer;

namespace {

// COLORREF keeps red in the low byte, so 0x0000FF is red and 0xFF0000 is blue. Describe prints
// these raw values, which is why red appears as #0000FF.
constexpr COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kBlack = 0, kWhite = 0xFFFFFF;

// Formats each call as op(x,y,w,h #colour) followed by a blank. For lines the four numbers are the
// two end points, as the expected strings below show.
std::string Describe(const std::vector<Call>& calls)
{
    std::string out;
    char buffer[96];
    for (const Call& c : calls) {
        std::snprintf(buffer, sizeof buffer, "%s(%g,%g,%g,%g #%06X) ", c.op.c_str(), c.x, c.y, c.w, c.h, c.colour);
        out += buffer;
    }
    return out;
}

} // namespace

TEST(SampleMarker, KeyColourIsThePrimaryFarthestFromBothColours)
{
    struct Row {
        COLORREF marker, fill;
        int kind;
        COLORREF key;
        int adjustedKind;
    };
    // Blue wins any tie, then green. A kind whose outline and fill would look alike collapses to
    // the solid kind: 6 with black on black becomes 7, and 9 with red on red becomes 10.
    const Row rows[] = {
        {kRed, kBlue, 6, kGreen, 6},     // red and blue are taken
        {kBlack, kBlack, 6, kBlue, 7},   // all tie: blue first
        {kRed, kRed, 1, kBlue, 1},       // green and blue tie: blue
        {kBlue, kBlue, 1, kGreen, 1},    // red and green tie: green
        {kBlue, kGreen, 2, kRed, 2},
        {kWhite, kBlack, 5, kBlue, 7},   // white inside a white outline is a disc
        {kRed, kGreen, 8, kBlue, 8},     // kind 8 fills white, not with the fill colour
        {kRed, kRed, 9, kBlue, 10},
        {kRed, kGreen, 10, kBlue, 10},   // kind 10 fills in the marker colour
    };
    for (const Row& row : rows) {
        RecordingRenderer renderer;
        SampleMarker marker(&renderer, row.marker, row.fill, row.kind, 5.0f);
        EXPECT_EQ(marker.GetKeyColour(), row.key) << row.marker << "/" << row.fill << "/" << row.kind;
        EXPECT_EQ(marker.GetKind(), row.adjustedKind) << row.kind;
        // Only kinds 6 and 9 report order sensitivity. These are the two kinds that draw with the
        // fill colour in the expected strings.
        EXPECT_EQ(marker.IsOrderSensitive(), row.adjustedKind == 6 || row.adjustedKind == 9);
    }
}

TEST(SampleMarker, EachKindDrawsItsShapeCentredOnThePoint)
{
    // Size 7: r = 3, q = 2; centre (10, 20); marker red, fill green.
    const std::pair<int, std::string> expected[] = {
        {1, "line(7,17,13,23 #0000FF) line(13,17,7,23 #0000FF) "},
        {2, "line(8,18,12,22 #0000FF) line(12,18,8,22 #0000FF) line(13,20,7,20 #0000FF) line(10,17,10,23 #0000FF) "},
        {3, "line(13,20,7,20 #0000FF) line(10,17,10,23 #0000FF) "},
        {4, "line(10,17,10,23 #0000FF) "},
        {5, "fillellipse(7.5,17.5,6,6 #FFFFFF) ellipse(7,17,7,7 #0000FF) "},
        {6, "fillellipse(7.5,17.5,6,6 #00FF00) ellipse(7,17,7,7 #0000FF) "},
        {7, "fillellipse(7,17,7,7 #0000FF) "},
        {8, "rect(7,17,7,7 #0000FF) fillrect(8,18,5,5 #FFFFFF) "},
        {9, "rect(7,17,7,7 #0000FF) fillrect(8,18,5,5 #00FF00) "},
        {10, "fillrect(7,17,7,7 #0000FF) "},
        {0, ""},
        {11, ""},
    };
    // With size 7 the outer strokes run from 10-3 to 10+3, so 7 to 13. Kind 2 adds a diagonal
    // cross of half-width 2, from 8 to 12. Circles and squares take a 7-wide box at (7,17), and a
    // square's inner fill sits one unit in, at (8,18). Kinds 0 and 11 draw nothing.
    for (const auto& [kind, calls] : expected) {
        RecordingRenderer renderer;
        SampleMarker marker(&renderer, kRed, kGreen, kind, 7.0f);
        marker.Draw(&renderer, 10.0f, 20.0f);
        EXPECT_EQ(Describe(renderer.calls), calls) << "kind " << kind;
    }
}

TEST(SampleMarker, TinySizesShrinkOrDrawNothing)
{
    RecordingRenderer renderer;
    SampleMarker cross(&renderer, kRed, kGreen, 1, 1.0f);
    cross.Draw(&renderer, 4.0f, 4.0f);
    ASSERT_EQ(renderer.calls.size(), 2u);
    // With size 1 the cross still draws a stroke, running from 3.999 to 4.001 across the centre 4.
    EXPECT_NEAR(renderer.calls[0].x, 3.999f, 1e-5);
    EXPECT_NEAR(renderer.calls[0].w, 4.001f, 1e-5);

    RecordingRenderer circleRenderer;
    SampleMarker circle(&circleRenderer, kRed, kGreen, 5, 1.0f);
    circle.Draw(&circleRenderer, 4.0f, 4.0f);
    ASSERT_EQ(circleRenderer.calls.size(), 2u);
    EXPECT_EQ(circleRenderer.calls[0].w, 0.0f); // inner fill of size 0
    EXPECT_EQ(circleRenderer.calls[1].op, "ellipse");

    RecordingRenderer none;
    // At size 0.5 a solid square makes no call at all.
    SampleMarker small(&none, kRed, kGreen, 10, 0.5f);
    small.Draw(&none, 4.0f, 4.0f);
    EXPECT_TRUE(none.calls.empty());
}
