/*
 * Round-trips every compressor over text, noisy doubles and time payloads, and checks what each
 * one rejects. The helper Compress sizes its buffer with MaxStoredSize and trims it to the
 * returned length, so a result of 0 shows up as an empty vector. The helper Decompress fills the
 * output with 0xEE first, so the output matches only if it was really written. TimeWords undoes
 * just the zlib stage of the zlib time coder, which lets tests read the 32-bit words that coder
 * makes. Those words are checked against hand-worked expectations.
 */
#include "dm/ByteOrder.h"
#include "dm/Compressors.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A time block payload: a 12-byte prefix (or 16 with a zero first word),
// then the stamps.
Bytes TimePayload(const std::vector<std::uint64_t>& stamps, bool longPrefix = false)
{
    // The vector starts zeroed, so with the long prefix the first word stays 0. The 64-bit word
    // always sits at offset 4 and the stamps start at the prefix. For example, three stamps with
    // the short prefix give 12 + 24 = 36 bytes.
    const std::size_t prefix = longPrefix ? 16 : 12;
    Bytes payload(prefix + 8 * stamps.size());
    if (!longPrefix)
        DM::StoreLE32(payload.data(), 7);
    DM::StoreLE64(payload.data() + 4, 0x1122334455667788ull);
    for (std::size_t i = 0; i < stamps.size(); ++i)
        DM::StoreLE64(payload.data() + prefix + 8 * i, stamps[i]);
    return payload;
}

std::vector<std::uint64_t> KiloHertzStamps(std::size_t count)
{
    std::vector<std::uint64_t> stamps;
    // Each step is 1'000'000 plus (i % 7) * 13, so from 0 to 78 more. Every delta therefore stays
    // far below 0x3FFFFFFF and fits the one-word form.
    std::uint64_t t = 1'700'000'000'000'000'000ull;
    for (std::size_t i = 0; i < count; ++i) {
        t += 1'000'000 + (i % 7) * 13;  // 1 kHz with a little jitter
        stamps.push_back(t);
    }
    return stamps;
}

Bytes NoisySine(std::size_t count)
{
    Bytes payload(count * sizeof(double));
    unsigned noise = 12345;
    for (std::size_t i = 0; i < count; ++i) {
        // This linear congruential step wraps modulo 2^32. The added noise is at most 999e-6, so
        // the values stay close to the sine but do not repeat exactly.
        noise = noise * 1103515245u + 12345u;
        const double value = std::sin(i * 0.01) + ((noise >> 16) % 1000) * 1e-6;
        std::memcpy(payload.data() + i * sizeof(double), &value, sizeof value);
    }
    return payload;
}

Bytes Compress(DM::ICompression& compressor, const Bytes& raw)
{
    // MaxStoredSize bounds the output. A returned length of 0 means the compressor refused the
    // input, and the result is then empty.
    Bytes stored(compressor.MaxStoredSize(static_cast<std::uint32_t>(raw.size())));
    const std::uint32_t length = compressor.Compress(stored.data(), static_cast<std::uint32_t>(stored.size()),
                                                     raw.data(), static_cast<std::uint32_t>(raw.size()));
    stored.resize(length);
    return stored;
}

bool Decompress(DM::ICompression& compressor, const Bytes& stored, std::uint32_t rawLength, Bytes& out)
{
    // Any byte that Decompress leaves unwritten stays 0xEE and makes the comparison with the raw
    // payload fail.
    out.assign(rawLength, 0xEE);
    return compressor.Decompress(out.data(), rawLength, stored.data(), static_cast<std::uint32_t>(stored.size()));
}

// The coded words of the zlib time coder, before zlib.
Bytes TimeWords(const Bytes& stored, std::size_t rawLength)
{
    Bytes words(rawLength);
    // The raw length is enough room, because a stamp never takes more than two 4-byte words, the
    // same 8 bytes it has in the raw payload.
    uLongf length = static_cast<uLongf>(words.size());
    EXPECT_EQ(uncompress(words.data(), &length, stored.data(), static_cast<uLong>(stored.size())), Z_OK);
    words.resize(length);
    return words;
}

struct Case {
    const char* name;
    DM::ICompression& compressor;
    Bytes raw;
};

