#pragma once
// The import filters the program offers, by display name. Start-up registers
// the built-in MDF4 filter; the Import command is offered while the list is
// not empty.

#include <string>
#include <vector>

// Registers the built-in MDF4 filter once; a later call only renames it.
void RegisterMdf4ImportFilter(const std::wstring& displayName);
const std::vector<std::wstring>& GetImportFilterNames();
