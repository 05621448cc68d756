#pragma once
// The user's locale, for comparisons and case folding as the user expects.

#include <locale>

// Its character classes, made once; an unusable locale environment falls
// back to the classic one.
const std::ctype<wchar_t>& UserLocaleCType();
