#pragma once
// The plotting loops of one signal row, typed by the stored value type T and
// the way its samples turn into numbers. Lines are decimated to at most four
// points per pixel column (join, smallest, largest, last) and markers to one
// per pixel row and column, so the cost follows the row's pixels, not the
// number of samples.
//
// Enumeration tables (the mapped loops) are any type with
// double ToPhysical(std::int64_t raw) const.

#include "signals/plugins/DoubleColumnGroups.h"
#include "signals/plugins/NoopConversion.h"
#include "signals/plugins/PlotDrawContext.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

template <class T, class Conversion = plotting::NoopConversion<T>>
class CSamplePlotContext : public PlotDrawContext {
public:
    using Stored = typename Conversion::Stored;
    using PlotDrawContext::PlotDrawContext;

    // values: count stored samples; times: count + 1 stamps, the last being
    // the stamp that follows the chunk. Each loop answers false when it
    // stopped at the right edge, true when it used every sample.
    bool DrawInterpolatedLine(plotting::renderer::Renderer& renderer, const T* values, const std::int64_t* times,
                              std::int32_t count)
    {
        return RunLine<Join::Interpolated, true>(renderer, values, times, count, PlainValues{});
    }

    bool DrawSteppedLine(plotting::renderer::Renderer& renderer, const T* values, const std::int64_t* times,
                         std::int32_t count)
    {
        return RunLine<Join::Stepped, Conversion::SteppedRowTest>(renderer, values, times, count, PlainValues{});
    }

    // Boolean signals: the area under the level 1 is filled with fillBrush.
    bool DrawFilledSteppedLine(plotting::renderer::Renderer& renderer, const T* values, const std::int64_t* times,
                               std::int32_t count)
    {
        return RunLine<Join::Filled, false>(renderer, values, times, count, PlainValues{});
    }

    template <class Table>
    bool DrawMappedLine(plotting::renderer::Renderer& renderer, const T* values, const std::int64_t* times,
                        std::int32_t count, const Table& table)
    {
        return RunLine<Join::Stepped, false>(renderer, values, times, count, MappedValues<Table>{table});
    }

    // Ends the line pass: closes a pending column, carries the last level on
    // to the stamp that followed the last chunk and ends the polyline.
    void FinishLine(plotting::renderer::Renderer& renderer, LineLoop loop)
    {
        switch (loop) {
        case LineLoop::Interpolated:
            FinishWith<Join::Interpolated, true>(renderer, PlainValues{});
            break;
        case LineLoop::Stepped:
            FinishWith<Join::Stepped, Conversion::SteppedRowTest>(renderer, PlainValues{});
            break;
        case LineLoop::FilledStepped:
            FinishWith<Join::Filled, false>(renderer, PlainValues{});
            break;
        }
    }

    template <class Table>
    void FinishLine(plotting::renderer::Renderer& renderer, const Table& table)
    {
        FinishWith<Join::Stepped, false>(renderer, MappedValues<Table>{table});
    }

    bool DrawMarkers(plotting::renderer::Renderer& renderer, const T* values, const std::int64_t* times,
                     std::int32_t count, bool printing)
    {
        return RunMarkers(renderer, values, times, count, printing, PlainValues{});
    }

    template <class Table>
    bool DrawMappedMarkers(plotting::renderer::Renderer& renderer, const T* values, const std::int64_t* times,
                           std::int32_t count, bool printing, const Table& table)
    {
        return RunMarkers(renderer, values, times, count, printing, MappedValues<Table>{table});
    }

    // The pending line column (meaningful while columnPending is set).
    Stored columnMin{};
    Stored columnMax{};
    Stored columnLast{};

private:
    enum class Join { Interpolated, Stepped, Filled };

    // Values as the conversion reads them; the column is ordered by the
    // conversion (BCD by decoded value, so negative values order correctly).
    struct PlainValues {
        double Value(Stored s) const { return Conversion::Value(s); }
        bool Less(Stored a, Stored b) const { return Conversion::Less(a, b); }
        bool Differs(Stored a, Stored b) const
        {
            if constexpr (Conversion::ComparesValues)
                return Value(a) != Value(b);
            else
                return a != b;
        }
    };

    // Values through an enumeration table: ordered by the raw stored value,
    // told apart by the physical value.
    template <class Table>
    struct MappedValues {
        const Table& table;
        double Value(Stored s) const { return table.ToPhysical(Conversion::Raw(s)); }
        bool Less(Stored a, Stored b) const { return a < b; }
        bool Differs(Stored a, Stored b) const { return Value(a) != Value(b); }
    };

    template <class Values>
    bool RunMarkers(plotting::renderer::Renderer& renderer, const T* values, const std::int64_t* times,
                    std::int32_t count, bool printing, const Values& read)
    {
        renderer.SetClip(left, top, right, bottom);
        PrepareMarkerStamp(renderer, printing);
        for (std::int32_t i = 0; i < count; ++i) {
            if (times[i] & SampleNoValueBit)
                continue;
            if (!MarkSample(renderer, read.Value(Conversion::Read(values + i)), times[i]))
                return false;
        }
        return true;
    }

