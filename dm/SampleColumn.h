#pragma once

#include <cstdint>

namespace DM {

// One signal's share of a run of rows appended to several signals at once.
struct SampleColumn {
    uint32_t slot = 0;                  // the signal's slot in its source
    const void* values = nullptr;       // rows × the signal's sample size, back to back
    const uint8_t* noValue = nullptr;   // per row, set: stored without value; null: every row has one
};

} // namespace DM
