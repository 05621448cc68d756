#pragma once
// Texts of character and string samples. Wide strings hold one code point
// per character, so 32-bit units need no surrogate pairs. Every function
// reads only the bytes it is given.

#include <cstdint>
#include <string>
#include <string_view>

namespace plugins {

// A byte: the character when it is a printable, non-blank ASCII character
// and characters are shown, else "(%02X)".
std::wstring FormatCharSample(std::uint8_t byte, bool showCharacters);
// A 16-bit unit: the character when it is printable and not white space and
// characters are shown, else "(%04X)".
std::wstring FormatWcharSample(std::uint16_t unit, bool showCharacters);

// Bad UTF-8 sequences become U+FFFD; without UTF-8 the bytes are
// windows-1252, the program's ANSI code page.
std::wstring DecodeStr8Sample(std::string_view bytes, bool utf8);
// Whole 16-bit units only; pairs are joined, lone surrogates kept.
std::wstring DecodeStr16Sample(std::string_view bytes);
// Whole 32-bit units only; surrogate codes and values beyond U+10FFFF are no
// characters and become U+FFFD.
std::wstring DecodeStr32Sample(std::string_view bytes);

// The character tests of the 16-bit samples, the same whatever the locale
// of the process: printable is anything but a control character, a
// surrogate code or a non-character.
bool IsPrintableUnit(std::uint16_t unit);
bool IsWhiteSpaceUnit(std::uint16_t unit);

} // namespace plugins
