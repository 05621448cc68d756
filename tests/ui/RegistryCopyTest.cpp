/*
 * Tests two things: copying a profile key tree into another key, and choosing and loading the UI
 * language. The fixture builds a ProfileFolders under the scratch directory, in a folder named
 * after the running test. Tests that change profile values or the resource language use that
 * fixture. The language choice test is pure and uses a plain TEST.
 */
#include "ui/RegistryCopy.h"
#include "ui/UiLanguage.h"
#include "platform/Profile.h"
#include "platform/ProfileFolders.h"
#include "platform/Resources.h"
#include "platform/UserLocale.h"

#include <gtest/gtest.h>

#include <fstream>
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

// A fresh pair of XDG folders for each test.
class ProfileFoldersTest : public ::testing::Test {
protected:
    // Builds a value that holds only text, leaving every other field at its default, so callers
    // can store strings in one expression.
    static plat::ProfileValue Text(const std::wstring& text)
    {
        plat::ProfileValue value;
        value.text = text;
        return value;
    }
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void. If creation fails, the test goes on with the key left as
    // default-constructed.
    static plat::ProfileKey Create(const plat::ProfileKey& parent, const std::wstring& name)
    {
        plat::ProfileKey key;
        EXPECT_EQ(parent.CreateSubKey(name, key), plat::ERROR_SUCCESS);
        return key;
    }

