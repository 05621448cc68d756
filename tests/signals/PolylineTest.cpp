/*
 * Tests how Polyline clips a running line to a 100 × 50 box. Points are fed one at a time through
 * LineTo, and the visible stretches collect into recording segments. A segment closes when the
 * line leaves the box. A new segment opens on re-entry, and its start length is the distance
 * travelled so far, hidden stretches included. Infinite coordinates are taken as large finite rows
 * before clipping.
 */
#include "RecordingRenderer.h"

#include "signals/renderer/Polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using plotting::renderer::Polyline;
using testing_render::MakeRecordingSegment;
using testing_render::Point;
using testing_render::RecordingSegment;

namespace {

// The box runs from (0, 0) to (100, 50), and its segments are recording segments whose points the
// tests can read.
Polyline MakeBox() { return Polyline(&MakeRecordingSegment, 0.0f, 0.0f, 100.0f, 50.0f); }

const std::vector<Point>& PointsOf(const plotting::renderer::Segment* s)
{
    return static_cast<const RecordingSegment*>(s)->points;
}

} // namespace

TEST(Polyline, FirstPointOnlyStartsTheLine)
{
    Polyline line = MakeBox();
    line.LineTo(10, 10);
    EXPECT_EQ(line.GetOpenSegment(), nullptr);
    EXPECT_EQ(line.GetRunningLength(), 0.0);
    line.LineTo(10, 10); // zero length inside the box: two equal points
    ASSERT_NE(line.GetOpenSegment(), nullptr);
    EXPECT_EQ(PointsOf(line.GetOpenSegment()), (std::vector<Point>{{10, 10}, {10, 10}}));
    line.LineTo(13, 14);
    EXPECT_EQ(PointsOf(line.GetOpenSegment()), (std::vector<Point>{{10, 10}, {10, 10}, {13, 14}}));
    // The step from (10, 10) to (13, 14) has sides 3 and 4, so the length grows by 5.
    EXPECT_DOUBLE_EQ(line.GetRunningLength(), 5.0);
    EXPECT_TRUE(line.GetFinishedSegments().empty());
}

TEST(Polyline, HiddenStretchesCloseSegmentsAndCountInTheNextStartLength)
{
    Polyline line = MakeBox();
    line.LineTo(10, 10);
    line.LineTo(50, 10);
    line.LineTo(150, 10); // leaves through the right edge
    ASSERT_EQ(line.GetFinishedSegments().size(), 1u);
    EXPECT_EQ(line.GetOpenSegment(), nullptr);
    EXPECT_EQ(PointsOf(line.GetFinishedSegments()[0].get()), (std::vector<Point>{{10, 10}, {50, 10}, {100, 10}}));
    EXPECT_EQ(line.GetFinishedSegments()[0]->GetStartLength(), 0.0);

    line.LineTo(150, 40); // wholly outside
    EXPECT_EQ(line.GetOpenSegment(), nullptr);
    // The running length counts hidden stretches too: 40 + 100 on the way out, then 30 outside,
    // gives 170.
    EXPECT_DOUBLE_EQ(line.GetRunningLength(), 170.0);

    line.LineTo(50, 40); // re-enters at x = 100
    ASSERT_NE(line.GetOpenSegment(), nullptr);
    EXPECT_EQ(PointsOf(line.GetOpenSegment()), (std::vector<Point>{{100, 40}, {50, 40}}));
    // The start length is 170 plus the 50 hidden pixels from x = 150 back to the edge at x = 100.
    EXPECT_DOUBLE_EQ(line.GetOpenSegment()->GetStartLength(), 220.0);
    EXPECT_DOUBLE_EQ(line.GetRunningLength(), 270.0);

    auto taken = line.TakeFinishedSegments();
    EXPECT_EQ(taken.size(), 1u);
    EXPECT_TRUE(line.GetFinishedSegments().empty());
}

TEST(Polyline, ClipsDiagonalsThroughCornersAndInfiniteRows)
{
    Polyline line = MakeBox();
    line.LineTo(-50, -25); // enters through the corner region
    line.LineTo(50, 25);
    ASSERT_NE(line.GetOpenSegment(), nullptr);
    const auto& entered = PointsOf(line.GetOpenSegment());
    ASSERT_EQ(entered.size(), 2u);
    EXPECT_FLOAT_EQ(entered[0].x, 0.0f);
    EXPECT_FLOAT_EQ(entered[0].y, 0.0f);
    EXPECT_NEAR(line.GetOpenSegment()->GetStartLength(), std::hypot(50.0, 25.0), 1e-4);

    line.LineTo(60, std::numeric_limits<float>::infinity()); // taken as 100000
    ASSERT_EQ(line.GetFinishedSegments().size(), 1u);
    const auto& left = PointsOf(line.GetFinishedSegments()[0].get());
    EXPECT_FLOAT_EQ(left.back().y, 50.0f);
    // Row 100000 is 99975 below y = 25, so the line reaches the bottom edge, 25 lower, after 10 ×
    // 25 / 99975 pixels of x.
    EXPECT_NEAR(left.back().x, 50.0f + 10.0f * 25.0f / 99975.0f, 1e-4);
    EXPECT_NEAR(line.GetRunningLength(), 2 * std::hypot(50.0, 25.0) + std::hypot(10.0, 99975.0), 1e-2);

    line.LineTo(70, -std::numeric_limits<float>::infinity()); // crosses the whole box upwards
    ASSERT_EQ(line.GetFinishedSegments().size(), 2u);
    const auto& crossing = PointsOf(line.GetFinishedSegments()[1].get());
    ASSERT_EQ(crossing.size(), 2u);
    // From (60, 100000) up to (70, −100000), the line enters at the bottom edge and leaves at the
    // top, which gives a two-point segment.
    EXPECT_FLOAT_EQ(crossing[0].y, 50.0f);
    EXPECT_FLOAT_EQ(crossing[1].y, 0.0f);
}
