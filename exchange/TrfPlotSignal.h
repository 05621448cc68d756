#pragma once
// One signal of a report plot and what it became in the document: the
// document signals it was mapped to, its style attributes and its axis.

#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

struct TrfPlotAxis;

// The style members of a trace signal's "attributes" that have their type.
struct TrfPlotAttributes {
    std::optional<std::string> lineStyle;
    std::optional<std::string> color;
    std::optional<double> lineWidth;
    std::optional<std::string> drawStyle;
    std::optional<std::string> markerStyle;
    std::optional<double> markerSize;
};

struct TrfPlotSignal {
    // Position in the view's "signalIds"; -1 when the plot does not place it.
    std::int32_t index = -1;
    std::string name;
    std::set<std::int32_t> dirBlockIds;
    // None until one of its trace entries matched a document signal.
    std::optional<TrfPlotAttributes> attributes;
    TrfPlotAxis* axis = nullptr;
    // Observed extremes of the last matched document signal; NaN while unknown.
    double min = NAN;
    double max = NAN;
    bool closesRow = false;
};
