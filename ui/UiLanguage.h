#pragma once
// The user-interface language: a short lower-case code, "deu" or "eng" built in.

#include <string>

// The per-user "Settings" value "Language", else the machine-wide default,
// else "deu" for a German user locale and "eng" for any other.
std::wstring ChooseUiLanguage(const std::wstring* userSetting, const std::wstring& machineDefault,
                              const std::wstring& userLocaleName);
std::wstring GetUiLanguage();
// Switches the program's texts to the language's translation table when
// there is one (there is for "deu"); false, with the program's own texts
// in use, for any other language. Called once at start-up.
bool LoadLanguageDll();
