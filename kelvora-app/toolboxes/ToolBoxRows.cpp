/*
 * List operations on one dock bar's rows of tool-box ids: callers pass the rows in with queries
 * for which ids are minimised and where they stood, and get the changed rows back. Minimising and
 * restoring both split the rows into ordinary rows and minimised ids, then rebuild the full layout
 * with each minimised box at its placeholder through WithPlaceholders' ladder of placers.
 * MinimizeIntoRow reads the box's place from that layout before moving it to the strip row;
 * RestoreFromRow keeps the layout and takes the still-minimised boxes back out. Join puts the
 * strip row at the outer edge each time.
 */
#include "kelvora-app/toolboxes/ToolBoxRows.h"

#include <algorithm>

namespace {

bool Holds(const std::vector<UINT>& row, UINT id) { return std::find(row.begin(), row.end(), id) != row.end(); }

// The skip index lets a caller ignore one row; every caller here passes rows.size(), which ignores
// none.
size_t FindRow(const ToolBoxRowList& rows, UINT id, size_t skip)
{
    for (size_t r = 0; r < rows.size(); ++r)
        if (r != skip && Holds(rows[r], id))
            return r;
    return rows.size();
}

// Removes the box from row r; an emptied row goes. True when the row went.
bool TakeOut(ToolBoxRowList& rows, size_t r, UINT id)
{
    auto& row = rows[r];
    // Every copy of id is removed; PlaceInsideMinimizedRow uses the answer to shift an index that
    // lay past the removed row.
    row.erase(std::remove(row.begin(), row.end(), id), row.end());
    if (!row.empty())
        return false;
    rows.erase(rows.begin() + std::ptrdiff_t(r));
    return true;
}

void InsertAt(std::vector<UINT>& row, size_t position, UINT id)
{
    // A position past the end appends: position 5 in a row of two puts the box third.
    row.insert(row.begin() + std::ptrdiff_t(std::min(position, row.size())), id);
}

// The rows split into the minimised boxes, in the order of the strips, and
// the ordinary rows without them.
struct SplitRows {
    std::vector<UINT> minimized;
    ToolBoxRowList ordinary;
};

// A row of only minimised boxes disappears; a mixed row keeps its ordinary members in order.
// Minimised ids are collected in row-then-position order.
SplitRows Split(const ToolBoxRowList& rows, const PlaceholderQuery& placeholders)
{
    SplitRows split;
    for (const auto& row : rows) {
        std::vector<UINT> rest;
        for (UINT id : row)
            (placeholders(id) != nullptr ? split.minimized : rest).push_back(id);
        if (!rest.empty())
            split.ordinary.push_back(std::move(rest));
    }
    return split;
}

// The ordinary rows with the row of strips at the outer edge.
ToolBoxRowList Join(ToolBoxRowList ordinary, std::vector<UINT> strips, bool outerAtEnd)
{
    // An empty strip list adds no row.
    if (!strips.empty())
        ordinary.insert(outerAtEnd ? ordinary.end() : ordinary.begin(), std::move(strips));
    return ordinary;
}

// A row holding one of the boxes; rows.size() when none is there.
size_t FindAnyRow(const ToolBoxRowList& rows, const std::vector<UINT>& ids)
{
    // Ids are tried in their own order, so the answer is the row of the first id present, not the
    // lowest row.
    for (UINT id : ids)
        if (const size_t r = FindRow(rows, id, rows.size()); r != rows.size())
            return r;
    return rows.size();
}

// The ways a minimised box finds its place again, the surest first; each
// answers whether it put the box.
bool PlaceByNeighbour(ToolBoxRowList& rows, UINT id, const ToolBoxPlaceholder& placeholder)
{
    if (const size_t r = FindAnyRow(rows, {placeholder.previous}); r != rows.size()) {
        auto& row = rows[r];
        row.insert(std::find(row.begin(), row.end(), placeholder.previous) + 1, id);
        return true;
    }
    if (const size_t r = FindAnyRow(rows, {placeholder.next}); r != rows.size()) {
        auto& row = rows[r];
        row.insert(std::find(row.begin(), row.end(), placeholder.next), id);
        return true;
    }
    return false;
}

// Example: rowMates {B, C}, position 2, and a row that now holds only C: the box is appended
// behind C.
bool PlaceByRowMate(ToolBoxRowList& rows, UINT id, const ToolBoxPlaceholder& placeholder)
{
    const size_t r = FindAnyRow(rows, placeholder.rowMates);
    if (r == rows.size())
        return false;
    InsertAt(rows[r], placeholder.position, id);
    return true;
}

bool PlaceBesideRows(ToolBoxRowList& rows, UINT id, const ToolBoxPlaceholder& placeholder)
{
    size_t at = FindAnyRow(rows, placeholder.rowBefore);
    if (at != rows.size())
        ++at;
    else if (at = FindAnyRow(rows, placeholder.rowAfter); at == rows.size())
        return false;
    rows.insert(rows.begin() + std::ptrdiff_t(at), std::vector<UINT>{id});
    return true;
}

// A row of its own at its former index; next to the strips without a placeholder.
void PlaceAtRowIndex(ToolBoxRowList& rows, UINT id, const ToolBoxPlaceholder* placeholder, bool outerAtEnd)
{
    // The former index is clamped: row 4 with two rows left puts the new row last.
    const size_t at = placeholder != nullptr && placeholder->valid ? std::min(placeholder->row, rows.size())
                      : outerAtEnd                                 ? rows.size()
                                                                   : 0;
    rows.insert(rows.begin() + std::ptrdiff_t(at), std::vector<UINT>{id});
}

// The ordinary rows with the minimised boxes back at their places. A box
// whose neighbours are minimised themselves waits until they are back; when
// no box can be put by a surer way, the first minimised takes its row index.
ToolBoxRowList WithPlaceholders(ToolBoxRowList rows, std::vector<UINT> pending, const PlaceholderQuery& placeholders,
                                bool outerAtEnd)
{
    using Placer = bool (*)(ToolBoxRowList&, UINT, const ToolBoxPlaceholder&);
    const Placer placers[] = {PlaceByNeighbour, PlaceByRowMate, PlaceBesideRows};
    // After any placer puts at least one box, the search starts again from the surest, since a box
    // just placed may be the neighbour a pending one needs. Only when all three place nothing does
    // the first pending box go by row index, so each pass removes at least one id and the loop
    // ends.
    while (!pending.empty()) {
        bool placed = false;
        for (const Placer place : placers) {
            const size_t before = pending.size();
            pending.erase(std::remove_if(pending.begin(), pending.end(),
                                         [&](UINT id) {
                                             const ToolBoxPlaceholder* placeholder = placeholders(id);
                                             return placeholder != nullptr && placeholder->valid &&
                                                    place(rows, id, *placeholder);
                                         }),
                          pending.end());
            if ((placed = pending.size() != before))
                break;
        }
        if (placed)
            continue;
        PlaceAtRowIndex(rows, pending.front(), placeholders(pending.front()), outerAtEnd);
        pending.erase(pending.begin());
    }
    return rows;
}

} // namespace

