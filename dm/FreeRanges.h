#pragma once
// Free space inside a trace file, held twice: by position (unique) for
// joining neighbours, and by length (equal lengths in freeing order) for
// best-fit reuse.

#include <cstdint>
#include <map>
#include <optional>

namespace DM {

class FreeRanges {
public:
    struct Range {
        std::int64_t position = 0;
        std::int64_t length = 0;
    };

    void Clear();
    void Add(std::int64_t position, std::int64_t length);
    void Remove(std::int64_t position);
    std::size_t Count() const { return m_byPosition.size(); }
    const std::map<std::int64_t, std::int64_t>& ByPosition() const { return m_byPosition; }

    // The smallest range at least need long (of equal ones the one freed first).
    std::optional<Range> FindBestFit(std::int64_t need) const;
    // Takes need bytes from the start of range; any rest stays tracked, however
    // short, so that it can join its neighbours when they are freed.
    void Use(const Range& range, std::int64_t need);
    // Joins the first pair of adjacent ranges (and the range right after
    // them, when it touches too). Answers whether it joined.
    bool JoinFirstAdjacency();
    std::optional<Range> Highest() const;
    // Drops the shortest range and answers it.
    std::optional<Range> DropShortest();

private:
    std::map<std::int64_t, std::int64_t> m_byPosition;     // position -> length
    std::multimap<std::int64_t, std::int64_t> m_byLength;  // length -> position
};

} // namespace DM
