/*
 * Converts between UTF-8, UTF-16 and wide strings that hold one code point per wchar_t. UTF-8
 * decoding goes through DecodeOne, which checks each sequence against the well-formed byte ranges,
 * so overlong forms, surrogates and values above U+10FFFF are rejected byte by byte. The encoders
 * join or split surrogate pairs and write each code point through AppendUtf8 or as 16-bit units.
 */
#include "core/TextCodec.h"

#include <stdexcept>

namespace textcodec {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Decodes the sequence at in[pos]. Answers the code point, or -1 when the
// sequence is ill-formed; used is the length of the sequence or of its
// maximal ill-formed prefix (at least 1).
long DecodeOne(std::string_view in, size_t pos, size_t& used)
{
    const auto lead = static_cast<unsigned char>(in[pos]);
    used = 1;
    if (lead < 0x80)
        return lead;
    size_t length;
    char32_t cp;
    // Only the second byte gets a narrowed range. After E0 it must be at least A0, since E0 80..9F
    // would spell values below U+0800. After ED it is at most 9F, which keeps D800..DFFF out. F0
    // and F4 bound the four-byte range the same way.
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) { length = 2; cp = lead & 0x1F; }
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3; cp = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;       // overlong
        if (lead == 0xED) hi = 0x9F;       // surrogates
    }
    else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4; cp = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;       // overlong
        if (lead == 0xF4) hi = 0x8F;       // beyond U+10FFFF
    }
    else
        return -1;
    for (size_t k = 1; k < length; ++k) {
        // A sequence cut off by the end of the input is ill-formed. used keeps the count of bytes
        // matched so far, so the truncated prefix becomes a single U+FFFD; for example, E2 82 at
        // the end gives used 2.
        if (pos + k >= in.size())
            return -1;
        const auto b = static_cast<unsigned char>(in[pos + k]);
        const unsigned char min = k == 1 ? lo : 0x80;
        const unsigned char max = k == 1 ? hi : 0xBF;
        if (b < min || b > max)
            return -1;
        cp = (cp << 6) | (b & 0x3F);
        used = k + 1;
    }
    return static_cast<long>(cp);
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

bool DecodeUtf8(std::string_view in, std::wstring& out, bool replaceInvalid)
{
    std::wstring result;
    result.reserve(in.size());
    for (size_t pos = 0; pos < in.size();) {
        size_t used;
        const long cp = DecodeOne(in, pos, used);
        if (cp < 0 && !replaceInvalid)
            return false;
        // Example: bytes 41 C3 28 give 'A', then U+FFFD for C3 alone (28 is no continuation byte,
        // so used stays 1), then '('.
        result += static_cast<wchar_t>(cp < 0 ? kReplacement : static_cast<char32_t>(cp));
        pos += used;
    }
    out = std::move(result);
    return true;
}

std::string EncodeUtf8(std::wstring_view in, bool replaceInvalid)
{
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t cp = static_cast<char32_t>(in[i]);
        if (IsHighSurrogate(cp) && i + 1 < in.size() && IsLowSurrogate(static_cast<char32_t>(in[i + 1]))) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(in[i + 1]) - 0xDC00);
            ++i;
        } else if (IsSurrogate(cp) || cp > 0x10FFFF) {
            if (!replaceInvalid)
                throw std::range_error("wide text holds an invalid code point");
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::wstring DecodeUtf16(std::u16string_view in)
{
    std::wstring out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        // Unlike EncodeUtf8, a lone surrogate passes through as it is, so this decoding never
        // fails.
        if (IsHighSurrogate(cp) && i + 1 < in.size() && IsLowSurrogate(in[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        }
        out += static_cast<wchar_t>(cp);
    }
    return out;
}

std::u16string EncodeUtf16(std::wstring_view in)
{
    std::u16string out;
    out.reserve(in.size());
    for (const wchar_t wc : in) {
        const auto cp = static_cast<char32_t>(wc);
        // Example: U+1F600 minus 0x10000 is 0xF600. Its high ten bits, 0x3D, give D83D and its low
        // ten bits, 0x200, give DE00. Values beyond U+10FFFF become U+FFFD, and surrogates already
        // in the wide text pass through unchanged.
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp > 0x10FFFF ? kReplacement : cp);
        }
    }
    return out;
}

} // namespace textcodec
