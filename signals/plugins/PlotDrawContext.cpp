/*
 * Sets up and releases a row's drawing state and runs the marker and column helpers that the
 * plotting loops call. The constructor derives the value-to-row scale and the marker bounds, and
 * fills the row table so that entry i stands for row markerTop + i. MarkSample stamps entries of
 * that table, FlushMarkerColumn draws the stamped rows at columnX and then restores the table, and
 * FindColumnStamps searches for the last time stamp that still maps to the pending column.
 */
#include "signals/plugins/PlotDrawContext.h"

#include <algorithm>
#include <cmath>

using plotting::renderer::Renderer;

namespace {

// Saturating conversion for bitmap positions of far-away columns.
int ToPixel(float v)
{
    // NaN fails this comparison too, so it saturates to the low bound.
    if (!(v > -1.0e9f))
        return -1000000000;
    if (!(v < 1.0e9f))
        return 1000000000;
    return static_cast<int>(v);
}

} // namespace

// The margin rows are left out at both ends. For example, top 0, bottom 101 and margin 5 give
// valueScale = 90 / (valueMax - valueMin) and baseY 95, so valueMin lands on row 95 and valueMax
// on row 5.
PlotDrawContext::PlotDrawContext(std::int32_t left_, std::int32_t top_, std::int32_t right_, std::int32_t bottom_,
                                 std::int32_t margin, double valueMin_, double valueMax, double originX_,
                                 std::int64_t originTime_, double timeScale_,
                                 std::unique_ptr<plotting::renderer::SampleMarker> marker_,
                                 std::unique_ptr<plotting::renderer::Pen> linePen_,
                                 std::unique_ptr<plotting::renderer::Brush> fillBrush_)
    : left(left_), top(top_), right(right_), bottom(bottom_), valueMin(valueMin_),
      valueScale(static_cast<double>(bottom_ - 2 * margin - top_ - 1) / (valueMax - valueMin_)),
      baseY(static_cast<float>(bottom_ - margin - 1)), originX(originX_), originTime(originTime_),
      timeScale(timeScale_), marker(std::move(marker_)), linePen(std::move(linePen_)),
      fillBrush(std::move(fillBrush_))
{
    // The marker size is a user setting; keep absurd values from turning
    // into an absurd row table.
    const float size = marker ? marker->GetSize() : 0.0f;
    // A missing or non-positive size gives no marker margin. Size 7.3 rounds up to 8, so
    // markerHalf is 4 and the marker bounds grow by 4 pixels on each side.
    const float ceiled = size > 0.0f ? std::min(std::ceil(size), 1024.0f) : 0.0f;
    markerHalf = static_cast<std::int32_t>(ceiled) / 2;
    markerLeft = left - markerHalf;
    markerRight = right + markerHalf;
    markerTop = top - markerHalf;
    markerBottom = bottom + markerHalf;
    const std::int32_t rows = std::max(markerBottom - markerTop, 0);
    rowStamps.resize(static_cast<std::size_t>(rows));
    for (std::int32_t i = 0; i < rows; ++i)
        rowStamps[static_cast<std::size_t>(i)] = {i, 0};
}

PlotDrawContext::~PlotDrawContext()
{
    // Release order: polyline, stamp bitmap, row table, brush, pen, marker.
    polyline.reset();
    markerBitmap.reset();
    // Swapping with an empty vector frees the table's storage at this point in the order.
    // Otherwise members are destroyed in reverse declaration order, which frees the row table and
    // the stamp bitmap before the polyline.
    std::vector<RowStamp>().swap(rowStamps);
    fillBrush.reset();
    linePen.reset();
    marker.reset();
}

void PlotDrawContext::PrepareMarkerStamp(Renderer& renderer, bool printing)
{
    if (markerBitmap || printing || !marker)
        return;
    // The side is odd and the marker is drawn at its centre (markerHalf, markerHalf), so drawing
    // the bitmap at x - markerHalf, y - markerHalf centres it on the sample.
    const int side = 2 * markerHalf + 1;
    const COLORREF key = marker->GetKeyColour();
    markerBitmap = renderer.CreateBitmap(side, side, &key);
    marker->Draw(markerBitmap->GetRenderer(), static_cast<float>(markerHalf), static_cast<float>(markerHalf));
}

