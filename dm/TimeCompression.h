#pragma once
// Coder of time blocks (compressor ids 2 and 4): a 12- or 16-byte prefix is
// kept, then every 64-bit stamp becomes one 32-bit word holding its delta to
// the previous stamp (bit 31 set, bit 30 the no-value flag) or, for large
// steps, two words holding the stamp itself. The words are then compressed
// with zlib or Snappy. The work buffer is shared, so calls are serialised.

#include "dm/CriticalSection.h"
#include "dm/ICompression.h"

#include <vector>

namespace DM {

class TimeCompression : public ICompression {
public:
    TimeCompression(bool useSnappy, int zlibLevel);

    bool Decompress(std::uint8_t* destination, std::uint32_t rawLength, const std::uint8_t* source,
                    std::uint32_t storedLength) override;
    std::uint32_t Compress(std::uint8_t* destination, std::uint32_t capacity, const std::uint8_t* source,
                           std::uint32_t rawLength) override;
    std::uint32_t MaxStoredSize(std::uint32_t rawLength) override;

    // Whether a time block payload comes back unchanged from Compress and
    // Decompress. Stamps (flag cleared) below their predecessor, which
    // readers only accept as a trailing entry, and stamps with the sign bit
    // after a long step come back changed.
    static bool KeepsStamps(const std::uint8_t* source, std::uint32_t rawLength);

private:
    std::vector<std::uint8_t> m_work;
    CriticalSection m_lock;
    bool m_useSnappy;
    int m_zlibLevel;
};

} // namespace DM
