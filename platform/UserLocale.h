#pragma once
// The user's locale as the desktop session sets it.

#include <string>

namespace plat {

// Language and territory, for example "de_DE"; "C" when none is set.
std::wstring GetUserLocaleName();

} // namespace plat
