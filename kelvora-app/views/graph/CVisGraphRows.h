#pragma once
// The graph's rows over the document's signal array (hidden signals
// included, in display order): which signals share a plot row, how high each
// name line is, where rows and name cells lie, and which signal a point hits.
// Indices are indices into the document's signal array.

#include "core/WinTypes.h"

#include <functional>
#include <vector>

class CSignal;
class CVisGraphLayout;

// What the rows need of one signal of the document.
struct GraphRowSignal {
    bool Shown = true;
    // The "Background" flag: the signal shares the plot row of the next
    // shown signal.
    bool Background = false;
    // The plug-in's row height.
    int PlotHeight = 0;
};

// One signal as the row walk visits it; StackBottom is -1 for the stacked
// signals before a stack's last one.
struct GraphRowVisit {
    int Index = -1;
    int StackFirst = -1;
    int LineTop = 0;
    int LineBottom = 0;
    int StackTop = 0;
    int StackBottom = -1;
};

// How a stack continues at one of its signals.
struct GraphStackExtent {
    // Signals of the stack after the given one.
    int After = 0;
    // Signals of the whole stack.
    int Total = 0;
    // Height of the stack's last signal, at least 20.
    int LastHeight = 0;
};

class CVisGraphRows {
public:
    static constexpr int StackedLineHeight = 15;
    static constexpr int MinStackEndHeight = 20;

    // compact: the "CompactGraphView" presentation setting (2-px gaps instead
    // of 5); fontHeight: |lfHeight| of the default font, the widest stack
    // indentation.
    CVisGraphRows(std::vector<GraphRowSignal> signals, const CVisGraphLayout& layout, bool compact, int fontHeight);

    // What the rows need of the document's signals.
    static std::vector<GraphRowSignal> Describe(const std::vector<CSignal*>& signals);

    int GetGap() const { return m_compact ? 2 : 5; }
    // A shown background signal with a shown signal after it; a background
    // signal with none after it ends its stack instead of joining nothing.
    bool IsStacked(int index) const;
    int GetLineHeight(int index) const;
    // Sum of all shown lines with their gaps, what the row scroll bar spans.
    int GetTotalHeight() const;

    // Walks the shown signals from the rows' top until the callback answers
    // false or a new plot row would start at the bottom of the row area.
    void ForEachPlotRow(const std::function<bool(const GraphRowVisit&)>& callback) const;
    // The index of the last signal of the plot row that holds the signal
    // (index >= 0) or, with index -1, the height y; -1 when there is none.
    // rowRect gets the signal's line, stackRect the row's extent (top and
    // bottom only; left and right stay as the caller set them).
    int FindPlotRow(int index, int y, RECT* rowRect, RECT* stackRect) const;
    // The first signal of the stack that holds signal i.
    int GetPlotRowFirst(int index) const;
    GraphStackExtent GetStackExtent(int index) const;
    // The name cell of a signal whose line starts at lineTop, indented by its
    // place in its stack.
    RECT GetNameCell(int index, int lineTop) const;
    // The signal whose name cell holds the point, or -1.
    int HitTestRow(POINT point) const;

private:
    int PreviousShown(int index) const;
    int NextShown(int index) const;

    std::vector<GraphRowSignal> m_signals;
    std::vector<bool> m_stacked;
    const CVisGraphLayout& m_layout;
    bool m_compact;
    int m_fontHeight;
};