    template <Join join, bool rowTest, class Values>
    bool RunLine(plotting::renderer::Renderer& renderer, const T* values, const std::int64_t* times,
                 std::int32_t count, const Values& read)
    {
        renderer.SetClip(left, top, right, bottom);
        tailTime = times[count] & SampleTimeMask;
        const float leftEdge = static_cast<float>(left);
        const float rightEdge = static_cast<float>(right);
        for (std::int32_t i = 0; i < count; ++i) {
            if (columnPending && columnX < rightEdge) {
                i = TakeColumnSamples<rowTest>(values, times, i, count, read);
                if (i == count)
                    break;
            }
            const std::int64_t stamp = times[i];
            float x = TimeToColumn(stamp);
            bool gap = (stamp & SampleNoValueBit) != 0;
            Stored s{};
            if (!gap) {
                s = Conversion::Read(values + i);
                // A row is NaN exactly when its unsnapped offset is.
                if constexpr (rowTest)
                    gap = std::isnan((read.Value(s) - valueMin) * valueScale);
                if (!gap && columnPending && !(x > columnX)) {
                    // Same pixel column: only its extremes and last value move.
                    columnMin = read.Less(s, columnMin) ? s : columnMin;
                    columnMax = read.Less(columnMax, s) ? s : columnMax;
                    columnLast = s;
                    columnX = x;
                    if (x >= rightEdge)
                        return false;
                    continue;
                }
            }
            if (gap)
                x += 0.001f;

            if (columnPending) {
                if (x >= leftEdge)
                    CloseColumn<join>(renderer, x, s, gap, read);
                columnPending = false;
            }

            if (gap) {
                if (polyline) {
                    renderer.FinishPolyline(polyline.get(), linePen.get());
                    polyline.reset();
                }
            } else {
                columnX = x;
                columnLast = s;
                columnMin = s;
                columnMax = s;
                columnPending = true;
            }

            if (x >= rightEdge)
                return false;
        }
        if (polyline)
            renderer.DrawPolyline(polyline.get(), linePen.get());
        return true;
    }

    // Takes the samples from i on that belong to the pending column as the
    // loop would (valued, not a gap row, stamps inside the column) and
    // answers the index of the first one that does not. Only the stamps are
    // compared: columns with many samples cost little more than reading them.
    template <bool rowTest, class Values>
    std::int32_t TakeColumnSamples(const T* values, const std::int64_t* times, std::int32_t i, std::int32_t count,
                                   const Values& read)
    {
        if (!ColumnStampsKnown()) {
            // Searched only for a column that goes on past its first sample.
            const std::int64_t next = times[i];
            if ((next & SampleNoValueBit) != 0 || TimeToColumn(next) != columnX)
                return i;
            FindColumnStamps(next);
        }
        const std::int64_t first = columnStampFirst;
        const std::int64_t last = columnStampLast;
        Stored low = columnMin;
        Stored high = columnMax;
        std::int32_t j = TakeColumnGroups<rowTest>(values, times, i, count, read, low, high);
        for (; j < count; ++j) {
            const std::int64_t stamp = times[j];
            if (stamp < first || stamp > last)
                break;
            const Stored s = Conversion::Read(values + j);
            if constexpr (rowTest) {
                if (std::isnan((read.Value(s) - valueMin) * valueScale))
                    break;
            }
            low = read.Less(s, low) ? s : low;
            high = read.Less(high, s) ? s : high;
        }
        if (j > i) {
            columnMin = low;
            columnMax = high;
            columnLast = Conversion::Read(values + j - 1);
        }
        return j;
    }