void PlotDrawContext::FlushMarkerColumn(Renderer& renderer)
{
    if (!columnPending)
        return;
    // Sorting by stamp puts empty rows first and draws later samples over earlier ones. It also
    // reorders the table, which is why each entry carries its own row.
    if (marker && marker->IsOrderSensitive())
        std::sort(rowStamps.begin(), rowStamps.end(),
                  [](const RowStamp& a, const RowStamp& b) { return a.stamp < b.stamp; });
    const int stampX = ToPixel(columnX) - markerHalf;
    for (std::size_t i = 0; i < rowStamps.size(); ++i) {
        RowStamp& entry = rowStamps[i];
        if (entry.stamp != 0) {
            const std::int32_t y = entry.row + markerTop;
            if (markerBitmap)
                renderer.DrawBitmap(stampX, y - markerHalf, markerBitmap.get());
            else if (marker)
                marker->Draw(&renderer, columnX, static_cast<float>(y));
        }
        // Restores entry i to row i with stamp 0; MarkSample relies on this when it indexes the
        // table by row - markerTop.
        entry = {static_cast<std::int32_t>(i), 0};
    }
    columnPending = false;
}

void PlotDrawContext::FindColumnStamps(std::int64_t inColumn)
{
    columnStampsX = columnX;
    columnStampsScale = timeScale;
    columnStampsOriginX = originX;
    columnStampsOriginTime = originTime;
    // The result defaults to inColumn alone, and the mapping is recorded first, so
    // ColumnStampsKnown holds even after an early return.
    columnStampFirst = inColumn;
    columnStampLast = inColumn;
    constexpr std::int64_t kLastStamp = SampleNoValueBit - 1;
    if (!(timeScale > 0.0) || inColumn < 0 || std::isnan(columnX))
        return;
    // Stamps from inColumn on map to columnX or to columns further right.
    const auto inside = [this](std::int64_t stamp) { return !(TimeToColumn(stamp) > columnX); };

    // Start next to where the column's right half-pixel ends, then bracket
    // the last stamp inside by doubling steps and narrow it down.
    const double estimate =
        static_cast<double>(originTime) + (static_cast<double>(columnX) + 0.5 - originX) / timeScale;
    std::int64_t guess = inColumn;
    // Example: originTime 1000, originX 0, timeScale 0.01 and columnX 3 give an estimate of 1350.
    // Stamp 1349 maps to 3.99, which snaps to 3, while 1350 maps to 4, so the search must end with
    // lo at 1349.
    if (!(estimate < static_cast<double>(kLastStamp)))
        guess = kLastStamp;
    else if (estimate > static_cast<double>(inColumn))
        guess = static_cast<std::int64_t>(estimate);
    std::int64_t lo = inColumn; // inside
    std::int64_t hi = 0;        // outside
    if (inside(guess)) {
        lo = guess;
        for (std::int64_t step = 1;; step *= 2) {
            // Checked before computing lo + step, so the sum never passes kLastStamp and never
            // overflows.
            if (lo > kLastStamp - step) {
                if (inside(kLastStamp)) {
                    columnStampLast = kLastStamp;
                    return;
                }
                hi = kLastStamp;
                break;
            }
            if (!inside(lo + step)) {
                hi = lo + step;
                break;
            }
            lo += step;
        }
    } else {
        hi = guess;
        for (std::int64_t step = 1;; step *= 2) {
            // Once the gap is no larger than the step, lo keeps inColumn, which is known to be
            // inside.
            if (hi - lo <= step)
                break;
            if (inside(hi - step)) {
                lo = hi - step;
                break;
            }
            hi -= step;
        }
    }
    // Binary search that keeps lo inside and hi outside. In the example, hi 1350 and lo 1349
    // already end it.
    while (hi - lo > 1) {
        const std::int64_t middle = lo + (hi - lo) / 2;
        (inside(middle) ? lo : hi) = middle;
    }
    columnStampLast = lo;
}
