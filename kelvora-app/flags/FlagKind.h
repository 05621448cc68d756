#pragma once
// What a flag marks. Groups also answer Empty (no members) and Mixed
// (members of different kinds).

#include <cstdint>

enum class FlagKind : std::int32_t {
    Empty = 0,
    Flag = 1,              // plain marker, also the cursors "R" and "B"
    TimeMeasurement = 2,   // point of a dimension chain
    BinaryMeasurement = 3, // length measured on one signal
    Shading = 4,           // time range over Diff, optionally open to the right
    Mixed = 5,
};