TEST(CompressionTest, EveryCompressorRoundTripsItsPayloads)
{
    const Bytes text = [] {
        const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Trace><Source Name=\"CAN 1\" /></Trace>";
        return Bytes(xml.begin(), xml.end() + 1);
    }();
    const Bytes stamps = TimePayload(KiloHertzStamps(5000));
    const Case cases[] = {
        {"none/text", DM::GetNoCompression(), text},
        {"zlib/sine", DM::GetZlibCompression(), NoisySine(4000)},
        {"zlib/text", DM::GetZlibCompression(), text},
        {"snappy/sine", DM::GetSnappyCompression(), NoisySine(4000)},
        {"time-zlib/1kHz", DM::GetZlibTimeCompression(), stamps},
        {"time-snappy/1kHz", DM::GetSnappyTimeCompression(), stamps},
        {"time-zlib/long-prefix", DM::GetZlibTimeCompression(), TimePayload(KiloHertzStamps(100), true)},
        {"time-snappy/long-prefix", DM::GetSnappyTimeCompression(), TimePayload(KiloHertzStamps(100), true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes stored = Compress(c.compressor, c.raw);
        ASSERT_GT(stored.size(), 0u);
        Bytes out;
        ASSERT_TRUE(Decompress(c.compressor, stored, static_cast<std::uint32_t>(c.raw.size()), out));
        EXPECT_EQ(out, c.raw);
        // A wrong raw length never passes as valid output.
        EXPECT_FALSE(Decompress(c.compressor, stored, static_cast<std::uint32_t>(c.raw.size() - 4), out));
    }
}

TEST(CompressionTest, TimeCoderHalvesSteadyStampsBeforeGeneralCompression)
{
    const auto stamps = KiloHertzStamps(1000);
    const Bytes raw = TimePayload(stamps);
    const Bytes words = TimeWords(Compress(DM::GetZlibTimeCompression(), raw), raw.size());
    // The first stamp is coded against 0, so it takes two words.
    ASSERT_EQ(words.size(), 12 + 8 + 4 * (stamps.size() - 1));
    EXPECT_EQ(0, std::memcmp(words.data(), raw.data(), 12));
    // The two-word form puts the high half first and the low half second.
    EXPECT_EQ(DM::LoadLE32(words.data() + 12), static_cast<std::uint32_t>(stamps[0] >> 32));
    EXPECT_EQ(DM::LoadLE32(words.data() + 16), static_cast<std::uint32_t>(stamps[0]));
    // Bit 31 marks a one-word delta. Stamp 0 is the base plus 1'000'000 (i = 0) and stamp 1 adds
    // 1'000'013 (i = 1). So this word is 0x80000000 | 1'000'013.
    EXPECT_EQ(DM::LoadLE32(words.data() + 20), 0x80000000u | static_cast<std::uint32_t>(stamps[1] - stamps[0]));
}

TEST(CompressionTest, TimeCoderWordFormsAndFlags)
{
    constexpr std::uint64_t flag = 0x4000000000000000ull;
    // 0x3FFFFFFF still fits one word, 0x40000000 needs two; the flag of a
    // stamp travels in bit 30 (short) or as part of the stamp (long), and the
    // next delta is taken from the stamp without it.
    const std::vector<std::uint64_t> stamps = {
        0x10ull,
        0x10ull + 0x3FFFFFFF,
        (0x10ull + 0x3FFFFFFF + 0x40000000) | flag,
        (0x10ull + 0x3FFFFFFF + 0x40000000 + 5) | flag,
        0x10ull + 0x3FFFFFFF + 0x40000000 + 9,
    };
    const Bytes raw = TimePayload(stamps);
    const Bytes stored = Compress(DM::GetZlibTimeCompression(), raw);
    const Bytes words = TimeWords(stored, raw.size());
    // Worked from the stamps: 0x10 - 0 gives 0x80000010, and a delta of 0x3FFFFFFF gives
    // 0xBFFFFFFF. The delta 0x40000000 is too big, so the whole flagged stamp follows in two
    // words. The flagged delta 5 sets bit 30, giving 0xC0000005. The last delta is taken from the
    // unflagged stamp, so 9 - 5 = 4, giving 0x80000004.
    const std::uint32_t expected[] = {
        0x80000010u,
        0xBFFFFFFFu,
        static_cast<std::uint32_t>(stamps[2] >> 32),
        static_cast<std::uint32_t>(stamps[2]),
        0xC0000005u,
        0x80000004u,
    };
    ASSERT_EQ(words.size(), 12 + sizeof expected);
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(DM::LoadLE32(words.data() + 12 + 4 * i), expected[i]) << "word " << i;

    // Both time coders must restore the same payload, including the two-word and flagged forms.
    for (DM::ICompression* coder : {static_cast<DM::ICompression*>(&DM::GetZlibTimeCompression()),
                                    static_cast<DM::ICompression*>(&DM::GetSnappyTimeCompression())}) {
        Bytes out;
        ASSERT_TRUE(Decompress(*coder, Compress(*coder, raw), static_cast<std::uint32_t>(raw.size()), out));
        EXPECT_EQ(out, raw);
    }
}

TEST(CompressionTest, TimeCoderKeepsStampsUnlessOneGoesBack)
{
    constexpr std::uint64_t flag = 0x4000000000000000ull;
    struct Case {
        const char* what;
        std::vector<std::uint64_t> stamps;
        bool kept;
    };
    // In "rising", the step from 6 to 0x80000000 exceeds one word, so the long form must keep it
    // too. In "flagged", 9|flag followed by 9 is a zero step once the flag is masked off.
    const Case cases[] = {
        {"rising", {5, 6, 0x80000000ull, 0x80000001ull}, true},
        {"repeated", {7, 7, 7}, true},
        {"flagged", {5 | flag, 9 | flag, 9}, true},
        {"falling", {9, 5}, false},
        {"below zero", {0xFFFFFFFFFFFFFFF0ull, 0xFFFFFFFFFFFFFFF8ull}, false},
        {"a long step into the sign bit", {5, 0x8000000000000000ull}, false},
    };
    DM::TimeCompression& coder = DM::GetZlibTimeCompression();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes raw = TimePayload(c.stamps);
        EXPECT_EQ(DM::TimeCompression::KeepsStamps(raw.data(), static_cast<std::uint32_t>(raw.size())), c.kept);
        // What is not kept either fails to decode or decodes to other stamps.
        Bytes out;
        // The expectation ties KeepsStamps to the real round trip: exactly the payloads it accepts
        // must come back unchanged.
        const bool roundTrips =
            Decompress(coder, Compress(coder, raw), static_cast<std::uint32_t>(raw.size()), out) && out == raw;
        EXPECT_EQ(roundTrips, c.kept);
    }
    // 13 bytes leave one byte after the 12-byte prefix, which is not a whole stamp.
    const Bytes ragged(13, 1);
    EXPECT_FALSE(DM::TimeCompression::KeepsStamps(ragged.data(), static_cast<std::uint32_t>(ragged.size())));
}

TEST(CompressionTest, TimeCoderInputLengths)
{
    DM::TimeCompression& coder = DM::GetZlibTimeCompression();
    const Bytes prefixOnly = TimePayload({});
    Bytes out;
    ASSERT_TRUE(Decompress(coder, Compress(coder, prefixOnly), 12, out));
    EXPECT_EQ(out, prefixOnly);
    // Lengths 13 to 19 leave 1 to 7 bytes after the prefix, which is a partial stamp. Compress
    // must return 0 for them.
    for (std::uint32_t length = 13; length <= 19; ++length) {
        Bytes raw(length, 0x5A);
        EXPECT_TRUE(Compress(coder, raw).empty()) << length;
    }
    // 11 bytes is shorter than the prefix itself.
    EXPECT_TRUE(Compress(coder, Bytes(11, 1)).empty());
}

TEST(CompressionTest, NoCompressionNeedsEqualLengths)
{
    DM::NoCompression& none = DM::GetNoCompression();
    const Bytes raw = {1, 2, 3, 4};
    Bytes out(4);
    // A stored length of 3 against a raw length of 4 must fail.
    EXPECT_FALSE(none.Decompress(out.data(), 4, raw.data(), 3));
    // The output capacity of 3 is smaller than the 4 input bytes, so the length must be 0.
    EXPECT_EQ(none.Compress(out.data(), 3, raw.data(), 4), 0u);
}

TEST(CompressionTest, SnappyTrailerIsAdlerFromZeroAndGuardsTheStream)
{
    DM::SnappyCompression& snappy = DM::GetSnappyCompression();
    const Bytes raw = NoisySine(500);
    Bytes stored = Compress(snappy, raw);
    // The last 4 bytes are the trailer. They hold a little-endian zlib adler32 seeded with 0,
    // taken over the stream before them.
    const std::size_t stream = stored.size() - 4;
    EXPECT_EQ(DM::LoadLE32(stored.data() + stream), adler32(0, stored.data(), static_cast<uInt>(stream)));
    Bytes out;
    // Bytes are flipped at the first, middle and last stream positions and at the first trailer
    // byte; each flip must be rejected.
    for (std::size_t at : {std::size_t(0), stream / 2, stream - 1, stream}) {
        Bytes damaged = stored;
        damaged[at] ^= 0x01;
        EXPECT_FALSE(Decompress(snappy, damaged, static_cast<std::uint32_t>(raw.size()), out)) << at;
    }
    // An input of 3 bytes is shorter than the 4-byte trailer.
    EXPECT_FALSE(snappy.Decompress(out.data(), 0, stored.data(), 3));
}

} // namespace
