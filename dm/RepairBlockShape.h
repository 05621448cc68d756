#pragma once

#include <cstdint>
#include <map>

namespace DM {

// What a damaged file says of one of its data or time blocks without reading
// it again: its kind and length, its owner word (a data block's index, a time
// block's data block or shared-time list), and a time block's stamps.
struct RepairBlockShape {
    uint8_t kind = 0;
    uint32_t length = 0;
    uint32_t owner = 0;
    int64_t stamps = 0;
};

// By block id.
using RepairBlockShapes = std::map<uint32_t, RepairBlockShape>;

} // namespace DM
