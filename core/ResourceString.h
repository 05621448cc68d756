#pragma once
// The string table as seen from the portable layers. The platform hands its
// look-up, which knows the user's language, to core at start-up; until then,
// and in tools without the platform, the compiled English table answers.

#include "core/WinTypes.h"

#include <string>

using StringTableLoader = std::wstring (*)(UINT id);

// Installs the look-up (nullptr removes it); answers the previous one.
StringTableLoader SetStringTableLoader(StringTableLoader loader);
// The entry of id, or the empty text when there is no such entry.
std::wstring LoadResourceString(UINT id);