    // The bulk of TakeColumnSamples: groups of samples that are all inside
    // the column and valued, with one extreme per lane so that the
    // comparisons do not wait on each other. Stops before the first group
    // that is not whole; the caller goes on one sample at a time from there.
    // Lanes may keep another of two equal values (+0 and -0) than the plain
    // order would; they sit on the same pixel and are not told apart.
    template <bool rowTest, class Values>
    std::int32_t TakeColumnGroups(const T* values, const std::int64_t* times, std::int32_t i, std::int32_t count,
                                  const Values& read, Stored& low, Stored& high)
    {
        constexpr std::int32_t kLanes = 4;
        const std::int64_t first = columnStampFirst;
        const std::int64_t last = columnStampLast;
        if (last < first)
            return i;
        if constexpr (std::is_same_v<Conversion, plotting::NoopConversion<double>> &&
                      std::is_same_v<Values, PlainValues> && plotting::kVectorColumnGroups) {
            using plotting::GroupRowTest;
            using plotting::TakeDoubleColumnGroups;
            switch (plotting::ChooseGroupRowTest(rowTest, valueMin, valueScale)) {
            case GroupRowTest::None:
                return TakeDoubleColumnGroups<GroupRowTest::None>(values, times, i, count, first, last, valueMin,
                                                                  valueScale, low, high);
            case GroupRowTest::Value:
                return TakeDoubleColumnGroups<GroupRowTest::Value>(values, times, i, count, first, last, valueMin,
                                                                   valueScale, low, high);
            case GroupRowTest::RowOffset:
                return TakeDoubleColumnGroups<GroupRowTest::RowOffset>(values, times, i, count, first, last,
                                                                       valueMin, valueScale, low, high);
            }
        }
        const auto firstUnsigned = static_cast<std::uint64_t>(first);
        const std::uint64_t span = static_cast<std::uint64_t>(last) - firstUnsigned;
        // Copies the compiler can keep in registers across the loop.
        const double rowMin = valueMin;
        const double rowScale = valueScale;
        Stored lows[kLanes];
        Stored highs[kLanes];
        for (std::int32_t k = 0; k < kLanes; ++k) {
            lows[k] = low;
            highs[k] = high;
        }
        std::int32_t j = i;
        for (; count - j >= kLanes; j += kLanes) {
            // first <= stamp <= last as one unsigned comparison.
            bool whole = true;
            for (std::int32_t k = 0; k < kLanes; ++k)
                whole &= static_cast<std::uint64_t>(times[j + k]) - firstUnsigned <= span;
            if (!whole)
                break;
            Stored group[kLanes];
            for (std::int32_t k = 0; k < kLanes; ++k)
                group[k] = Conversion::Read(values + j + k);
            if constexpr (rowTest) {
                bool gap = false;
                for (std::int32_t k = 0; k < kLanes; ++k)
                    gap |= std::isnan((read.Value(group[k]) - rowMin) * rowScale);
                if (gap)
                    break;
            }
            for (std::int32_t k = 0; k < kLanes; ++k) {
                lows[k] = read.Less(group[k], lows[k]) ? group[k] : lows[k];
                highs[k] = read.Less(highs[k], group[k]) ? group[k] : highs[k];
            }
        }
        for (std::int32_t k = 0; k < kLanes; ++k) {
            low = read.Less(lows[k], low) ? lows[k] : low;
            high = read.Less(high, highs[k]) ? highs[k] : high;
        }
        return j;
    }

    // Draws the pending column's run (smallest, largest, last) and the join
    // towards the sample at x with the stored value next.
    template <Join join, class Values>
    void CloseColumn(plotting::renderer::Renderer& renderer, float x, Stored next, bool gap, const Values& read)
    {
        if (!polyline)
            polyline = renderer.CreatePolyline();
        float yLast = ValueToRow(read.Value(columnMin));
        polyline->LineTo(columnX, yLast);
        const bool spread = read.Differs(columnMax, columnMin);
        if (spread) {
            yLast = ValueToRow(read.Value(columnMax));
            polyline->LineTo(columnX, yLast);
            if (read.Differs(columnLast, columnMax)) {
                yLast = ValueToRow(read.Value(columnLast));
                polyline->LineTo(columnX, yLast);
            }
        }
        if constexpr (join == Join::Interpolated) {
            if (!gap)
                polyline->LineTo(x, ValueToRow(read.Value(next)));
        } else {
            if constexpr (join == Join::Filled)
                FillBelowLevel(renderer, x, yLast, spread);
            polyline->LineTo(x, yLast);
        }
    }

    void FillBelowLevel(plotting::renderer::Renderer& renderer, float x, float yLast, bool spread)
    {
        // Adjacent columns leave no gap between their fills.
        const float t = (x == columnX + 1.0f) ? columnX : columnX + 1.0f;
        const float fillLeft = fillStartX > t ? fillStartX : t;
        const float height = baseY - yLast;
        if (height > 0.0f && fillBrush)
            renderer.FillRect(fillLeft, yLast, x - fillLeft, height + 1.0f, fillBrush.get());
        // A column holding both levels has a vertical edge; later fills keep
        // clear of it.
        if (spread)
            fillStartX = linePen->GetWidth() * 0.5f + columnX + 0.5f;
    }

    template <Join join, bool rowTest, class Values>
    void FinishWith(plotting::renderer::Renderer& renderer, const Values& read)
    {
        if (columnPending && columnX < static_cast<float>(right) && tailTime != -1) {
            // One sample without value at the tail stamp closes the column
            // and carries a stepped level on to that stamp.
            const T zero{};
            const std::int64_t tail[2] = {tailTime | SampleNoValueBit, 0};
            RunLine<join, rowTest>(renderer, &zero, tail, 1, read);
        }
        if (polyline) {
            renderer.SetClip(left, top, right, bottom);
            renderer.FinishPolyline(polyline.get(), linePen.get());
            polyline.reset();
        }
        columnPending = false;
    }
};
