#pragma once

#include <cassert>
#include <cstdint>

#include "dm/ByteOrder.h"

namespace DM {

// The stamps of one read block. Element count is the end of the block's time
// span (the next block's start or one past the last stamp), so that
// view[i + 1] ends sample i's span for every i < count. The end is kept here,
// never written into the cached block, whose buffer an appender may share.
// Stamps are as stored: bit 62 marks a sample without value. The view answers
// only what it holds: an index outside [0, count] is a caller's fault (an
// assert in Debug) and reads nothing, answering the end.
class StampView {
public:
    StampView() = default;
    StampView(const uint8_t* stamps, int64_t count, int64_t end) : m_stamps(stamps), m_count(count), m_end(end) {}

    // Where the stamps lie: the same place, count and end mean the same block.
    const uint8_t* Data() const { return m_stamps; }

    int64_t operator[](int64_t i) const
    {
        assert(i >= 0 && i <= m_count);
        return i >= 0 && i < m_count ? static_cast<int64_t>(LoadLE64(m_stamps + 8 * i)) : m_end;
    }

private:
    const uint8_t* m_stamps = nullptr;
    int64_t m_count = 0;
    int64_t m_end = 0;
};

} // namespace DM
