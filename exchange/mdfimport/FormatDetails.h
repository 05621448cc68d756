#pragma once
// Format details: "name=value" pairs joined by "##", as the test-automation
// server answers them and as an attachment keeps them. A piece without "="
// has an empty name; a later name replaces an earlier one.

#include <map>
#include <string>

std::map<std::wstring, std::wstring> ParseFormatDetails(const std::wstring& text);
