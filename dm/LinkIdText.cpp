/*
 * Formats link ids as three zero-filled hex fields and parses such text back with one strtoul-like
 * reader, templated over char and wchar_t so the narrow and wide entry points share it.
 */
#include "dm/LinkIdText.h"

#include <cstdint>
#include <cstdio>

namespace DM {

namespace {

template <class Ch>
bool IsSpace(Ch c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

template <class Ch>
int HexDigit(Ch c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One number as strtoul(text, &end, 16) reads it with a 32-bit unsigned
// long: a value out of range becomes 0xFFFFFFFF, a minus sign negates.
// Answers false (and leaves text) when no digit follows.
template <class Ch>
bool ReadHex(const Ch*& text, uint32_t& value)
{
    const Ch* p = text;
    while (IsSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // The prefix is skipped only when a hex digit follows, so "0x" alone reads as 0 and leaves
    // text at the x.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0)
        p += 2;
    if (HexDigit(*p) < 0)
        return false;
    uint64_t number = 0;
    bool overflow = false;
    for (int d; (d = HexDigit(*p)) >= 0; ++p) {
        number = number * 16 + static_cast<uint64_t>(d);
        // Clamping keeps the number within 64 bits however long the digit run is, while the loop
        // still consumes every digit.
        if (number > UINT32_MAX) {
            overflow = true;
            number = UINT32_MAX;
        }
    }
    // Negation wraps in 32 bits, so "-1" gives 0xFFFFFFFF, just as "ffffffff" does.
    value = overflow ? UINT32_MAX : static_cast<uint32_t>(negative ? 0u - number : number);
    text = p;
    return true;
}

template <class Ch>
LinkId Parse(LinkId id, const Ch* text)
{
    if (text == nullptr || *text == 0)
        return id;
    uint32_t value = 0;
    if (ReadHex(text, value))
        id.indexBlockId = value;
    // A failed ReadHex leaves text in place, so after text that is not a number the later fields
    // fail at the same spot and keep their values.
    if (*text == 0)
        return id;
    if (ReadHex(text, value))
        id.sourceSlot = static_cast<uint8_t>(value);
    if (*text == 0)
        return id;
    if (ReadHex(text, value))
        id.signalSlot = static_cast<uint16_t>(value);
    return id;
}

} // namespace

std::string FormatSignalLinkId(const LinkId& id)
{
    char text[24];
    std::snprintf(text, sizeof text, "%08x %02x %04x", static_cast<unsigned>(id.indexBlockId),
                  static_cast<unsigned>(id.sourceSlot), static_cast<unsigned>(id.signalSlot));
    return text;
}

LinkId ParseSignalLinkId(LinkId id, const std::string& text)
{
    return Parse(id, text.c_str());
}

LinkId ParseSignalLinkIdA(LinkId id, const char* text)
{
    return Parse(id, text);
}

LinkId ParseSignalLinkIdW(LinkId id, const wchar_t* text)
{
    return Parse(id, text);
}

} // namespace DM
