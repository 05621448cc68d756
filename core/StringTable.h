#pragma once
// The program's string table, compiled in from resources/strings: English,
// with German variants of a few texts. Portable, so that tools without the
// platform layer give the program's own words.

#include "core/WinTypes.h"

#include <map>
#include <string>
#include <string_view>

using StringTable = std::map<UINT, std::wstring>;

// Lines "id<TAB>text" with the escapes \n, \t, \r and \\; a line starting
// with '#' is a comment. Lines without an id are passed over.
StringTable ParseStringTable(std::string_view text);

const StringTable& EnglishStrings();
const StringTable& GermanStrings();

// The English text of id; empty for an unknown id. Fits SetStringTableLoader.
std::wstring LoadEnglishString(UINT id);
