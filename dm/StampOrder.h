#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "dm/SignalStoreValues.h"

namespace DM {

// Every time a stamp may take lies below this.
inline constexpr int64_t EndOfStampTime = MaxSampleTime + 1;

// Stamps stand in order when the time of each (bit 62 aside) is later than
// the time of the one before it: the writer refuses a sample at or before the
// last one, so within one signal a stamp that repeats or goes back cannot
// stand where its block puts it. Readers and the repair go by this one rule.

// The stamps of a time block that stand in order: the longest run of them,
// not necessarily adjacent, whose times lie in [low, high). Stamps out of
// that run cannot stand where the block says they are: the damage moved them.
struct OrderedStamps {
    uint32_t count = 0;
    int64_t first = 0;
    int64_t last = 0;
    // The smallest step between two neighbours of the run; the largest
    // value when it holds fewer than two.
    int64_t minStep = std::numeric_limits<int64_t>::max();
};

// Of n stamps, how many from the first on stand in order.
uint32_t LeadingOrderedStamps(const uint8_t* stamps, uint32_t n);

// Of n stamps, those not flagged as samples without value.
uint32_t CountStampsWithValue(const uint8_t* stamps, uint32_t n);

// stamps: n little-endian words. positions, when given, receives the
// positions of the run's stamps, ascending.
OrderedStamps FindOrderedStamps(const uint8_t* stamps, uint32_t n, int64_t low, int64_t high,
                                std::vector<uint32_t>* positions = nullptr);

} // namespace DM
