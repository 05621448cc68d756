#pragma once
// Value-range changes the graph makes on signals: zooming the value ranges
// of a row's signals about the pointer, and setting the range of the
// signals of an axis. Either switches the signals' automatic scaling off.

#include "core/WinTypes.h"

#include <vector>

class CSignal;

class GraphValueRanges {
public:
    // Zooms every signal with a range about its value at height y of the
    // stack rectangle; integer signals sharing one range keep whole-number
    // ranges. Answers whether any signal changed.
    static bool ZoomSignals(const std::vector<CSignal*>& signals, const RECT& stack, int y, bool zoomIn);
    // Min and Max of every signal that has both; nothing unless
    // minimum < maximum, which is the answer.
    static bool SetAxisValueRange(const std::vector<CSignal*>& signals, double minimum, double maximum);
};
