#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "dm/SignalStoreValues.h"

namespace DM {

// Every time a stamp may take lies below this.
inline constexpr int64_t EndOfStampTime = MaxSampleTime + 1;

// The stamps of a time block that stand in time order: the longest run of
// them, not necessarily adjacent, whose times (bit 62 aside) rise strictly
// and lie in [low, high). Stamps out of that run cannot stand where the
// block says they are: the damage moved them.
struct OrderedStamps {
    uint32_t count = 0;
    int64_t first = 0;
    int64_t last = 0;
    // The smallest step between two neighbours of the run; the largest
    // value when it holds fewer than two.
    int64_t minStep = std::numeric_limits<int64_t>::max();
};

// Of n stamps, how many from the first on rise strictly (bit 62 aside).
uint32_t LeadingOrderedStamps(const uint8_t* stamps, uint32_t n);

// Of n stamps, those not flagged as samples without value.
uint32_t CountStampsWithValue(const uint8_t* stamps, uint32_t n);

// stamps: n little-endian words. positions, when given, receives the
// positions of the run's stamps, ascending.
OrderedStamps FindOrderedStamps(const uint8_t* stamps, uint32_t n, int64_t low, int64_t high,
                                std::vector<uint32_t>* positions = nullptr);

// Whether no time of the n stamps (bit 62 aside) lies below the one before.
// A stamp that repeats the one before is allowed; one that goes back cannot
// stand where the block puts it.
bool StampsNeverGoBack(const uint8_t* stamps, uint32_t n);

} // namespace DM
