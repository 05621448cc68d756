/*
 * Keeps free ranges in two maps held in step: position to length, and length to position. Add
 * skips a position already held. Remove finds the matching length entry. Use, joining and dropping
 * all go through these two or edit both maps together.
 */
#include "dm/FreeRanges.h"

#include <iterator>

namespace DM {

void FreeRanges::Clear()
{
    m_byPosition.clear();
    m_byLength.clear();
}

void FreeRanges::Add(std::int64_t position, std::int64_t length)
{
    // A duplicate position is ignored and leaves both maps unchanged.
    if (!m_byPosition.emplace(position, length).second)
        return;
    m_byLength.emplace(length, position);  // after its equals: freeing order
}

void FreeRanges::Remove(std::int64_t position)
{
    const auto at = m_byPosition.find(position);
    if (at == m_byPosition.end())
        return;
    // Several ranges can share a length, so the one at this position is searched for among them.
    auto [first, last] = m_byLength.equal_range(at->second);
    for (auto it = first; it != last; ++it) {
        if (it->second == position) {
            m_byLength.erase(it);
            break;
        }
    }
    m_byPosition.erase(at);
}

std::optional<FreeRanges::Range> FreeRanges::FindBestFit(std::int64_t need) const
{
    // With free lengths 8 and 16 and need 10, lower_bound gives 16, the smallest that fits.
    const auto fit = m_byLength.lower_bound(need);
    if (fit == m_byLength.end())
        return std::nullopt;
    return Range{fit->second, fit->first};
}

void FreeRanges::Use(const Range& range, std::int64_t need)
{
    Remove(range.position);
    // A 16-byte range at 100 with need 10 leaves 6 bytes tracked at 110.
    if (range.length > need)
        Add(range.position + need, range.length - need);
}

bool FreeRanges::JoinFirstAdjacency()
{
    if (m_byPosition.size() < 2)
        return false;
    for (auto previous = m_byPosition.begin(), it = std::next(previous); it != m_byPosition.end();
         previous = it, ++it) {
        if (previous->first + previous->second != it->first)
            continue;
        const std::int64_t position = previous->first;
        std::int64_t length = previous->second + it->second;
        const auto following = std::next(it);
        // Free ranges [0,10), [10,20) and [20,30) become one 30-byte range at 0 in a single call.
        const bool absorb = following != m_byPosition.end() && position + length == following->first;
        // Positions are saved before the Removes, which erase the entries the iterators point at.
        const std::int64_t followingPosition = absorb ? following->first : 0;
        if (absorb)
            length += following->second;
        const std::int64_t second = it->first;
        Remove(position);
        Remove(second);
        if (absorb)
            Remove(followingPosition);
        Add(position, length);
        return true;
    }
    return false;
}

std::optional<FreeRanges::Range> FreeRanges::Highest() const
{
    if (m_byPosition.empty())
        return std::nullopt;
    const auto last = std::prev(m_byPosition.end());
    return Range{last->first, last->second};
}

std::optional<FreeRanges::Range> FreeRanges::DropShortest()
{
    if (m_byLength.empty())
        return std::nullopt;
    // The first length entry is the shortest, and of equal lengths the one freed first.
    const Range range{m_byLength.begin()->second, m_byLength.begin()->first};
    m_byLength.erase(m_byLength.begin());
    m_byPosition.erase(range.position);
    return range;
}

} // namespace DM
