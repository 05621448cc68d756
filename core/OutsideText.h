#pragma once
// Names and texts that come from outside the program (report databases,
// MDF4 files, XML-RPC answers) are cut where they enter. No sensible name is
// longer than kMaxOutsideNameLength characters, and megabytes of one would
// be copied and drawn on every paint of every list that shows it and written
// into every record that keeps it. A cut is noted in the log.

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kMaxOutsideNameLength = 4096;
// Descriptions, comments and messages may run longer, up to this.
inline constexpr std::size_t kMaxOutsideTextLength = 65536;

// The text cut to at most `limit` characters; `what` names it in the log
// line of a cut.
std::wstring BoundOutsideText(std::wstring text, std::size_t limit, const wchar_t* what);
// The same for UTF-8 bytes, cut before they are converted.
std::wstring BoundOutsideText(std::string_view utf8, std::size_t limit, const wchar_t* what);
