#include "dm/StampOrder.h"

#include <algorithm>
#include <numeric>

#include "dm/ByteOrder.h"
#include "dm/SignalStoreValues.h"

namespace DM {

namespace {

int64_t TimeAt(const uint8_t* stamps, uint32_t i)
{
    return static_cast<int64_t>(LoadLE64(stamps + 8 * static_cast<uint64_t>(i))) & StampTimeMask;
}

void Describe(const uint8_t* stamps, const std::vector<uint32_t>& run, OrderedStamps& result)
{
    result.count = static_cast<uint32_t>(run.size());
    if (run.empty())
        return;
    result.first = TimeAt(stamps, run.front());
    result.last = TimeAt(stamps, run.back());
    for (size_t i = 1; i < run.size(); ++i)
        result.minStep = std::min(result.minStep, TimeAt(stamps, run[i]) - TimeAt(stamps, run[i - 1]));
}

} // namespace

uint32_t LeadingOrderedStamps(const uint8_t* stamps, uint32_t n)
{
    uint32_t i = 0;
    while (i < n && (i == 0 || TimeAt(stamps, i) > TimeAt(stamps, i - 1)))
        ++i;
    return i;
}

uint32_t CountStampsWithValue(const uint8_t* stamps, uint32_t n)
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < n; ++i)
        count += (LoadLE64(stamps + 8 * static_cast<uint64_t>(i)) & static_cast<uint64_t>(NoValueFlag)) == 0 ? 1 : 0;
    return count;
}

OrderedStamps FindOrderedStamps(const uint8_t* stamps, uint32_t n, int64_t low, int64_t high,
                                std::vector<uint32_t>* positions)
{
    OrderedStamps result;
    // Undamaged blocks, nearly all of them, are in order as they stand.
    bool ordered = true;
    int64_t previous = low - 1;
    for (uint32_t i = 0; i < n && ordered; ++i) {
        const int64_t t = TimeAt(stamps, i);
        ordered = t > previous && t < high;
        if (ordered && i > 0)
            result.minStep = std::min(result.minStep, t - previous);
        previous = t;
    }
    if (ordered) {
        result.count = n;
        if (n > 0) {
            result.first = TimeAt(stamps, 0);
            result.last = TimeAt(stamps, n - 1);
        }
        if (positions != nullptr) {
            positions->resize(n);
            std::iota(positions->begin(), positions->end(), 0u);
        }
        return result;
    }
    result.minStep = std::numeric_limits<int64_t>::max();
    // Longest strictly rising run: tails[k] holds the position of the
    // smallest last stamp of a run of k + 1, before[i] the stamp before i.
    std::vector<uint32_t> tails;
    std::vector<uint32_t> before(n, UINT32_MAX);
    for (uint32_t i = 0; i < n; ++i) {
        const int64_t t = TimeAt(stamps, i);
        if (t < low || t >= high)
            continue;
        const auto place = std::lower_bound(tails.begin(), tails.end(), t,
                                            [&](uint32_t p, int64_t value) { return TimeAt(stamps, p) < value; });
        if (place != tails.begin())
            before[i] = *(place - 1);
        if (place == tails.end())
            tails.push_back(i);
        else
            *place = i;
    }
    std::vector<uint32_t> run(tails.size());
    for (uint32_t at = tails.empty() ? UINT32_MAX : tails.back(), k = static_cast<uint32_t>(run.size()); k-- > 0;) {
        run[k] = at;
        at = before[at];
    }
    Describe(stamps, run, result);
    if (positions != nullptr)
        *positions = std::move(run);
    return result;
}

bool StampsNeverGoBack(const uint8_t* stamps, uint32_t n)
{
    int64_t previous = n > 0 ? TimeAt(stamps, 0) : 0;
    for (uint32_t i = 1; i < n; ++i) {
        const int64_t t = TimeAt(stamps, i);
        if (t < previous)
            return false;
        previous = t;
    }
    return true;
}

} // namespace DM
