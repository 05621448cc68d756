#pragma once
// The rows of one dock bar as lists of tool-box ids in screen order, and how
// they change when a box is minimised into the row of caption strips at the
// bar's outer edge, restored to where it stood, or dropped on the strips.
// A minimised box keeps a placeholder at its old place: the rows as they
// would be with every minimised box back at its place decide where a box
// goes, so that boxes minimised together come back together.

#include "core/WinTypes.h"

#include <cstddef>
#include <functional>
#include <vector>

using ToolBoxRowList = std::vector<std::vector<UINT>>;
using IsMinimizedQuery = std::function<bool(UINT id)>;

// Where a minimised box stood, among the rows with every box minimised
// before it still at its place: its row's index, its position there, its
// neighbours, the rest of its row and the boxes of the rows before and after.
struct ToolBoxPlaceholder {
    bool valid = false;
    size_t row = 0;
    size_t position = 0;
    UINT previous = 0;
    UINT next = 0;
    std::vector<UINT> rowMates;
    std::vector<UINT> rowBefore;
    std::vector<UINT> rowAfter;
};

// The placeholder of a minimised box; null for a box that is not minimised.
using PlaceholderQuery = std::function<const ToolBoxPlaceholder*(UINT id)>;

// The row holding minimised boxes; rows.size() when there is none.
size_t FindMinimizedRow(const ToolBoxRowList& rows, const IsMinimizedQuery& isMinimized);

// Takes the box out of its row and puts it behind the last minimised box,
// opening the minimised row at the outer edge (the last row when outerAtEnd,
// else the first) when there is none. The box itself is not minimised yet.
// Answers its placeholder; an invalid one when the box is in no row.
ToolBoxPlaceholder MinimizeIntoRow(ToolBoxRowList& rows, UINT id, bool outerAtEnd, const PlaceholderQuery& placeholders);

// Takes the (minimised) box out of the row of strips, which goes when it
// held only the box, and puts it back where its placeholder lies among the
// ordinary rows: behind its former left or upper neighbour, else in front of
// the other one, else into a row that still holds one of its former row
// mates, else into a row of its own behind the row that was before it or in
// front of the one that was after it, else at its former row index. Boxes
// still minimised count at their own places meanwhile. Answers the index of
// the row it went to.
size_t RestoreFromRow(ToolBoxRowList& rows, UINT id, bool outerAtEnd, const PlaceholderQuery& placeholders);

// A box that lies in or outward of the minimised row moves into a row of its
// own just inside it; true when it moved.
bool PlaceInsideMinimizedRow(ToolBoxRowList& rows, UINT id, bool outerAtEnd, const IsMinimizedQuery& isMinimized);