size_t FindMinimizedRow(const ToolBoxRowList& rows, const IsMinimizedQuery& isMinimized)
{
    for (size_t r = 0; r < rows.size(); ++r)
        if (std::any_of(rows[r].begin(), rows[r].end(), isMinimized))
            return r;
    return rows.size();
}

// Example: rows [[A, B], [C]] with C minimised and C's placeholder after A. The full layout is
// [[A, C, B]], so minimising B records row 0, position 2, previous C, no next and mates {A, C};
// with outerAtEnd the rows become [[A], [C, B]].
ToolBoxPlaceholder MinimizeIntoRow(ToolBoxRowList& rows, UINT id, bool outerAtEnd, const PlaceholderQuery& placeholders)
{
    ToolBoxPlaceholder placeholder;
    SplitRows split = Split(rows, placeholders);
    const size_t own = FindRow(split.ordinary, id, split.ordinary.size());
    if (own == split.ordinary.size())
        return placeholder;
    const ToolBoxRowList whole = WithPlaceholders(split.ordinary, split.minimized, placeholders, outerAtEnd);
    const size_t r = FindRow(whole, id, whole.size());
    const auto& row = whole[r];
    const size_t position = size_t(std::find(row.begin(), row.end(), id) - row.begin());
    placeholder.valid = true;
    placeholder.row = r;
    placeholder.position = position;
    placeholder.previous = position > 0 ? row[position - 1] : 0;
    placeholder.next = position + 1 < row.size() ? row[position + 1] : 0;
    std::copy_if(row.begin(), row.end(), std::back_inserter(placeholder.rowMates), [id](UINT mate) { return mate != id; });
    if (r > 0)
        placeholder.rowBefore = whole[r - 1];
    if (r + 1 < whole.size())
        placeholder.rowAfter = whole[r + 1];
    // The box leaves the ordinary rows, not the full layout, and is appended behind the strips
    // already there.
    TakeOut(split.ordinary, own, id);
    split.minimized.push_back(id);
    rows = Join(std::move(split.ordinary), std::move(split.minimized), outerAtEnd);
    return placeholder;
}

// Continuing the example, restoring B from [[A], [C, B]] rebuilds [[A, C, B]], takes C back out
// and answers 0 for [[A, B], [C]]. When outerAtEnd is false the strip row comes first, so the
// answer counts it.
size_t RestoreFromRow(ToolBoxRowList& rows, UINT id, bool outerAtEnd, const PlaceholderQuery& placeholders)
{
    SplitRows split = Split(rows, placeholders);
    // An id the query does not list as minimised is still added, so it takes part in the rebuild.
    if (!Holds(split.minimized, id))
        split.minimized.push_back(id);
    ToolBoxRowList whole = WithPlaceholders(split.ordinary, split.minimized, placeholders, outerAtEnd);
    // The others stay minimised: only their strips show.
    split.minimized.erase(std::remove(split.minimized.begin(), split.minimized.end(), id), split.minimized.end());
    for (UINT other : split.minimized)
        if (const size_t r = FindRow(whole, other, whole.size()); r != whole.size())
            TakeOut(whole, r, other);
    rows = Join(std::move(whole), std::move(split.minimized), outerAtEnd);
    return FindRow(rows, id, rows.size());
}

bool PlaceInsideMinimizedRow(ToolBoxRowList& rows, UINT id, bool outerAtEnd, const IsMinimizedQuery& isMinimized)
{
    auto otherMinimized = [&](UINT other) { return other != id && isMinimized(other); };
    size_t minimized = FindMinimizedRow(rows, otherMinimized);
    const size_t own = FindRow(rows, id, rows.size());
    if (minimized == rows.size() || own == rows.size())
        return false;
    // Example with outerAtEnd: rows [[A], [C], [D]] with C minimised and D dropped last; D moves
    // to index 1, giving [[A], [D], [C]].
    if (outerAtEnd ? own < minimized : own > minimized)
        return false;
    // Without outerAtEnd, [[D], [C], [A]] loses its first row, so the strip index drops from 1 to
    // 0 and D is inserted at 1: [[C], [D], [A]].
    if (TakeOut(rows, own, id) && own < minimized)
        --minimized;
    rows.insert(rows.begin() + std::ptrdiff_t(outerAtEnd ? minimized : minimized + 1), std::vector<UINT>{id});
    return true;
}
