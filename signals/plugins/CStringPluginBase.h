/*
 * Turns one sample of a CHAR, WCHAR, STR8, STR16 or STR32 signal into a number or a display text,
 * on top of CStringRowPlugin, which draws the row. The template picks its branch for the Element
 * type at compile time. Single characters are read straight from the block by index. Varying
 * strings are cut out of the block with the lengths and offsets the caller passes in. The
 * constructor gives the base the type's switch name and saved key, and these decide whether a
 * switch exists and whether it is stored.
 */
#pragma once
// The character and string plug-ins by sample type: Element is char (CHAR),
// char16_t (WCHAR) or std::string, std::u16string, std::u32string (STR8,
// STR16, STR32, whose samples have varying sizes).

#include "signals/plugins/CStringRowPlugin.h"
#include "signals/plugins/StringSampleText.h"

#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace plugins {

template <class Element, bool varying>
class CStringPluginBase : public CStringRowPlugin {
public:
    explicit CStringPluginBase(const PluginCreationContext* context)
        : CStringRowPlugin(context, varying, OwnSwitchName(), SavedKey())
    {
    }

    // The single characters as numbers; strings have none.
    double GetValue(const void* data, int index) override
    {
        // Bytes are read as unsigned, so a char byte 0xE9 gives 233, not -23.
        if constexpr (IsChar)
            return static_cast<const std::uint8_t*>(data)[index];
        else if constexpr (IsWchar)
            return ReadUnit(data, index);
        else
            return std::numeric_limits<double>::quiet_NaN();
    }

    double GetRawValue(const void*, int) override { return std::numeric_limits<double>::quiet_NaN(); }

protected:
    std::wstring SampleText(const void* data, int index, const std::uint32_t* lengths, const std::uint32_t* offsets,
                            bool ownSwitch) const override
    {
        if constexpr (IsChar) {
            return FormatCharSample(static_cast<const std::uint8_t*>(data)[index], ownSwitch);
        } else if constexpr (IsWchar) {
            return FormatWcharSample(ReadUnit(data, index), ownSwitch);
        } else {
            // offsets[index] is the byte position of the sample in data and lengths[index] its
            // byte count, so offset 5 with length 3 covers bytes 5 to 7.
            const std::string_view bytes(static_cast<const char*>(data) + offsets[index], lengths[index]);
            if constexpr (std::is_same_v<Element, std::string>)
                return DecodeStr8Sample(bytes, ownSwitch);
            else if constexpr (std::is_same_v<Element, std::u16string>)
                return DecodeStr16Sample(bytes);
            else
                return DecodeStr32Sample(bytes);
        }
    }

private:
    static constexpr bool IsChar = std::is_same_v<Element, char>;
    static constexpr bool IsWchar = std::is_same_v<Element, char16_t>;
    // Ties the flag to the type, so CStringPluginBase<char, true> or
    // CStringPluginBase<std::string, false> fails to compile.
    static_assert(varying != (IsChar || IsWchar), "single characters have a fixed size, strings vary");

    static constexpr unsigned OwnSwitchName()
    {
        if constexpr (IsChar || IsWchar)
            return 20053; // "Show Characters"
        else if constexpr (std::is_same_v<Element, std::string>)
            return 20059; // "UTF-8"
        else
            return 0;
    }
    // The UTF-8 switch is not saved: a STR8 signal always opens as UTF-8.
    static constexpr const char* SavedKey() { return IsChar || IsWchar ? "Chars" : nullptr; }

    static std::uint16_t ReadUnit(const void* data, int index)
    {
        std::uint16_t unit = 0;
        // memcpy reads the two bytes at index × 2 without needing an aligned char16_t, and keeps
        // them in host byte order.
        std::memcpy(&unit, static_cast<const char*>(data) + 2 * static_cast<std::ptrdiff_t>(index), 2);
        return unit;
    }
};

} // namespace plugins
