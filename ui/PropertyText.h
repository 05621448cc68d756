#pragma once
// Text rules shared by the items that are edited as text.

#include "core/WinTypes.h"

#include <string>

// The leading and then the trailing run of white space removed.
std::wstring TrimPropertyText(const std::wstring& text);
// Codes 0 to 17, Ctrl+V (22) and Ctrl+X (24): editing keys every item lets
// through to the edit control.
bool IsPropertyControlChar(UINT ch);
// printf-style formatting of one double under the current C locale.
std::wstring FormatPropertyDouble(const wchar_t* format, double value);
// The C library's wide text-to-double under the current C locale; text that
// does not parse gives 0.
double ParsePropertyDouble(const std::wstring& text);
// The separator the user's locale puts between list items: ";" where the
// decimal separator is a comma, "," elsewhere.
std::wstring GetUserListSeparator();
