/*
 * A plain process-wide bool, on at start, read and written without locking.
 */
#include "kelvora-app/flags/MeasureValuesSwitch.h"

namespace {

bool g_drawMeasureValues = true;

} // namespace

bool GetDrawMeasureValues() { return g_drawMeasureValues; }

void SetDrawMeasureValues(bool on) { g_drawMeasureValues = on; }
