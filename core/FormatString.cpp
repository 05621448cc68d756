/*
 * Formats a wide printf-style text that accepts both C length prefixes and the forms "I64", "I32",
 * "I" and "w"; "%s" takes a wide string unless prefixed "h", "%S" a narrow one unless prefixed "l"
 * or "w". FormatStringV reads each conversion itself and takes an argument of the matching type
 * from the list. It then rebuilds a plain spec and formats numbers with swprintf through
 * FormatOne, while it converts characters and strings itself and pads them with Pad. Narrow
 * strings are read as UTF-8, falling back to windows-1252.
 */
#include "core/FormatString.h"

#include "core/TextCodec.h"
#include "core/Windows1252.h"

#include <cstdint>
#include <cwchar>
#include <vector>

namespace {

// Narrow arguments are UTF-8 here; text that is not falls back to the ANSI
// code page so that nothing is lost.
std::wstring DecodeNarrow(const char* text)
{
    std::wstring out;
    if (!textcodec::DecodeUtf8(text, out, false))
        out = windows1252::Decode(text);
    return out;
}

enum class Length { None, Char, Short, Long, LongLong, Size, IntMax, PtrDiff, LongDouble, Int64, Int32 };

// Formats one conversion with a spec that glibc reads the same way.
std::wstring FormatOne(const std::wstring& spec, auto value)
{
    // swprintf answers a negative number when the text does not fit, not the size it needs, so the
    // buffer grows fourfold (64, 256, 1024, ...) and gives up with empty text at 16M characters.
    std::vector<wchar_t> buffer(64);
    for (;;) {
        int n = std::swprintf(buffer.data(), buffer.size(), spec.c_str(), value);
        if (n >= 0 && static_cast<size_t>(n) < buffer.size())
            return std::wstring(buffer.data(), static_cast<size_t>(n));
        if (buffer.size() >= (size_t(1) << 24))
            return {};
        buffer.resize(buffer.size() * 4);
    }
}

// Applies width, precision and the '-' flag to an already converted text.
std::wstring Pad(std::wstring text, bool leftAlign, int width, int precision)
{
    // Example: "%-6.3s" of "abcdef" gives "abc   "; the "0" flag is not applied to strings or
    // characters here.
    if (precision >= 0 && text.size() > static_cast<size_t>(precision))
        text.resize(static_cast<size_t>(precision));
    if (width > 0 && text.size() < static_cast<size_t>(width)) {
        std::wstring fill(static_cast<size_t>(width) - text.size(), L' ');
        text = leftAlign ? text + fill : fill + text;
    }
    return text;
}

} // namespace

