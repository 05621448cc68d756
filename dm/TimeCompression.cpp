#include "dm/TimeCompression.h"

#include "dm/ByteOrder.h"
#include "dm/SnappyCompression.h"
#include "dm/ZlibCompression.h"

#include <cstring>

namespace DM {

namespace {

constexpr std::uint64_t NoValueFlag = 0x4000000000000000ull;
constexpr std::uint32_t ShortForm = 0x80000000u;
constexpr std::uint32_t ShortFlag = 0x40000000u;
constexpr std::uint32_t ShortDelta = 0x3FFFFFFFu;

// The prefix is 16 bytes when its first u32 is 0, else 12.
std::uint32_t PrefixLength(const std::uint8_t* data)
{
    return LoadLE32(data) == 0 ? 16 : 12;
}

} // namespace

TimeCompression::TimeCompression(bool useSnappy, int zlibLevel)
    : m_useSnappy(useSnappy)
    , m_zlibLevel(zlibLevel)
{
}

std::uint32_t TimeCompression::Compress(std::uint8_t* destination, std::uint32_t capacity,
                                        const std::uint8_t* source, std::uint32_t rawLength)
{
    if (rawLength < 12)
        return 0;
    ScopedLock guard(m_lock);
    if (m_work.size() < rawLength)
        m_work.resize(rawLength);
    const std::uint32_t prefix = PrefixLength(source);
    if (rawLength < prefix)
        return 0;
    std::memcpy(m_work.data(), source, prefix);

    std::uint8_t* out = m_work.data() + prefix;
    std::uint64_t previous = 0;
    std::uint32_t at = prefix;
    for (; rawLength - at >= 8; at += 8) {
        const std::uint64_t stamp = LoadLE64(source + at);
        const std::uint64_t value = stamp & ~NoValueFlag;
        const auto delta = static_cast<std::int64_t>(value - previous);
        if (delta > static_cast<std::int64_t>(ShortDelta)) {
            StoreLE32(out, static_cast<std::uint32_t>(stamp >> 32));
            StoreLE32(out + 4, static_cast<std::uint32_t>(stamp));
            out += 8;
        } else {
            // A negative delta (the trailing entry of a time block) also takes
            // this form; readers replace that entry.
            const std::uint32_t word = ShortForm | static_cast<std::uint32_t>((stamp >> 32) & 0xC0000000u) |
                                       static_cast<std::uint32_t>(delta);
            StoreLE32(out, word);
            out += 4;
        }
        previous = value;
    }
    const auto wordsLength = static_cast<std::uint32_t>(out - m_work.data());
    const std::uint32_t stored = m_useSnappy
                                     ? SnappyCompression::Pack(destination, capacity, m_work.data(), wordsLength)
                                     : ZlibCompression::Deflate(m_zlibLevel, destination, capacity, m_work.data(),
                                                                wordsLength);
    // Bytes left over after the stamps mean the input was no time block.
    return at == rawLength ? stored : 0;
}

bool TimeCompression::Decompress(std::uint8_t* destination, std::uint32_t rawLength, const std::uint8_t* source,
                                 std::uint32_t storedLength)
{
    ScopedLock guard(m_lock);
    if (m_work.size() < rawLength)
        m_work.resize(rawLength);

    std::uint32_t coded = 0;
    if (m_useSnappy) {
        if (!SnappyCompression::PeekLength(source, storedLength, coded) || coded < 12 || coded > rawLength ||
            !SnappyCompression::Unpack(m_work.data(), source, storedLength))
            return false;
    } else if (!ZlibCompression::Inflate(m_work.data(), rawLength, coded, source, storedLength) || coded < 12) {
        return false;
    }

    const std::uint8_t* in = m_work.data();
    const std::uint32_t prefix = PrefixLength(in);
    if (coded < prefix || rawLength < prefix)
        return false;
    std::memcpy(destination, in, prefix);

    std::uint32_t read = prefix;
    std::uint32_t written = prefix;
    std::uint64_t previous = 0;
    while (coded - read >= 4) {
        const std::uint32_t word = LoadLE32(in + read);
        std::uint64_t value;
        if (word & ShortForm) {
            value = previous + (word & ShortDelta);
            if (word & ShortFlag)
                value |= NoValueFlag;
            read += 4;
        } else {
            if (coded - read < 8)
                break;
            value = (static_cast<std::uint64_t>(word) << 32) | LoadLE32(in + read + 4);
            read += 8;
        }
        if (rawLength - written < 8)
            return false;
        StoreLE64(destination + written, value);
        written += 8;
        previous = value & ~NoValueFlag;
    }
    return read == coded && written == rawLength;
}

std::uint32_t TimeCompression::MaxStoredSize(std::uint32_t rawLength)
{
    return m_useSnappy ? SnappyCompression::Bound(rawLength) : ZlibCompression::Bound(rawLength);
}

} // namespace DM