    ProfileFolders m_folders{kvtest::ScratchDir() / "ui-profile"
                             / ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    // m_root is a reference into m_folders, so it must stay declared after m_folders; members are
    // initialised in declaration order.
    const fs::path& m_root = m_folders.Root();
};

using RegistryCopy = ProfileFoldersTest;
using UiLanguage = ProfileFoldersTest;

// Copies the machine DefaultSettings tree onto the user root. Source values overwrite destination
// values ("old" becomes "%H:%M"), while user values the source lacks, such as Language, remain.
// Binary data and a second level of subkeys come across too, and nested keys are read back with a
// "/" path.
TEST_F(RegistryCopy, TreeIsReproducedAndOtherValuesSurvive)
{
    plat::ProfileKey machine = plat::Profile::GetRoot(plat::ProfileScope::Machine);
    plat::ProfileKey defaults = Create(machine, L"DefaultSettings");
    defaults.SetValue(L"DefaultSettingsRevision", Text(L"3"));
    plat::ProfileKey settings = Create(defaults, L"Settings");
    settings.SetValue(L"TimeFormat", Text(L"%H:%M"));
    plat::ProfileValue bytes;
    bytes.type = plat::ProfileValue::Type::Binary;
    bytes.data = {1, 2, 3};
    settings.SetValue(L"CustomColors", bytes);
    plat::ProfileKey deep = Create(settings, L"Deep");
    deep.SetValue(L"Level", Text(L"2"));

    plat::ProfileKey user = plat::Profile::GetRoot(plat::ProfileScope::User);
    plat::ProfileKey userSettings = Create(user, L"Settings");
    userSettings.SetValue(L"TimeFormat", Text(L"old"));
    userSettings.SetValue(L"Language", Text(L"eng"));

    // The destination key comes first and the source second.
    ASSERT_EQ(CopyRegistryKey(user, defaults), plat::ERROR_SUCCESS);
    EXPECT_EQ(plat::Profile::GetInt(L"", L"DefaultSettingsRevision", 0), 3);
    EXPECT_EQ(plat::Profile::GetString(L"Settings", L"TimeFormat"), L"%H:%M");
    EXPECT_EQ(plat::Profile::GetString(L"Settings", L"Language"), L"eng");
    std::vector<BYTE> read;
    ASSERT_TRUE(plat::Profile::GetBinary(L"Settings", L"CustomColors", read));
    EXPECT_EQ(read, (std::vector<BYTE>{1, 2, 3}));
    EXPECT_EQ(plat::Profile::GetInt(L"Settings/Deep", L"Level", 0), 2);
}

TEST_F(RegistryCopy, FailureDeepInTheTreeIsReported)
{
    // Only a subkey holds values, so the first failing write happens in the
    // recursion; the destination file cannot be created.
    plat::ProfileKey source = Create(plat::Profile::GetRoot(plat::ProfileScope::User), L"Source");
    Create(source, L"Sub").SetValue(L"Value", Text(L"x"));
    // Puts a plain file where the destination's folder would have to be, so the profile file below
    // it cannot be created.
    std::ofstream(m_root / "blocked") << "a file, not a folder";
    plat::ProfileKey destination(m_root / "blocked" / "profile.ini", L"");
    EXPECT_EQ(CopyRegistryKey(destination, source), plat::ERROR_ACCESS_DENIED);

    // A default-constructed key is not open, which gives ERROR_INVALID_HANDLE rather than an
    // access error.
    plat::ProfileKey closed;
    EXPECT_EQ(CopyRegistryKey(closed, source), plat::ERROR_INVALID_HANDLE);
}

// A null user value leaves the choice to the machine value, then to the locale. A non-empty user
// value wins ("eng" over machine "deu"). With an empty user value, the rows give deu for de_DE and
// eng for fr_FR, even though machine is "deu". Only a locale whose language part is "de" gives
// "deu"; "dev", "C" and "fr_FR" give "eng".
TEST(UiLanguageChoice, UserThenMachineThenLocale)
{
    const std::wstring eng = L"eng";
    const std::wstring empty;
    const struct {
        const std::wstring* user;
        std::wstring machine;
        std::wstring locale;
        std::wstring result;
    } cases[] = {
        {nullptr, L"", L"de_DE", L"deu"}, {nullptr, L"", L"de_AT.UTF-8", L"deu"}, {nullptr, L"", L"fr_FR", L"eng"},
        {nullptr, L"", L"C", L"eng"},     {nullptr, L"", L"dev", L"eng"},         {&eng, L"deu", L"de_DE", L"eng"},
        {nullptr, L"deu", L"fr_FR", L"deu"}, {&empty, L"deu", L"de_DE", L"deu"},  {&empty, L"deu", L"fr_FR", L"eng"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseUiLanguage(c.user, c.machine, c.locale), c.result);
}

// Starts from no stored language, so the result matches the locale alone. A machine-root Language
// then takes effect, and a user Settings/Language overrides it.
TEST_F(UiLanguage, ReadFromTheProfiles)
{
    const std::wstring byLocale = ChooseUiLanguage(nullptr, L"", plat::GetUserLocaleName());
    EXPECT_EQ(GetUiLanguage(), byLocale);
    plat::ProfileKey machine = plat::Profile::GetRoot(plat::ProfileScope::Machine);
    ASSERT_EQ(machine.SetValue(L"Language", Text(L"deu")), plat::ERROR_SUCCESS);
    EXPECT_EQ(GetUiLanguage(), L"deu");
    ASSERT_TRUE(plat::Profile::WriteString(L"Settings", L"Language", L"eng"));
    EXPECT_EQ(GetUiLanguage(), L"eng");
}

TEST_F(UiLanguage, OnlyGermanHasATranslationTable)
{
    plat::SetResourceLanguage(L"eng");
    ASSERT_TRUE(plat::Profile::WriteString(L"Settings", L"Language", L"fra"));
    EXPECT_FALSE(LoadLanguageDll());
    EXPECT_EQ(plat::GetResourceLanguage(), L"eng");
    ASSERT_TRUE(plat::Profile::WriteString(L"Settings", L"Language", L"deu"));
    EXPECT_TRUE(LoadLanguageDll());
    EXPECT_EQ(plat::GetResourceLanguage(), L"deu");
    // Puts the resource language back to eng so the tests that follow start from the same
    // language.
    plat::SetResourceLanguage(L"eng");
}

} // namespace
