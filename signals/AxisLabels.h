#pragma once
// The labels of a value axis: tick values with their texts (decimal,
// hexadecimal or the texts of an enumeration table), ascending by value.

#include "core/WinTypes.h"

#include <map>
#include <string>

class EnumTypeDefinition;

using AxisLabels = std::map<double, std::wstring>;

// Ticks of [min, max] spaced so that labels of textHeight pixels stand one
// and a half text heights apart in the rectangle. An empty or reversed range
// gives no labels.
AxisLabels ComputeAxisTicks(int textHeight, const RECT& rect, double min, double max, bool integer, bool hex);

// The texts of a table at their physical values; entries without text show
// the numbers at their ends.
AxisLabels ComputeEnumAxisLabels(const EnumTypeDefinition& definition);
