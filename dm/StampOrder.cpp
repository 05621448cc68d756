/*
 * Judges whether the 64-bit little-endian stamps of a time block stand in order, by the single
 * rule in StandsAfter. LeadingOrderedStamps and CountStampsWithValue scan from the start.
 * FindOrderedStamps first tries the whole block in one pass. Only if that fails does it search for
 * the longest increasing run inside [low, high), which Describe then measures.
 */
#include "dm/StampOrder.h"

#include <algorithm>
#include <numeric>

#include "dm/ByteOrder.h"
#include "dm/SignalStoreValues.h"

namespace DM {

namespace {

int64_t TimeAt(const uint8_t* stamps, uint32_t i)
{
    // Each stamp is 8 bytes, read little-endian and masked with StampTimeMask before any
    // comparison.
    return static_cast<int64_t>(LoadLE64(stamps + 8 * static_cast<uint64_t>(i))) & StampTimeMask;
}

// The rule of the header, on times taken by TimeAt.
bool StandsAfter(int64_t time, int64_t previous) { return time > previous; }

void Describe(const uint8_t* stamps, const std::vector<uint32_t>& run, OrderedStamps& result)
{
    // Only lowers minStep, so the caller must set it to its largest value first; a run of one
    // leaves it there, with first equal to last.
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
    if (n == 0)
        return 0;
    int64_t previous = TimeAt(stamps, 0);
    for (uint32_t i = 1; i < n; ++i) {
        const int64_t t = TimeAt(stamps, i);
        // Answers the first position that fails: times 5, 7, 7, 9 answer 2.
        if (!StandsAfter(t, previous))
            return i;
        previous = t;
    }
    return n;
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
    int64_t previous = 0;
    for (uint32_t i = 0; i < n && ordered; ++i) {
        const int64_t t = TimeAt(stamps, i);
        // The first stamp is checked only against low, each later one against the one before it;
        // every one must lie below high.
        ordered = (i > 0 ? StandsAfter(t, previous) : t >= low) && t < high;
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
    // The fast pass may have lowered minStep before it failed, so it starts over for the run.
    result.minStep = std::numeric_limits<int64_t>::max();
    // Longest run in order: tails[k] holds the position of the
    // smallest last stamp of a run of k + 1, before[i] the stamp before i.
    std::vector<uint32_t> tails;
    std::vector<uint32_t> before(n, UINT32_MAX);
    for (uint32_t i = 0; i < n; ++i) {
        const int64_t t = TimeAt(stamps, i);
        if (t < low || t >= high)
            continue;
        // Finds the first tail whose time is not below t, so an equal time replaces a tail instead
        // of extending the run. Times 10, 30, 20, 40 give tails [0], [0,1], [0,2], [0,2,3].
        const auto place = std::lower_bound(tails.begin(), tails.end(), t, [&](uint32_t p, int64_t value) {
            return StandsAfter(value, TimeAt(stamps, p));
        });
        if (place != tails.begin())
            before[i] = *(place - 1);
        if (place == tails.end())
            tails.push_back(i);
        else
            *place = i;
    }
    std::vector<uint32_t> run(tails.size());
    // Walks back from the last tail through before, filling run from its end so positions come out
    // ascending (0, 2, 3 above); with no tails the loop never runs.
    for (uint32_t at = tails.empty() ? UINT32_MAX : tails.back(), k = static_cast<uint32_t>(run.size()); k-- > 0;) {
        run[k] = at;
        at = before[at];
    }
    Describe(stamps, run, result);
    if (positions != nullptr)
        *positions = std::move(run);
    return result;
}

} // namespace DM
