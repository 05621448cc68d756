#pragma once
// The C library's 64-bit time conversions with the range the program was
// designed for: 1970-01-01 00:00:00 UTC up to 3000-12-31 23:59:59 UTC. Outside
// it the conversions fail instead of answering dates the rest of the system
// never expects.

#include <ctime>
#include <string>

namespace localtime64 {

constexpr time_t kMaxTime = 32535215999;

// false when t lies outside the range; tm is then zeroed.
bool ToLocal(time_t t, tm& out);
bool ToUtc(time_t t, tm& out);
// Local broken-down time to seconds (tm_isdst decides daylight saving, -1 lets
// the library choose); -1 when the result lies outside the range. Normalises
// out-of-range fields (31 April becomes 1 May).
time_t MakeLocal(tm& fields);

// wcsftime with the codes the program's formats may use; an unknown code
// throws std::invalid_argument instead of being copied. The "#" flag removes
// leading zeros of numbers. Results that do not fit into 127 characters give
// an empty text.
std::wstring FormatTime(const std::wstring& format, const tm& time);

} // namespace localtime64
