#pragma once
// The signal context menu of the graph and the table.

#include "platform/Menu.h"

#include <memory>

// A deep copy of the document menu's "&Signal" popup; in the table without
// the stacking entries and the separators they leave surplus. Null when the
// menu has no such popup.
std::unique_ptr<plat::Menu> MakeSignalContextMenu(const plat::Menu& documentMenu, bool isTable);
