#pragma once
// The drawing state of one signal row while a numeric or alarm signal is
// drawn into it chunk by chunk: rectangle, value and time mapping, tools, the
// open polyline, the pending pixel column and the marker rows of that column.
// The typed column values and the plotting loops are in CSamplePlotContext.

#include "signals/renderer/Bitmap.h"
#include "signals/renderer/Brush.h"
#include "signals/renderer/Pen.h"
#include "signals/renderer/Polyline.h"
#include "signals/renderer/Renderer.h"
#include "signals/renderer/SampleMarker.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

// Bit 62 of a stored time stamp marks a sample without value.
constexpr std::int64_t SampleNoValueBit = 0x4000000000000000LL;
constexpr std::int64_t SampleTimeMask = ~SampleNoValueBit;

class PlotDrawContext {
public:
    // The line loop that a pass ran; its finishing step runs it once more.
    enum class LineLoop { Interpolated, Stepped, FilledStepped };

    struct RowStamp {
        std::int32_t row;
        std::int64_t stamp;
    };

    // margin: blank pixel rows kept above valueMax and below valueMin.
    PlotDrawContext(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                    std::int32_t margin, double valueMin, double valueMax, double originX,
                    std::int64_t originTime, double timeScale,
                    std::unique_ptr<plotting::renderer::SampleMarker> marker,
                    std::unique_ptr<plotting::renderer::Pen> linePen,
                    std::unique_ptr<plotting::renderer::Brush> fillBrush);
    virtual ~PlotDrawContext();
    PlotDrawContext(const PlotDrawContext&) = delete;
    PlotDrawContext& operator=(const PlotDrawContext&) = delete;

    // The one pixel rule: a + 0.5 truncated toward zero, or a + 0.5 itself
    // when that is NaN or outside the 32-bit range.
    static float Snap(double a)
    {
        const double r = a + 0.5;
        if (!(r > -2147483649.0 && r < 2147483648.0))
            return static_cast<float>(r);
        return static_cast<float>(static_cast<std::int32_t>(r));
    }

    float ValueToRow(double value) const
    {
        return baseY - Snap((value - valueMin) * valueScale);
    }
    float TimeToColumn(std::int64_t stamp) const
    {
        // Wrapping subtraction: the difference of two valid stamps always fits.
        const auto diff = static_cast<std::int64_t>(static_cast<std::uint64_t>(stamp & SampleTimeMask) -
                                                    static_cast<std::uint64_t>(originTime));
        return Snap(static_cast<double>(diff) * timeScale + originX);
    }

    // Draws the pending marker column (latest on top for order-sensitive
    // kinds) and empties it.
    void FlushMarkerColumn(plotting::renderer::Renderer& renderer);

    std::int32_t left, top, right, bottom;
    double valueMin;
    double valueScale;
    float baseY;
    double originX;
    std::int64_t originTime;
    std::int64_t tailTime = -1;
    double timeScale;
    std::unique_ptr<plotting::renderer::SampleMarker> marker;
    std::unique_ptr<plotting::renderer::Pen> linePen;
    std::unique_ptr<plotting::renderer::Brush> fillBrush;
    std::unique_ptr<plotting::renderer::Polyline> polyline;
    bool columnPending = false;
    float columnX = 0.0f;
    float fillStartX = 0.0f;
    std::int32_t markerHalf = 0;
    std::int32_t markerLeft = 0, markerRight = 0;
    std::int32_t markerTop = 0, markerBottom = 0;
    std::unique_ptr<plotting::renderer::Bitmap> markerBitmap;
    std::vector<RowStamp> rowStamps;
    std::int64_t stampCounter = 0;

protected:
    // The stamps known to fall in the pending line column: every stamp in
    // [columnStampFirst, columnStampLast] maps to columnX, because columns
    // follow stamps in order. Lets the line loops take the samples of a busy
    // column without mapping each one.
    bool ColumnStampsKnown() const
    {
        return columnStampsX == columnX && columnStampsScale == timeScale && columnStampsOriginX == originX &&
               columnStampsOriginTime == originTime;
    }
    // Finds the stamps of the pending column from one stamp that maps to it.
    void FindColumnStamps(std::int64_t inColumn);

    std::int64_t columnStampFirst = 0;
    std::int64_t columnStampLast = -1;

    // On screen the marker is drawn once into a stamp bitmap; when printing
    // every marker is drawn as a shape.
    void PrepareMarkerStamp(plotting::renderer::Renderer& renderer, bool printing);

    // Enters a valued sample into the marker column (rows and columns outside
    // the marker bounds are skipped); false when it lies past the right edge
    // and the loop must stop.
    bool MarkSample(plotting::renderer::Renderer& renderer, double value, std::int64_t stamp)
    {
        const float y = ValueToRow(value);
        if (!(y >= static_cast<float>(markerTop) && y < static_cast<float>(markerBottom)))
            return true;
        const float x = TimeToColumn(stamp);
        if (x < static_cast<float>(markerLeft))
            return true;
        if (columnPending && x > columnX)
            FlushMarkerColumn(renderer);
        rowStamps[static_cast<std::size_t>(static_cast<std::int32_t>(y) - markerTop)].stamp = ++stampCounter;
        columnPending = true;
        columnX = x;
        return !(x > static_cast<float>(markerRight));
    }

private:
    // The column and mapping that the column's stamps were found for.
    float columnStampsX = std::numeric_limits<float>::quiet_NaN();
    double columnStampsScale = 0.0;
    double columnStampsOriginX = 0.0;
    std::int64_t columnStampsOriginTime = 0;
};
