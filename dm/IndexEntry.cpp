/*
 * Converts one index entry between the struct and its 24-byte little-endian form: start time at
 * byte 0, first sample at 8, then the time-block id and the data-block id.
 */
#include "dm/IndexEntry.h"

#include "dm/ByteOrder.h"

namespace DM {

IndexEntry IndexEntry::Read(const uint8_t* p)
{
    IndexEntry e;
    e.startTime = static_cast<int64_t>(LoadLE64(p));
    e.firstSample = static_cast<int64_t>(LoadLE64(p + 8));
    e.timeBlockId = LoadLE32(p + TimeBlockIdOffset);
    e.dataBlockId = LoadLE32(p + DataBlockIdOffset);
    return e;
}

void IndexEntry::Write(uint8_t* p) const
{
    StoreLE64(p, static_cast<uint64_t>(startTime));
    StoreLE64(p + 8, static_cast<uint64_t>(firstSample));
    StoreLE32(p + TimeBlockIdOffset, timeBlockId);
    StoreLE32(p + DataBlockIdOffset, dataBlockId);
}

} // namespace DM
