#pragma once
// The values a drawing job of a numeric or alarm row draws with, copied on
// the UI thread whenever the plug-in's states are updated. A job keeps its
// own copy, so edits made while it draws never reach it half-way.

#include "core/WinTypes.h"
#include "signals/EnumTypeDefinition.h"

#include <optional>
#include <vector>

namespace plugins {

struct NumericDrawSettings {
    int lineStyle = 1;
    COLORREF lineColor = 0;
    float lineWidth = 1.0f;
    bool interpolate = false;
    int markerStyle = 0;
    COLORREF markerColor = 0;
    float markerSize = 5.0f;
    bool fill = false;
    COLORREF fillColor = 0;
    std::vector<double> referenceLines;
    // The selected enumeration table, when there is one.
    std::optional<EnumTypeDefinition> enumeration;
    // The visible value range of the row.
    double valueMin = 0.0;
    double valueMax = 1.0;
};

} // namespace plugins
