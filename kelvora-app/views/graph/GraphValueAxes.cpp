/*
 * Lays out and hit-tests the value axes of the axis column. CollectAxisGroups merges a row's shown
 * signals that have shown axes into groups sharing one axis, in order of first appearance.
 * PlaceAxes and AxisAtX split the column with the same width and start formulas, so clicks match
 * what is drawn. FindRowAxes feeds GetAxisSignalsAt and FindZoomSignals, which pick the signals a
 * value zoom acts on. ZoomRange, GetZoomRoundingMode and HasCommonIntegerRange describe the zoom
 * itself.
 */
#include "kelvora-app/views/graph/GraphValueAxes.h"

#include "kelvora-app/views/graph/CVisGraphLayout.h"
#include "kelvora-app/views/graph/CVisGraphRows.h"
#include "signals/CSignal.h"

#include <algorithm>
#include <cmath>

std::vector<GraphAxisGroup> GraphValueAxes::CollectAxisGroups(const std::vector<GraphAxisSignal>& signals, int first,
                                                              int last, const SameAxis& sameAxis)
{
    std::vector<GraphAxisGroup> groups;
    if (first < 0)
        return groups;
    last = std::min(last, static_cast<int>(signals.size()) - 1);
    for (int i = first; i <= last; ++i) {
        const GraphAxisSignal& signal = signals[i];
        if (!signal.Shown || !signal.AxisShown)
            continue;
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const GraphAxisGroup& g) { return sameAxis(g.Members.front(), i); });
        if (group == groups.end())
            group = groups.insert(groups.end(), GraphAxisGroup{});
        group->Members.push_back(i);
        group->Focused = group->Focused || signal.Current;
        group->Floating = group->Floating || signal.Floating;
    }
    return groups;
}

// One entry per signal in the same order, so indexes are shared with the CSignal list.
std::vector<GraphAxisSignal> GraphValueAxes::Describe(const std::vector<CSignal*>& signals, const CSignal* current)
{
    std::vector<GraphAxisSignal> described;
    described.reserve(signals.size());
    for (const CSignal* signal : signals)
        described.push_back(
            GraphAxisSignal{signal->IsShown(), signal->IsAxisShown(), signal->IsFloatingPoint(), signal == current});
    return described;
}

std::vector<GraphAxisGroup> GraphValueAxes::CollectAxisGroups(const std::vector<CSignal*>& signals, int first,
                                                              int last, const CSignal* current)
{
    return CollectAxisGroups(Describe(signals, current), first, last,
                             [&](int a, int b) { return signals[a]->GetAxis().IsSameAxis(signals[b]->GetAxis()); });
}

RECT GraphValueAxes::GetAxisColumnRect(const CVisGraphLayout& layout)
{
    // From the name column's right edge across the axis column plus two gaps, and from 5 pixels
    // below the chain band to 5 pixels above the row area's end.
    return RECT{layout.NameColumnWidth, layout.GetChainBandHeight() + 5,
                layout.NameColumnWidth + layout.AxisColumnWidth + 2 * Gap, layout.RowAreaHeight - 5};
}

std::vector<GraphAxisPlacement> GraphValueAxes::PlaceAxes(const CVisGraphRows& rows,
                                                          const std::vector<GraphAxisSignal>& signals,
                                                          const SameAxis& sameAxis, CVisGraphLayout& layout)
{
    // Defaults to the column's right edge. It moves to the right edge of a focused group's axis,
    // and the last focused group visited wins.
    layout.AxisColumnRight = GetAxisColumnRect(layout).right;
    std::vector<GraphAxisPlacement> placed;
    rows.ForEachPlotRow([&](const GraphRowVisit& visit) {
        // Rows with a negative StackBottom get no axes.
        if (visit.StackBottom < 0)
            return true;
        std::vector<GraphAxisGroup> groups = CollectAxisGroups(signals, visit.StackFirst, visit.Index, sameAxis);
        const int count = static_cast<int>(groups.size());
        // The column is split into count axes with count - 1 gaps between them, each at least
        // MinAxisWidth wide.
        const double width = count > 0 ? GetAxisWidth(layout.AxisColumnWidth, count) : 0.0;
        for (int i = 0; i < count; ++i) {
            const double start = GetAxisStart(layout.NameColumnWidth, width, i);
            const RECT rect{Round(start), visit.StackTop, Round(start + width), visit.StackBottom};
            if (groups[i].Focused)
                layout.AxisColumnRight = rect.right;
            // The last field records that the row has more than one axis.
            placed.push_back(GraphAxisPlacement{rect, std::move(groups[i]), count > 1});
        }
        return true;
    });
    return placed;
}

