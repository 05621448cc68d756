/*
 * Codes time block payloads for the block store: Compress turns each 8-byte stamp after the 12- or
 * 16-byte prefix into one or two 32-bit words, then packs them with Snappy or zlib. Decompress
 * unpacks into the same work buffer and widens the words back into stamps. KeepsStamps predicts,
 * without coding, whether that round trip gives the payload back unchanged. m_work is shared by
 * all calls, hence the lock in both directions.
 */
#include "dm/TimeCompression.h"

#include "dm/ByteOrder.h"
#include "dm/SnappyCompression.h"
#include "dm/ZlibCompression.h"

#include <algorithm>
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

// The step from the previous stamp (flag cleared), wrapping as the words do.
std::int64_t Delta(std::uint64_t value, std::uint64_t previous)
{
    return static_cast<std::int64_t>(value - previous);
}

// Steps beyond what 30 bits hold take two words holding the stamp itself.
bool TakesTwoWords(std::int64_t delta)
{
    return delta > static_cast<std::int64_t>(ShortDelta);
}

// The one-word form: the flag in bit 30, the low bits of the step below it.
std::uint32_t ShortWord(std::uint64_t stamp, std::int64_t delta)
{
    // Bits 63 and 62 of the stamp land in bits 31 and 30; bit 31 is set anyway. After previous
    // 1000, a flagged stamp 1005 gives 0xC0000005.
    return ShortForm | static_cast<std::uint32_t>((stamp >> 32) & 0xC0000000u) | static_cast<std::uint32_t>(delta);
}

std::uint64_t ShortValue(std::uint64_t previous, std::uint32_t word)
{
    // Reverses ShortWord: 0xC0000005 after 1000 gives 1005 with NoValueFlag set.
    std::uint64_t value = previous + (word & ShortDelta);
    if (word & ShortFlag)
        value |= NoValueFlag;
    return value;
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
    // Shorter input cannot hold even the newer prefix; 0 answers that nothing was coded.
    if (rawLength < 12)
        return 0;
    ScopedLock guard(m_lock);
    // Words never outgrow the input: the prefix is copied as is and each 8-byte stamp takes 4 or 8
    // bytes.
    if (m_work.size() < rawLength)
        m_work.resize(rawLength);
    const std::uint32_t prefix = PrefixLength(source);
    if (rawLength < prefix)
        return 0;
    std::memcpy(m_work.data(), source, prefix);

    std::uint8_t* out = m_work.data() + prefix;
    // With previous at 0 the first delta is the stamp's own time, so a first time above ShortDelta
    // takes two words.
    std::uint64_t previous = 0;
    std::uint32_t at = prefix;
    for (; rawLength - at >= 8; at += 8) {
        const std::uint64_t stamp = LoadLE64(source + at);
        const std::uint64_t value = stamp & ~NoValueFlag;
        const std::int64_t delta = Delta(value, previous);
        if (TakesTwoWords(delta)) {
            // The high word goes first, flag bits included; Decompress tells the forms apart by
            // bit 31 of that word alone.
            StoreLE32(out, static_cast<std::uint32_t>(stamp >> 32));
            StoreLE32(out + 4, static_cast<std::uint32_t>(stamp));
            out += 8;
        } else {
            // A negative delta (the trailing entry of a time block) also takes
            // this form; readers replace that entry.
            StoreLE32(out, ShortWord(stamp, delta));
            out += 4;
        }
        // Kept without the flag, so each delta measures time only.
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
        // The peeked length must fit the work buffer, sized to rawLength, before Snappy unpacks
        // into it.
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
    static_assert((std::uint64_t(ShortFlag) << 32) == NoValueFlag);
    while (coded - read >= 4) {
        // Runs of one-word steps, nearly every stamp, go without the checks
        // of the general step below: as many words as both sides hold.
        const std::uint32_t run = std::min((coded - read) / 4, (rawLength - written) / 8);
        std::uint32_t n = 0;
        for (; n < run; ++n) {
            const std::uint32_t word = LoadLE32(in + read + 4 * n);
            if (!(word & ShortForm))
                break;
            const std::uint64_t next = previous + (word & ShortDelta);
            // The shift carries the flag from bit 30 to bit 62, which the static_assert ties
            // together.
            StoreLE64(destination + written + 8 * n, next | (std::uint64_t(word & ShortFlag) << 32));
            previous = next & ~NoValueFlag;
        }
        read += 4 * n;
        written += 8 * n;
        // A run that made progress goes round again. Only a two-word entry at the front, or a full
        // output, reaches the general step.
        if (n > 0 || coded - read < 4)
            continue;
        const std::uint32_t word = LoadLE32(in + read);
        std::uint64_t value;
        if (word & ShortForm) {
            value = ShortValue(previous, word);
            read += 4;
        } else {
            // A two-word entry cut short leaves read short of coded, which fails the final test.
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
    // Succeeds only when every coded byte was read and the output is exactly filled.
    return read == coded && written == rawLength;
}

bool TimeCompression::KeepsStamps(const std::uint8_t* source, std::uint32_t rawLength)
{
    // The payload must be a prefix followed by whole stamps.
    if (rawLength < 12 || rawLength < PrefixLength(source) || (rawLength - PrefixLength(source)) % 8 != 0)
        return false;
    std::uint64_t previous = 0;
    for (std::uint32_t at = PrefixLength(source); at < rawLength; at += 8) {
        const std::uint64_t stamp = LoadLE64(source + at);
        const std::uint64_t value = stamp & ~NoValueFlag;
        const std::int64_t delta = Delta(value, previous);
        // A first word with bit 31 set reads back as the one-word form.
        const bool kept = TakesTwoWords(delta) ? (stamp >> 32 & ShortForm) == 0
                                               : ShortValue(previous, ShortWord(stamp, delta)) == stamp;
        if (!kept)
            return false;
        previous = value;
    }
    return true;
}

std::uint32_t TimeCompression::MaxStoredSize(std::uint32_t rawLength)
{
    // The bound over rawLength also covers the words, which are never longer.
    return m_useSnappy ? SnappyCompression::Bound(rawLength) : ZlibCompression::Bound(rawLength);
}

} // namespace DM
