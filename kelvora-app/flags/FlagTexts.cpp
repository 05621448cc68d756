/*
 * Holds the cursor names, the default texts loaded on first use, and the name trimming that the
 * reserved-name check and flag loading share.
 */
#include "kelvora-app/flags/FlagTexts.h"

#include "core/FormatString.h"
#include "platform/Resources.h"

#include <cwctype>

const wchar_t* const kRedCursorName = L"R";
const wchar_t* const kBlueCursorName = L"B";

const std::wstring& GetDimensionText()
{
    static const std::wstring text = plat::LoadString(kDimensionTextId);
    return text;
}

const std::wstring& GetChainDimensioningText()
{
    static const std::wstring text = plat::LoadString(kChainDimensioningTextId);
    return text;
}

const std::wstring& GetSignalDimensioningText()
{
    static const std::wstring text = plat::LoadString(kSignalDimensioningTextId);
    return text;
}

std::wstring TrimFlagName(const std::wstring& text, bool both)
{
    std::size_t end = text.size();
    // Trailing white space always goes, leading only with both. Example: "  R " gives "  R", or
    // "R" with both.
    while (end > 0 && std::iswspace(static_cast<wint_t>(text[end - 1])))
        --end;
    std::size_t start = 0;
    if (both) {
        while (start < end && std::iswspace(static_cast<wint_t>(text[start])))
            ++start;
    }
    return text.substr(start, end - start);
}

bool IsReservedFlagName(const std::wstring& text)
{
    // Leading white space is kept, so " R" is not reserved while "R " is.
    const std::wstring name = TrimFlagName(text, false);
    return name == kRedCursorName || name == kBlueCursorName;
}

std::wstring GetFlagLimitMessage()
{
    // The message is formatted anew on each call.
    return FormatString(plat::LoadString(kFlagLimitTextId).c_str(), kMaxFlags);
}
