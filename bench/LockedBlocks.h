#pragma once
// The floor the views' benchmarks compare with: a signal's samples read
// block by block through its locked access, as any drawing must.

#include "signals/CSignal.h"

#include <cstdint>
#include <cstring>

namespace benchblocks {

// Locks the blocks of `signal` from the one that holds `from` while they
// start at or before `to`, handing each to visit(values, times, count)
// before it is unlocked.
template <typename Visit>
void ForEachLockedBlock(CSignal& signal, std::int64_t from, std::int64_t to, Visit&& visit)
{
    std::int64_t time = from;
    while (time <= to) {
        std::int64_t end = 0;
        std::int64_t first = 0;
        const void* data = nullptr;
        const std::int64_t* times = nullptr;
        const int count = signal.LockBlock(&time, &end, &data, &times, &first);
        if (count == 0)
            break;
        visit(static_cast<const unsigned char*>(data), times, count);
        signal.Unlock();
        if (end <= time)
            break;
        time = end;
    }
}

// The double at `index` of a block's values, which need not be aligned.
inline double DoubleAt(const unsigned char* values, int index)
{
    double value = 0;
    std::memcpy(&value, values + index * sizeof value, sizeof value);
    return value;
}

} // namespace benchblocks
