#include "kelvora-app/toolboxes/ToolBoxRows.h"

#include <algorithm>

namespace {

bool Holds(const std::vector<UINT>& row, UINT id) { return std::find(row.begin(), row.end(), id) != row.end(); }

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
    row.erase(std::remove(row.begin(), row.end(), id), row.end());
    if (!row.empty())
        return false;
    rows.erase(rows.begin() + std::ptrdiff_t(r));
    return true;
}

} // namespace

size_t FindMinimizedRow(const ToolBoxRowList& rows, const IsMinimizedQuery& isMinimized)
{
    for (size_t r = 0; r < rows.size(); ++r)
        if (std::any_of(rows[r].begin(), rows[r].end(), isMinimized))
            return r;
    return rows.size();
}

ToolBoxPlaceholder MinimizeIntoRow(ToolBoxRowList& rows, UINT id, bool outerAtEnd, const IsMinimizedQuery& isMinimized)
{
    ToolBoxPlaceholder placeholder;
    size_t minimized = FindMinimizedRow(rows, isMinimized);
    const size_t own = FindRow(rows, id, minimized);
    if (own == rows.size())
        return placeholder;
    const auto& row = rows[own];
    const size_t position = size_t(std::find(row.begin(), row.end(), id) - row.begin());
    placeholder.valid = true;
    placeholder.row = own - (minimized < own ? 1 : 0);
    placeholder.position = position;
    placeholder.previous = position > 0 ? row[position - 1] : 0;
    placeholder.next = position + 1 < row.size() ? row[position + 1] : 0;
    for (UINT mate : row)
        if (mate != id)
            placeholder.rowMates.push_back(mate);
    const bool hasStrips = minimized != rows.size();
    if (TakeOut(rows, own, id) && hasStrips && minimized > own)
        --minimized;
    if (!hasStrips) {
        minimized = outerAtEnd ? rows.size() : 0;
        rows.insert(rows.begin() + std::ptrdiff_t(minimized), std::vector<UINT>{});
    }
    rows[minimized].push_back(id);
    return placeholder;
}

size_t RestoreFromRow(ToolBoxRowList& rows, UINT id, const ToolBoxPlaceholder& placeholder, bool outerAtEnd,
                      const IsMinimizedQuery& isMinimized)
{
    // Other minimised boxes mark the row of strips; the box itself is leaving it.
    auto otherMinimized = [&](UINT other) { return other != id && isMinimized(other); };
    if (const size_t strips = FindRow(rows, id, rows.size()); strips != rows.size())
        TakeOut(rows, strips, id);
    const size_t minimized = FindMinimizedRow(rows, otherMinimized);
    if (placeholder.valid) {
        if (size_t r = placeholder.previous != 0 ? FindRow(rows, placeholder.previous, minimized) : rows.size();
            r != rows.size()) {
            auto& row = rows[r];
            row.insert(std::find(row.begin(), row.end(), placeholder.previous) + 1, id);
            return r;
        }
        if (size_t r = placeholder.next != 0 ? FindRow(rows, placeholder.next, minimized) : rows.size(); r != rows.size()) {
            auto& row = rows[r];
            row.insert(std::find(row.begin(), row.end(), placeholder.next), id);
            return r;
        }
        for (UINT mate : placeholder.rowMates)
            if (size_t r = FindRow(rows, mate, minimized); r != rows.size()) {
                auto& row = rows[r];
                row.insert(row.begin() + std::ptrdiff_t(std::min(placeholder.position, row.size())), id);
                return r;
            }
    }
    // A row of its own among the ordinary rows, never outward of the strips.
    std::vector<size_t> ordinary;
    for (size_t r = 0; r < rows.size(); ++r)
        if (r != minimized)
            ordinary.push_back(r);
    // Without a placeholder: next to the strips.
    const size_t index = placeholder.valid ? placeholder.row : outerAtEnd ? ordinary.size() : 0;
    size_t at = 0;
    if (index < ordinary.size())
        at = ordinary[index];
    else if (!ordinary.empty())
        at = ordinary.back() + 1;
    else
        at = outerAtEnd || minimized == rows.size() ? 0 : rows.size();
    if (minimized != rows.size())
        at = outerAtEnd ? std::min(at, minimized) : std::max(at, minimized + 1);
    rows.insert(rows.begin() + std::ptrdiff_t(at), std::vector<UINT>{id});
    return at;
}

bool PlaceInsideMinimizedRow(ToolBoxRowList& rows, UINT id, bool outerAtEnd, const IsMinimizedQuery& isMinimized)
{
    auto otherMinimized = [&](UINT other) { return other != id && isMinimized(other); };
    size_t minimized = FindMinimizedRow(rows, otherMinimized);
    const size_t own = FindRow(rows, id, rows.size());
    if (minimized == rows.size() || own == rows.size())
        return false;
    if (outerAtEnd ? own < minimized : own > minimized)
        return false;
    if (TakeOut(rows, own, id) && own < minimized)
        --minimized;
    rows.insert(rows.begin() + std::ptrdiff_t(outerAtEnd ? minimized : minimized + 1), std::vector<UINT>{id});
    return true;
}
