#pragma once
// Inside the layer only: where compiled-in resources are found.

#include "core/WinTypes.h"

#include <QString>

#include <string>

namespace plat {

// Registers the compiled-in resources once.
void EnsureResources();
// The resource path of the id of the type, empty when there is none.
QString FindResourceFile(UINT id, const std::wstring& type);

} // namespace plat
