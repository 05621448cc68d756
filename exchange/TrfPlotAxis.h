#pragma once
// One value axis of a report plot's sub-plot: the plot signals it lists and
// the value range they share.

#include <cmath>
#include <vector>

struct TrfPlotAxis {
    std::vector<long long> signalIds;
    double min = NAN;
    double max = NAN;
    bool noLimits = true;
    bool textValues = false;
};
