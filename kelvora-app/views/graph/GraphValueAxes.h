#pragma once
// The value axes of the graph's axis column: which signals of a plot row
// share an axis, how the column is divided among the axes, which axis a
// point is on, and the value arithmetic of zooming a range about a value.
// Signals are indices into the document's signal array; the CSignal
// overloads read what the arithmetic needs from the signals themselves.

#include "core/WinTypes.h"

#include <functional>
#include <utility>
#include <vector>

class CSignal;
class CVisGraphLayout;
class CVisGraphRows;

// What grouping needs of one signal.
struct GraphAxisSignal {
    bool Shown = true;
    bool AxisShown = true;
    bool Floating = false;
    // The document's current (focused) signal.
    bool Current = false;
};

struct GraphAxisGroup {
    // Members in display order; the first one's axis is the group's.
    std::vector<int> Members;
    // The group holds the current signal.
    bool Focused = false;
    // The group holds a floating-point signal: its labels are not integers.
    bool Floating = false;
};

// One axis to draw: its rectangle over its plot row, the group that shares
// it, and whether the row holds more than one axis.
struct GraphAxisPlacement {
    RECT Rect{};
    GraphAxisGroup Group;
    bool Several = false;
};

// What the common-integer-range test needs of one signal.
struct GraphAxisRange {
    bool Floating = false;
    // Empty, or {min, max}.
    std::vector<double> Range;
};

class GraphValueAxes {
public:
    static constexpr int Gap = 5;
    static constexpr int MinAxisWidth = 6;

    // Same axis: same enumeration and equal ranges.
    using SameAxis = std::function<bool(int first, int second)>;

    // The groups of the shown signals with shown axes from first to last
    // (indices into signals); empty when first is -1.
    static std::vector<GraphAxisGroup> CollectAxisGroups(const std::vector<GraphAxisSignal>& signals, int first,
                                                         int last, const SameAxis& sameAxis);
    static std::vector<GraphAxisGroup> CollectAxisGroups(const std::vector<CSignal*>& signals, int first, int last,
                                                         const CSignal* current);

    static std::vector<GraphAxisSignal> Describe(const std::vector<CSignal*>& signals, const CSignal* current);

    // The axis column's drawing area: from the name column's right edge over
    // both splitters, below the chain band down to the row area's last line.
    static RECT GetAxisColumnRect(const CVisGraphLayout& layout);
    // The axes of every visible plot row. Sets the layout's AxisColumnRight
    // to the focused signal's axis, else to the column's right edge.
    static std::vector<GraphAxisPlacement> PlaceAxes(const CVisGraphRows& rows,
                                                     const std::vector<GraphAxisSignal>& signals,
                                                     const SameAxis& sameAxis, CVisGraphLayout& layout);
    // The members of the axis under a point of the axis column; empty when
    // the point is on no axis (a gap, or no row).
    static std::vector<int> GetAxisSignalsAt(const CVisGraphRows& rows, const std::vector<GraphAxisSignal>& signals,
                                             const SameAxis& sameAxis, const CVisGraphLayout& layout, POINT point);

    // The signals a value zoom at a point works on (GetZoomSignals for the
    // plot row under the point and the axis under it), with the row's top and
    // bottom in stack; empty when no row is there.
    static std::vector<int> FindZoomSignals(const CVisGraphRows& rows, const std::vector<GraphAxisSignal>& signals,
                                            const SameAxis& sameAxis, const CVisGraphLayout& layout, POINT point,
                                            RECT* stack);

    // Width of each of count axes, as a real number.
    static double GetAxisWidth(int axisColumnWidth, int count);
    // Where axis i starts, as a real number.
    static double GetAxisStart(int nameColumnWidth, double width, int index);
    // Add 0.5 and truncate.
    static int Round(double value);
    // The axis that holds x: start <= x < round(start + width); -1 in the
    // gaps and outside.
    static int AxisAtX(int nameColumnWidth, int axisColumnWidth, int x, int count);

    // The range [low, high] zoomed about value by 1/sqrt(2) (in) or sqrt(2)
    // (out), so that value stays where it is.
    static std::pair<double, double> ZoomRange(double low, double high, double value, bool zoomIn);
    // The rounding mode of CSignalAxis::SetRange for a zoom: inward (2) when
    // zooming in and outward (1) when zooming out over a common integer
    // range, else none (0).
    static int GetZoomRoundingMode(bool zoomIn, bool commonIntegerRange);
    // The signals a zoom works on: every shown signal of the row from first
    // to last when the row comes from a value pan or no axis is hit, else
    // the members of the hit axis.
    static std::vector<int> GetZoomSignals(const std::vector<GraphAxisSignal>& signals, int first, int last,
                                           const std::vector<GraphAxisGroup>& groups, int axis, bool fromPan);

    // True when no signal is floating-point and every range equals the first
    // one value for value; an empty list answers true.
    static bool HasCommonIntegerRange(const std::vector<GraphAxisRange>& signals);
    static bool HasCommonIntegerRange(const std::vector<CSignal*>& signals);

private:
    // The plot row under a point, its axis groups and the axis under the
    // point (-1 for none); Row is -1 when no row is there.
    struct RowAxes {
        int Row = -1;
        int First = -1;
        std::vector<GraphAxisGroup> Groups;
        int Axis = -1;
    };
    static RowAxes FindRowAxes(const CVisGraphRows& rows, const std::vector<GraphAxisSignal>& signals,
                               const SameAxis& sameAxis, const CVisGraphLayout& layout, POINT point, RECT* stack);
};
