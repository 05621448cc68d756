#pragma once
// The program's resources compiled in from resources/: the string table by id
// (English, with German variants where the program has them) and typed binary
// resources such as bitmaps and PNG images.

#include "core/WinTypes.h"

#include <string>
#include <vector>

namespace plat {

// Resource types: bitmaps live in resources/bitmaps, any other type T in
// resources/<t> (lower case), each file named by its id.
inline constexpr const wchar_t* RT_BITMAP = L"BITMAP";

// "deu" selects the German variants; any other code English.
void SetResourceLanguage(const std::wstring& code);
std::wstring GetResourceLanguage();

// The text of the id in the current language, falling back to English;
// empty for an unknown id.
std::wstring LoadString(UINT id);
bool HasString(UINT id);

// The bytes of a typed resource; false (and empty) when there is none.
bool LoadResourceData(UINT id, const std::wstring& type, std::vector<unsigned char>& data);

} // namespace plat
