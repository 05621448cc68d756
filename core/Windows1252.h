#pragma once

#include <string>
#include <string_view>

// The ANSI code page of this program is pinned to windows-1252 so that the
// bytes of files are the same on every machine, whatever the system locale.
namespace windows1252 {

// Every byte maps to one character; the five bytes the code page leaves
// undefined map to the C1 control of the same value, as on Windows.
std::wstring Decode(std::string_view bytes);

// Characters the code page lacks become defaultChar (no best-fit
// substitution). A letter followed by a combining accent is composed first
// when the code page holds the composed letter.
std::string Encode(std::wstring_view text, char defaultChar);

} // namespace windows1252
