#pragma once
// Message texts with numbered inserts, the way the system formats its
// messages: "%1" to "%99" take the inserts, "%%" is a percent sign, "%n" a
// line break. An insert number without an insert stays as written.

#include <string>
#include <vector>

std::wstring FormatMessageInserts(const std::wstring& pattern, const std::vector<std::wstring>& inserts);
