#pragma once
// The labels of a value axis: tick values with their texts (decimal,
// hexadecimal or the texts of an enumeration table), ascending by value.

#include "core/WinTypes.h"

#include <map>
#include <string>
#include <vector>

class EnumTypeDefinition;
class ITextExtent;

using AxisLabels = std::map<double, std::wstring>;

// Ticks of [min, max] spaced so that labels of textHeight pixels stand one
// and a half text heights apart in the rectangle. An empty or reversed range
// gives no labels.
AxisLabels ComputeAxisTicks(int textHeight, const RECT& rect, double min, double max, bool integer, bool hex);

// The texts of a table at their physical values; entries without text show
// the numbers at their ends.
AxisLabels ComputeEnumAxisLabels(const EnumTypeDefinition& definition);

// The labels' texts in value order, each shortened with "..." to the width.
// Cut at their ends, the numbers of one axis can all read alike ("1234...")
// although every tick has a label of its own; they are then cut at their
// starts instead when that tells more of them apart. A text that still reads
// like the one below it is answered empty: that label is left out.
std::vector<std::wstring> ShortenAxisLabels(const AxisLabels& labels, const ITextExtent& extent, int width);
