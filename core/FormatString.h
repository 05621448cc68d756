#pragma once
// printf-style formatting with the wide-format rules the program was written
// against: "%s" and "%c" take wide arguments, "%hs"/"%S" and "%hc"/"%C" narrow
// ones (UTF-8), "%I64d" a 64-bit and "%I32d" a 32-bit integer, "%I" a
// pointer-sized one. glibc reads "%s" as narrow in wide formats, so every
// conversion is translated here instead of passing the format through.

#include <cstdarg>
#include <string>

std::wstring FormatStringV(const wchar_t* format, va_list args);
std::wstring FormatString(const wchar_t* format, ...);
