/*
 * Works out the interface language from profile settings and the user locale, and switches the
 * texts when a translation exists. GetUiLanguage reads both settings and passes them to
 * ChooseUiLanguage. LoadLanguageDll acts on the result.
 */
#include "ui/UiLanguage.h"

#include "core/LogMessage.h"
#include "core/PathHelpers.h"
#include "platform/Profile.h"
#include "platform/Resources.h"
#include "platform/UserLocale.h"

namespace {

bool IsGermanLocale(const std::wstring& name)
{
    // "de" counts only when it stands alone or before a separator: "de_DE", "de-AT" and "de.UTF-8"
    // match, but "des" does not.
    return name.rfind(L"de", 0) == 0 && (name.size() == 2 || name[2] == L'_' || name[2] == L'-' || name[2] == L'.');
}

} // namespace

std::wstring ChooseUiLanguage(const std::wstring* userSetting, const std::wstring& machineDefault,
                              const std::wstring& userLocaleName)
{
    // A user setting that exists wins even when it is empty; in that case the locale decides, not
    // the machine default.
    std::wstring language = userSetting ? *userSetting : machineDefault;
    if (language.empty())
        language = IsGermanLocale(userLocaleName) ? L"deu" : L"eng";
    return language;
}

std::wstring GetUiLanguage()
{
    plat::ProfileValue machine;
    const bool hasMachine = plat::Profile::GetRoot(plat::ProfileScope::Machine).QueryValue(L"Language", machine)
        == plat::ERROR_SUCCESS;
    // Only a string value counts. A value of any other type is treated as absent.
    const std::wstring machineDefault = hasMachine && machine.type == plat::ProfileValue::Type::String
        ? machine.text
        : std::wstring();

    plat::ProfileValue user;
    const bool hasUser = plat::ProfileKey(plat::Profile::GetFilePath(plat::ProfileScope::User), L"Settings")
                             .QueryValue(L"Language", user)
        == plat::ERROR_SUCCESS;
    const std::wstring* userSetting = hasUser && user.type == plat::ProfileValue::Type::String ? &user.text : nullptr;
    return ChooseUiLanguage(userSetting, machineDefault, plat::GetUserLocaleName());
}

bool LoadLanguageDll()
{
    const std::wstring code = GetUiLanguage();
    // The translation table stands in for the resource module that would lie
    // beside the program as <program>.<code>; only German has one.
    if (code != L"deu")
        return false;
    plat::SetResourceLanguage(code);
    // The module path is built only for the log line.
    std::filesystem::path module = GetModuleFilePath(nullptr);
    module.replace_extension(L"." + code);
    LogMessage(3, L"\tLoadLanguageDll() - %s geladen\n", module.wstring().c_str());
    return true;
}