std::wstring FormatStringV(const wchar_t* format, va_list args)
{
    std::wstring out;
    if (format == nullptr)
        return out;
    // Working on a copy leaves the caller's list untouched.
    va_list ap;
    va_copy(ap, args);
    const wchar_t* p = format;
    while (*p) {
        if (*p != L'%') {
            out.push_back(*p++);
            continue;
        }
        // start is kept so that an unfinished or unknown conversion can be copied into the output
        // as written.
        const wchar_t* start = p++;
        if (*p == L'%') {
            out.push_back(L'%');
            ++p;
            continue;
        }
        std::wstring flags;
        while (*p && std::wcschr(L"-+ #0", *p))
            flags.push_back(*p++);
        int width = -1;
        if (*p == L'*') {
            width = va_arg(ap, int);
            // A negative "*" width means left alignment, as in printf.
            if (width < 0) {
                flags.push_back(L'-');
                width = -width;
            }
            ++p;
        } else {
            while (*p >= L'0' && *p <= L'9')
                width = (width < 0 ? 0 : width) * 10 + (*p++ - L'0');
        }
        int precision = -1;
        if (*p == L'.') {
            ++p;
            precision = 0;
            if (*p == L'*') {
                // A negative "*" precision stays negative, so neither the rebuilt spec nor Pad
                // applies one.
                precision = va_arg(ap, int);
                ++p;
            } else {
                while (*p >= L'0' && *p <= L'9')
                    precision = precision * 10 + (*p++ - L'0');
            }
        }
        Length length = Length::None;
        // Longer prefixes are tested first: "I64" and "I32" before "I", "hh" before "h", "ll"
        // before "l".
        if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
            length = Length::Int64;
            p += 3;
        } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
            length = Length::Int32;
            p += 3;
        } else if (*p == L'I') {
            length = Length::Size;
            ++p;
        } else if (p[0] == L'h' && p[1] == L'h') {
            length = Length::Char;
            p += 2;
        } else if (*p == L'h') {
            length = Length::Short;
            ++p;
        } else if (p[0] == L'l' && p[1] == L'l') {
            length = Length::LongLong;
            p += 2;
        } else if (*p == L'l' || *p == L'w') {
            length = Length::Long;
            ++p;
        } else if (*p == L'z') {
            length = Length::Size;
            ++p;
        } else if (*p == L'j') {
            length = Length::IntMax;
            ++p;
        } else if (*p == L't') {
            length = Length::PtrDiff;
            ++p;
        } else if (*p == L'L') {
            length = Length::LongDouble;
            ++p;
        }
        const wchar_t conv = *p;
        // A format that ends inside a conversion is copied from its "%" to the end.
        if (conv == 0) {
            out.append(start);
            break;
        }
        ++p;
        // Widths and precisions from "*" are written into the spec as numbers, so the call to
        // swprintf takes only the value.
        std::wstring spec = L"%" + flags;
        if (width >= 0)
            spec += std::to_wstring(width);
        if (precision >= 0)
            spec += L"." + std::to_wstring(precision);
        const bool leftAlign = flags.find(L'-') != std::wstring::npos;

        switch (conv) {
        case L'd':
        case L'i':
        case L'u':
        case L'o':
        case L'x':
        case L'X': {
            const bool isSigned = conv == L'd' || conv == L'i';
            long long s = 0;
            unsigned long long u = 0;
            switch (length) {
            case Length::Char:
                s = static_cast<signed char>(va_arg(ap, int));
                u = static_cast<unsigned char>(s);
                break;
            case Length::Short:
                s = static_cast<short>(va_arg(ap, int));
                u = static_cast<unsigned short>(s);
                break;
            case Length::Long:
                s = va_arg(ap, long);
                u = static_cast<unsigned long>(s);
                break;
            case Length::LongLong:
            case Length::Int64:
                s = va_arg(ap, long long);
                u = static_cast<unsigned long long>(s);
                break;
            case Length::Size:
            case Length::PtrDiff:
                s = va_arg(ap, std::ptrdiff_t);
                u = static_cast<size_t>(s);
                break;
            case Length::IntMax:
                s = static_cast<long long>(va_arg(ap, intmax_t));
                u = static_cast<unsigned long long>(s);
                break;
            default:
                s = va_arg(ap, int);
                u = static_cast<unsigned>(s);
                break;
            }
            // The value is read at its declared size and widened, then always printed through
            // "ll"; e.g. "%hhd" of 300 gives "44" and "%hx" of -1 gives "ffff".
            spec += L"ll";
            spec.push_back(conv);
            out += isSigned ? FormatOne(spec, s) : FormatOne(spec, u);
            break;
        }
        case L'e':
        case L'E':
        case L'f':
        case L'F':
        case L'g':
        case L'G':
        case L'a':
        case L'A':
            if (length == Length::LongDouble) {
                spec += L"L";
                spec.push_back(conv);
                out += FormatOne(spec, va_arg(ap, long double));
            } else {
                spec.push_back(conv);
                out += FormatOne(spec, va_arg(ap, double));
            }
            break;
        case L'c':
        case L'C': {
            // A narrow character is taken from the argument's low byte, so 0xE9 becomes U+00E9.
            const bool narrow = conv == L'C' ? length != Length::Long : length == Length::Short;
            const int value = va_arg(ap, int);
            std::wstring text(1, narrow ? static_cast<wchar_t>(static_cast<unsigned char>(value))
                                        : static_cast<wchar_t>(value));
            out += Pad(text, leftAlign, width, -1);
            break;
        }
        case L's':
        case L'S': {
            const bool narrow = conv == L'S' ? length != Length::Long : length == Length::Short;
            std::wstring text;
            if (narrow) {
                const char* s = va_arg(ap, const char*);
                // A null pointer prints "(null)"; precision counts wide characters after decoding.
                text = s ? DecodeNarrow(s) : L"(null)";
            } else {
                const wchar_t* s = va_arg(ap, const wchar_t*);
                text = s ? s : L"(null)";
            }
            out += Pad(std::move(text), leftAlign, width, precision);
            break;
        }
        case L'p':
            // A pointer always prints as sixteen uppercase hex digits, e.g. 0x1A0 as
            // "00000000000001A0"; only width and "-" are applied.
            out += Pad(FormatOne(std::wstring(L"%016llX"),
                           static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(va_arg(ap, void*)))),
                leftAlign, width, -1);
            break;
        default:
            // Unknown conversions and "%n" (which would write through an
            // argument) are copied as text rather than consuming arguments.
            out.append(start, p);
            break;
        }
    }
    va_end(ap);
    return out;
}

std::wstring FormatString(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring text = FormatStringV(format, args);
    va_end(args);
    return text;
}
