/*
 * Reads a time block header of either form, telling them apart by whether the first 32-bit word is
 * zero.
 */
#include "dm/TimeBlockHeader.h"

#include "dm/ByteOrder.h"

namespace DM {

uint32_t TimeBlockHeader::OwnerIdOffset(const uint8_t* payload)
{
    return LoadLE32(payload) == 0 ? 4 : 0;
}

unsigned TimeBlockHeader::Parse(const uint8_t* payload, uint32_t length, TimeBlockHeader& out)
{
    if (payload == nullptr || length < 4)
        return 3;
    const bool older = LoadLE32(payload) == 0;
    const uint32_t header = older ? OlderLength : Length;
    if (length < header)
        return 3;
    out.headerLength = header;
    out.ownerId = LoadLE32(payload + (older ? 4 : 0));
    out.firstSample = static_cast<int64_t>(LoadLE64(payload + (older ? 8 : 4)));
    // Stamps fill what lies between header and trailing word: a 44-byte payload of the newer form
    // holds (44 - 12 - 8) / 8 = 3, and a partial stamp is dropped.
    out.stampCount = length >= header + TrailingWord ? (length - header - TrailingWord) / 8 : 0;
    return 0;
}

} // namespace DM
