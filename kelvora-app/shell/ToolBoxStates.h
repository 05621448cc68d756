#pragma once
// Saving and restoring the state of all tool boxes of the main frame: the
// sizes of each and which were minimised, in which order.

#include "core/WinTypes.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

class CToolBox;

// (minimising order, control id), ascending by order then id.
using MinimizedOrder = std::set<std::pair<int, UINT>>;

// Every tool box reads its sizes and its "Minimized" value.
MinimizedOrder LoadToolBoxStates(const std::vector<CToolBox*>& toolBoxes, const std::wstring& profileName);
// Minimises the tool boxes of the set in its order.
void MinimizeInSavedOrder(const std::vector<CToolBox*>& toolBoxes, const MinimizedOrder& order);
// docked: the docked tool boxes in dock-bar order (left, top, right, bottom).
// Writes "Minimized" (0, or 1, 2, 3 ... in that order), restores them all,
// then writes their sizes.
void SaveToolBoxStates(const std::vector<CToolBox*>& docked, const std::wstring& profileName);
// Minimises or restores each of the tool boxes.
void SetAllToolBoxesMinimized(const std::vector<CToolBox*>& visible, bool minimize);
