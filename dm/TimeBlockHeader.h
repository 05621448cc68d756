#pragma once

#include <cstdint>

namespace DM {

// The header of a time block (own or shared). Files of an older form start
// with a zero word and put the id and first sample four bytes later.
struct TimeBlockHeader {
    static constexpr uint32_t Length = 12;
    static constexpr uint32_t OlderLength = 16;
    static constexpr uint32_t TrailingWord = 8;

    // Data-block id (own time block) or list-block id (shared time block).
    uint32_t ownerId = 0;
    int64_t firstSample = 0;
    uint32_t headerLength = Length;
    // Stamps between the header and the trailing word.
    int64_t stampCount = 0;

    // Answers 0, or 3 when the payload is shorter than its header.
    static unsigned Parse(const uint8_t* payload, uint32_t length, TimeBlockHeader& out);

    // Where the owner id sits in a payload of either form.
    static uint32_t OwnerIdOffset(const uint8_t* payload);
};

} // namespace DM
