#include "core/OutsideText.h"

#include "core/LogMessage.h"
#include "core/TextHelpers.h"

#include <algorithm>

namespace {

// How much of a cut text the log line shows.
constexpr std::size_t kShownInLog = 64;

void LogCut(const wchar_t* what, std::size_t length, const wchar_t* unit, const std::wstring& kept)
{
    LogMessage(0, L"%ls of %zu %ls cut to %zu characters: \"%ls...\"", what, length, unit, kept.size(),
               kept.substr(0, kShownInLog).c_str());
}

} // namespace

std::wstring BoundOutsideText(std::wstring text, std::size_t limit, const wchar_t* what)
{
    if (text.size() <= limit)
        return text;
    const std::size_t length = text.size();
    text.resize(limit);
    LogCut(what, length, L"characters", text);
    return text;
}

std::wstring BoundOutsideText(std::string_view utf8, std::size_t limit, const wchar_t* what)
{
    // A character takes at most four bytes, so the first 4 × limit bytes
    // hold at least the characters that are kept; the rest is not converted.
    if (utf8.size() / 4 <= limit)
        return BoundOutsideText(Utf8ToWide(std::string(utf8)), limit, what);
    std::wstring text = Utf8ToWide(std::string(utf8.substr(0, limit * 4)));
    text.resize(std::min(text.size(), limit));
    LogCut(what, utf8.size(), L"bytes", text);
    return text;
}
