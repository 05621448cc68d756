#pragma once
// The rows of one dock bar as lists of tool-box ids in screen order, and how
// they change when a box is minimised into the row of caption strips at the
// bar's outer edge, restored to where it stood, or dropped on the strips.

#include "core/WinTypes.h"

#include <cstddef>
#include <functional>
#include <vector>

using ToolBoxRowList = std::vector<std::vector<UINT>>;
using IsMinimizedQuery = std::function<bool(UINT id)>;

// Where a minimised box stood: its row's index among the ordinary rows (the
// minimised row not counted), its position there, its neighbours and the
// rest of its row.
struct ToolBoxPlaceholder {
    bool valid = false;
    size_t row = 0;
    size_t position = 0;
    UINT previous = 0;
    UINT next = 0;
    std::vector<UINT> rowMates;
};

// The row holding minimised boxes; rows.size() when there is none.
size_t FindMinimizedRow(const ToolBoxRowList& rows, const IsMinimizedQuery& isMinimized);

// Takes the box out of its row and puts it behind the last minimised box,
// opening the minimised row at the outer edge (the last row when outerAtEnd,
// else the first) when there is none. The box itself does not count as
// minimised yet. An invalid placeholder when the box is in no row.
ToolBoxPlaceholder MinimizeIntoRow(ToolBoxRowList& rows, UINT id, bool outerAtEnd, const IsMinimizedQuery& isMinimized);

// Takes the box out of the minimised row (the row goes when it held only the
// box) and puts it back: behind its former left or upper neighbour, else in
// front of the other one, else into a row that still holds one of its former
// row mates, else into a row of its own at its former row index. Answers the
// index of the row it went to.
size_t RestoreFromRow(ToolBoxRowList& rows, UINT id, const ToolBoxPlaceholder& placeholder, bool outerAtEnd,
                      const IsMinimizedQuery& isMinimized);

// A box that lies in or outward of the minimised row moves into a row of its
// own just inside it; true when it moved.
bool PlaceInsideMinimizedRow(ToolBoxRowList& rows, UINT id, bool outerAtEnd, const IsMinimizedQuery& isMinimized);
