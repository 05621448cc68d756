#include "dm/IndexEntry.h"

#include "dm/ByteOrder.h"

namespace DM {

IndexEntry IndexEntry::Read(const uint8_t* p)
{
    IndexEntry e;
    e.startTime = LoadI64(p);
    e.firstSample = LoadI64(p + 8);
    e.timeBlockId = LoadU32(p + TimeBlockIdOffset);
    e.dataBlockId = LoadU32(p + DataBlockIdOffset);
    return e;
}

void IndexEntry::Write(uint8_t* p) const
{
    StoreI64(p, startTime);
    StoreI64(p + 8, firstSample);
    StoreU32(p + TimeBlockIdOffset, timeBlockId);
    StoreU32(p + DataBlockIdOffset, dataBlockId);
}

} // namespace DM
