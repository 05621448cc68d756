#pragma once

#include <cstdint>

namespace DM {

// Identity of a stored signal inside its file: source slot, signal slot and
// index-block id, packed into 7 bytes wherever it is kept or copied.
#pragma pack(push, 1)
struct LinkId {
    uint8_t sourceSlot = 0;
    uint16_t signalSlot = 0;
    uint32_t indexBlockId = 0;
};
#pragma pack(pop)

static_assert(sizeof(LinkId) == 7, "a link id is 7 bytes without padding");

} // namespace DM
