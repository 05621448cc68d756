/*
 * Chooses the UI language code. A string in the user's Settings comes first, then the machine's
 * Language value, then "deu" or "eng" by the user's locale name.
 */
#include "core/ui/UiLanguage.h"

#include "platform/Profile.h"
#include "platform/UserLocale.h"

namespace {

bool IsGermanLocale(const std::wstring& name)
{
    // Only a bare "de" or "de" followed by "_", "-" or "." counts, so "de_DE" and "de-AT" match
    // but "des" does not.
    return name.rfind(L"de", 0) == 0 && (name.size() == 2 || name[2] == L'_' || name[2] == L'-' || name[2] == L'.');
}

} // namespace

std::wstring ChooseUiLanguage(const std::wstring* userSetting, const std::wstring& machineDefault,
                              const std::wstring& userLocaleName)
{
    // A user setting that is present but empty skips the machine default and falls to the locale.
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
    // A machine value that is not a string counts as absent.
    const std::wstring machineDefault = hasMachine && machine.type == plat::ProfileValue::Type::String
        ? machine.text
        : std::wstring();

    plat::ProfileValue user;
    const bool hasUser = plat::ProfileKey(plat::Profile::GetFilePath(plat::ProfileScope::User), L"Settings")
                             .QueryValue(L"Language", user)
        == plat::ERROR_SUCCESS;
    // Points into user, which outlives the call below.
    const std::wstring* userSetting = hasUser && user.type == plat::ProfileValue::Type::String ? &user.text : nullptr;
    return ChooseUiLanguage(userSetting, machineDefault, plat::GetUserLocaleName());
}
