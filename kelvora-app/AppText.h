#pragma once
// Small text chores of the application layer.

#include <string>

// Equal after lower-casing each character (the user's locale).
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);
