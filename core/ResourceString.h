#pragma once
// The string table as seen from the portable layers. The table itself lives
// with the platform's resources; it hands its look-up to core at start-up so
// that core code can load texts by id without depending on the platform.

#include "core/WinTypes.h"

#include <string>

using StringTableLoader = std::wstring (*)(UINT id);

// Installs the look-up (nullptr removes it); answers the previous one.
StringTableLoader SetStringTableLoader(StringTableLoader loader);
// The entry of id, or the empty text when there is no such entry or no table.
std::wstring LoadResourceString(UINT id);
