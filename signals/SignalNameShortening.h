#pragma once
// How a signal name is cut at a separator and, given a width, where "..."
// goes when the rest still does not fit. Kept as a compact JSON object with
// the keys "Split", "Char" (UTF-16 code of the separator), "Mode" and
// "Ellipsize".

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {
class DC;
}

struct SignalNameShortening {
    // Non-zero: cut at the separator.
    std::int32_t Split = 0;
    std::wstring Char = L"_";
    // 1 keeps what precedes the first separator; any other value what
    // follows the last one.
    std::int32_t Mode = 0;
    // 0 puts "..." at the beginning; any other value at the end.
    std::int32_t Ellipsize = 1;

    bool operator==(const SignalNameShortening&) const = default;

    // A text that does not parse changes nothing; missing keys keep their fields.
    void ReadJson(const std::string& text);
    std::string WriteJson() const;
};

// The part of the name that the rule keeps, without fitting it to a width.
std::wstring_view CutSignalName(std::wstring_view name, const SignalNameShortening& rule);
// The name cut by the rule and, with a device context, fitted into width
// pixels of its current font.
std::wstring ShortenSignalName(const std::wstring& name, const SignalNameShortening& rule, const plat::DC* dc,
                               int width);
