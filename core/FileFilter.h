#pragma once
// File-type filters as callers pass them: "name|pattern|" pairs, as text or
// string-table id.

#include "core/TextOrId.h"

#include <string>
#include <utility>
#include <vector>

// The name/pattern pairs a file dialog offers: the filter's own pairs, then
// "All Files" (string 10071) as the last type.
std::vector<std::pair<std::wstring, std::wstring>> PrepareFileFilter(const TextOrId& filter);