GraphValueAxes::RowAxes GraphValueAxes::FindRowAxes(const CVisGraphRows& rows,
                                                    const std::vector<GraphAxisSignal>& signals,
                                                    const SameAxis& sameAxis, const CVisGraphLayout& layout,
                                                    POINT point, RECT* stack)
{
    RowAxes found;
    found.Row = rows.FindPlotRow(-1, point.y, nullptr, stack);
    if (found.Row < 0)
        return found;
    found.First = rows.GetPlotRowFirst(found.Row);
    // Groups span from the row's stack start to the row itself, as in PlaceAxes.
    found.Groups = CollectAxisGroups(signals, found.First, found.Row, sameAxis);
    found.Axis =
        AxisAtX(layout.NameColumnWidth, layout.AxisColumnWidth, point.x, static_cast<int>(found.Groups.size()));
    return found;
}

std::vector<int> GraphValueAxes::GetAxisSignalsAt(const CVisGraphRows& rows,
                                                  const std::vector<GraphAxisSignal>& signals,
                                                  const SameAxis& sameAxis, const CVisGraphLayout& layout, POINT point)
{
    const RowAxes found = FindRowAxes(rows, signals, sameAxis, layout, point, nullptr);
    return found.Axis < 0 ? std::vector<int>{} : found.Groups[found.Axis].Members;
}

std::vector<int> GraphValueAxes::FindZoomSignals(const CVisGraphRows& rows,
                                                 const std::vector<GraphAxisSignal>& signals,
                                                 const SameAxis& sameAxis, const CVisGraphLayout& layout, POINT point,
                                                 RECT* stack)
{
    const RowAxes found = FindRowAxes(rows, signals, sameAxis, layout, point, stack);
    if (found.Row < 0)
        return {};
    // A click over an axis zooms that axis's members; elsewhere in the row it zooms every shown
    // signal.
    return GetZoomSignals(signals, found.First, found.Row, found.Groups, found.Axis, false);
}

double GraphValueAxes::GetAxisWidth(int axisColumnWidth, int count)
{
    return std::max(static_cast<double>(MinAxisWidth),
                    static_cast<double>(axisColumnWidth - Gap * count + Gap) / count);
}

double GraphValueAxes::GetAxisStart(int nameColumnWidth, double width, int index)
{
    return nameColumnWidth + Gap + index * (width + Gap);
}

int GraphValueAxes::Round(double value)
{
    // Half up for non-negative values; the truncation moves negative values toward zero.
    return static_cast<int>(value + 0.5);
}

int GraphValueAxes::AxisAtX(int nameColumnWidth, int axisColumnWidth, int x, int count)
{
    if (count <= 0)
        return -1;
    const double width = GetAxisWidth(axisColumnWidth, count);
    for (int i = 0; i < count; ++i) {
        const double start = GetAxisStart(nameColumnWidth, width, i);
        // Hits fall in [start, rounded end); a gap or anything past the last axis gives -1.
        if (start <= x && x < Round(start + width))
            return i;
    }
    return -1;
}

std::pair<double, double> GraphValueAxes::ZoomRange(double low, double high, double value, bool zoomIn)
{
    // Distances from value are scaled by 1/√2 to zoom in or √2 to zoom out, so value stays put.
    // For example, 0..10 about 2, zoomed in, becomes 0.586..7.657.
    const double factor = zoomIn ? 1.0 / std::sqrt(2.0) : std::sqrt(2.0);
    return {value - (value - low) * factor, (high - value) * factor + value};
}

int GraphValueAxes::GetZoomRoundingMode(bool zoomIn, bool commonIntegerRange)
{
    if (!commonIntegerRange)
        return 0;
    return zoomIn ? 2 : 1;
}

std::vector<int> GraphValueAxes::GetZoomSignals(const std::vector<GraphAxisSignal>& signals, int first, int last,
                                                const std::vector<GraphAxisGroup>& groups, int axis, bool fromPan)
{
    // A pan ignores the axis and always takes every shown signal of the row.
    if (!fromPan && axis >= 0 && axis < static_cast<int>(groups.size()))
        return groups[axis].Members;
    std::vector<int> shown;
    if (first < 0)
        return shown;
    last = std::min(last, static_cast<int>(signals.size()) - 1);
    for (int i = first; i <= last; ++i)
        if (signals[i].Shown)
            shown.push_back(i);
    return shown;
}

// True when every signal is integer and its range matches the first signal's element by element;
// an empty list gives true.
bool GraphValueAxes::HasCommonIntegerRange(const std::vector<GraphAxisRange>& signals)
{
    for (const GraphAxisRange& signal : signals) {
        if (signal.Floating)
            return false;
        const std::vector<double>& first = signals.front().Range;
        // A NaN compares unequal even to itself, so an unordered range never
        // counts as common.
        if (signal.Range.size() != first.size() || !std::equal(first.begin(), first.end(), signal.Range.begin()))
            return false;
    }
    return true;
}

bool GraphValueAxes::HasCommonIntegerRange(const std::vector<CSignal*>& signals)
{
    std::vector<GraphAxisRange> ranges;
    ranges.reserve(signals.size());
    for (CSignal* signal : signals)
        ranges.push_back(GraphAxisRange{signal->IsFloatingPoint(), signal->GetAxis().GetRange()});
    return HasCommonIntegerRange(ranges);
}
