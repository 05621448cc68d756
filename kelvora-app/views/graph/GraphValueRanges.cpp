/*
 * Zooms each signal's value range about the value under a pixel row, or sets min and max directly,
 * and in both cases turns the signal's automatic scaling off and commits its properties.
 */
#include "kelvora-app/views/graph/GraphValueRanges.h"

#include "ui/CBooleanProperty.h"
#include "ui/CFloatProperty.h"
#include "kelvora-app/views/graph/GraphValueAxes.h"
#include "signals/CSignal.h"

namespace {

// Clears auto-scale only when the signal has that property, but commits in either case.
void EndAutomaticScaling(CSignal& signal)
{
    if (CBooleanProperty* autoScale = signal.GetAutoScaleProperty())
        autoScale->SetValue(false);
    signal.CommitProperties();
}

} // namespace

bool GraphValueRanges::ZoomSignals(const std::vector<CSignal*>& signals, const RECT& stack, int y, bool zoomIn)
{
    // The rounding mode is chosen once, from all signals together, so integer signals sharing one
    // range are all rounded the same way.
    const int mode = GraphValueAxes::GetZoomRoundingMode(zoomIn, GraphValueAxes::HasCommonIntegerRange(signals));
    bool changed = false;
    for (CSignal* signal : signals) {
        const std::vector<double> range = signal->GetAxis().GetRange();
        double value = 0.0;
        // Signals with no {min, max} range, or whose pixel row gives no value, are left alone and
        // do not count as a change.
        if (range.size() != 2 || !signal->PixelToValue(stack, y, &value))
            continue;
        const auto [low, high] = GraphValueAxes::ZoomRange(range[0], range[1], value, zoomIn);
        signal->GetAxis().SetRange({low, high}, mode);
        EndAutomaticScaling(*signal);
        changed = true;
    }
    return changed;
}

bool GraphValueRanges::SetAxisValueRange(const std::vector<CSignal*>& signals, double minimum, double maximum)
{
    // The negated test also refuses NaN bounds and equal bounds; once past it, the answer is true
    // even when no signal has both properties.
    if (!(minimum < maximum))
        return false;
    for (CSignal* signal : signals) {
        CFloatProperty* min = signal->GetMinProperty();
        CFloatProperty* max = signal->GetMaxProperty();
        if (!min || !max)
            continue;
        min->SetValue(minimum);
        max->SetValue(maximum);
        EndAutomaticScaling(*signal);
    }
    return true;
}
