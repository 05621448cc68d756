#pragma once

#include <cstdint>
#include <string_view>

// Number texts of XML records. Neither ever fails: a text that does not hold
// a number reads as 0.

// Leading white space, an optional sign and decimal digits up to the first
// other byte; values beyond the 64-bit range saturate at its limits.
int64_t ParseXmlInt64(std::string_view text);

// Accepts "," and "." alike as the decimal separator (files are written in
// the user's locale), "nan" anywhere as a quiet NaN and "inf" anywhere as an
// infinity, negative when the text holds a "-" (so "-1.#INF" reads as -inf).
double ParseXmlDouble(std::string_view text);
