/*
 * Checks the profile stored in INI files: where the user and machine files live under the XDG
 * variables, how typed values round-trip and are deleted, how keys enumerate their values and
 * subkeys, that writes fail when the machine folder cannot be made, and how write batches delay
 * the file. Each test gets fresh user/ and machine/ folders from ProfileFolders, so files from one
 * test do not reach the next. The maker and program names are process-wide, so TearDown resets
 * them.
 */
#include "platform/Profile.h"
#include "platform/ProfileFolders.h"
#include "platform/ProfileWriteBatch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

class ProfileTest : public ::testing::Test {
protected:
    // SetNames changes process-wide state. Resetting to the names the other tests expect keeps one
    // test's renaming from moving the files of the next.
    void TearDown() override { plat::Profile::SetNames(L"Quenterhalm", L"KelvoraViewer"); }

    // ProfileFolders appends suite.test below this path itself, clears it, and points
    // XDG_CONFIG_HOME and XDG_CONFIG_DIRS there for as long as the fixture lives.
    ProfileFolders m_folders{kvtest::ScratchDir() / "profile"
                             / ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    // This is a reference into m_folders. It is declared after m_folders, so m_folders is already
    // built when it binds.
    const fs::path& m_root = m_folders.Root();
};

// Returns the whole file as bytes, so the file can be compared before and after a batch.
std::string FileText(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(ProfileTest, FilesFollowTheXdgFoldersAndNames)
{
    EXPECT_EQ(plat::Profile::GetFilePath(plat::ProfileScope::User), m_root / "user/Quenterhalm/KelvoraViewer.ini");
    // XDG_CONFIG_DIRS begins with relative/ignored. The expected path shows that this relative
    // entry is skipped and the first absolute folder, root/machine, is used.
    EXPECT_EQ(plat::Profile::GetFilePath(plat::ProfileScope::Machine),
              m_root / "machine/Quenterhalm/KelvoraViewer.ini");
    plat::Profile::SetNames(L"Maker", L"Tool");
    EXPECT_EQ(plat::Profile::GetFilePath(plat::ProfileScope::User), m_root / "user/Maker/Tool.ini");

    // With neither variable set, the user file falls back to $HOME/.config and the machine file to
    // /etc/xdg. ProfileFolders restores both variables when the fixture ends.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_CONFIG_DIRS");
    EXPECT_EQ(plat::Profile::GetFilePath(plat::ProfileScope::User),
              fs::path(std::getenv("HOME")) / ".config/Maker/Tool.ini");
    EXPECT_EQ(plat::Profile::GetFilePath(plat::ProfileScope::Machine), fs::path("/etc/xdg/Maker/Tool.ini"));
}

TEST_F(ProfileTest, ValuesRoundTrip)
{
    // Nothing has been written yet, so each getter returns the default it is given.
    EXPECT_EQ(plat::Profile::GetString(L"Settings", L"Language", L"none"), L"none");
    EXPECT_EQ(plat::Profile::GetInt(L"Settings", L"LogInitEvents", 7), 7);

    // Zero, 0xFF, newline and '=' would each break a raw INI line, so this round trip checks that
    // such bytes survive the file format.
    const std::vector<BYTE> bytes{0, 1, 0xFF, '\n', '='};
    EXPECT_TRUE(plat::Profile::WriteString(L"Settings", L"Language", L"deu"));
    // Commas, a semicolon, a non-ASCII letter, quotes and '=' inside a string must all come back
    // unchanged.
    EXPECT_TRUE(plat::Profile::WriteString(L"Settings", L"Text", L"a, b; \u00e4 \"quoted\" = x"));
    EXPECT_TRUE(plat::Profile::WriteInt(L"Settings", L"LogInitEvents", 1));
    EXPECT_TRUE(plat::Profile::WriteInt(L"Settings", L"Negative", -12));
    EXPECT_TRUE(plat::Profile::WriteBinary(L"Settings", L"CustomColors", bytes));
    EXPECT_TRUE(plat::Profile::WriteInt(L"Flags-Toolbox0", L"Width", 240));

    EXPECT_EQ(plat::Profile::GetString(L"Settings", L"Language"), L"deu");
    EXPECT_EQ(plat::Profile::GetString(L"Settings", L"Text"), L"a, b; \u00e4 \"quoted\" = x");
    EXPECT_EQ(plat::Profile::GetInt(L"Settings", L"LogInitEvents", 0), 1);
    EXPECT_EQ(plat::Profile::GetInt(L"Settings", L"Negative", 0), -12);
    // A value that does not parse as a number gives the default, here 5 for "deu".
    EXPECT_EQ(plat::Profile::GetInt(L"Settings", L"Language", 5), 5);
    std::vector<BYTE> read;
    ASSERT_TRUE(plat::Profile::GetBinary(L"Settings", L"CustomColors", read));
    EXPECT_EQ(read, bytes);
    // A plain string value is not read as binary, so GetBinary fails on it.
    EXPECT_FALSE(plat::Profile::GetBinary(L"Settings", L"Language", read));
    EXPECT_EQ(plat::Profile::GetInt(L"Flags-Toolbox0", L"Width", 0), 240);
    EXPECT_TRUE(fs::exists(m_root / "user/Quenterhalm/KelvoraViewer.ini"));

    EXPECT_TRUE(plat::Profile::DeleteEntry(L"Settings", L"Language"));
    // Deleting an entry that is already gone reports false.
    EXPECT_FALSE(plat::Profile::DeleteEntry(L"Settings", L"Language"));
    EXPECT_EQ(plat::Profile::GetString(L"Settings", L"Language", L"gone"), L"gone");
    // Removing the Settings section drops all of its entries and leaves other sections, such as
    // Flags-Toolbox0, as they were.
    EXPECT_TRUE(plat::Profile::DeleteSection(L"Settings"));
    EXPECT_EQ(plat::Profile::GetInt(L"Settings", L"LogInitEvents", 3), 3);
    EXPECT_EQ(plat::Profile::GetInt(L"Flags-Toolbox0", L"Width", 0), 240);
}

TEST_F(ProfileTest, KeysEnumerateValuesAndSubkeys)
{
    plat::ProfileKey root = plat::Profile::GetRoot(plat::ProfileScope::User);
    plat::ProfileKey missing;
    EXPECT_EQ(root.OpenSubKey(L"DefaultSettings", missing), plat::ERROR_FILE_NOT_FOUND);

    plat::ProfileKey defaults;
    ASSERT_EQ(root.CreateSubKey(L"DefaultSettings", defaults), plat::ERROR_SUCCESS);
    plat::ProfileValue value;
    value.text = L"1";
    ASSERT_EQ(defaults.SetValue(L"DefaultSettingsRevision", value), plat::ERROR_SUCCESS);
    plat::ProfileKey settings;
    ASSERT_EQ(defaults.CreateSubKey(L"Settings", settings), plat::ERROR_SUCCESS);
    value.text = L"eng";
    ASSERT_EQ(settings.SetValue(L"Language", value), plat::ERROR_SUCCESS);

    DWORD values = 0;
    DWORD subKeys = 0;
    // The counts cover direct children only. Language lives in the Settings subkey, so
    // DefaultSettings has one value and one subkey.
    ASSERT_EQ(defaults.GetValueCount(values, subKeys), plat::ERROR_SUCCESS);
    EXPECT_EQ(values, 1u);
    EXPECT_EQ(subKeys, 1u);
    std::wstring name;
    ASSERT_EQ(defaults.EnumValue(0, name, value), plat::ERROR_SUCCESS);
    EXPECT_EQ(name, L"DefaultSettingsRevision");
    EXPECT_EQ(value.text, L"1");
    // An index past the last item yields ERROR_NO_MORE_ITEMS, which ends enumeration loops.
    EXPECT_EQ(defaults.EnumValue(1, name, value), plat::ERROR_NO_MORE_ITEMS);
    ASSERT_EQ(defaults.EnumKey(0, name), plat::ERROR_SUCCESS);
    EXPECT_EQ(name, L"Settings");
    EXPECT_EQ(defaults.EnumKey(1, name), plat::ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(root.OpenSubKey(L"DefaultSettings", defaults), plat::ERROR_SUCCESS);
    // A nested key can be read as a section by joining the key names with '/'.
    EXPECT_EQ(plat::Profile::GetString(L"DefaultSettings/Settings", L"Language"), L"eng");

    // A default-constructed key is not bound to any file and answers ERROR_INVALID_HANDLE.
    EXPECT_EQ(plat::ProfileKey().QueryValue(L"x", value), plat::ERROR_INVALID_HANDLE);
}

TEST_F(ProfileTest, UnwritableMachineFileRefusesWrites)
{
    // A plain file where the machine folder should be: nothing can be created below it.
    fs::remove_all(m_root / "machine");
    std::ofstream(m_root / "machine") << "not a folder";
    plat::ProfileKey machine = plat::Profile::GetRoot(plat::ProfileScope::Machine);
    plat::ProfileValue value;
    value.text = L"deu";
    // Writes and subkey creation below the blocked folder are refused with ERROR_ACCESS_DENIED.
    EXPECT_EQ(machine.SetValue(L"Language", value), plat::ERROR_ACCESS_DENIED);
    plat::ProfileKey sub;
    EXPECT_EQ(machine.CreateSubKey(L"DefaultSettings", sub), plat::ERROR_ACCESS_DENIED);
    // A read below the blocked folder reports only that the value is not there.
    EXPECT_EQ(machine.QueryValue(L"Language", value), plat::ERROR_FILE_NOT_FOUND);
}

// Inside a batch the values read back at once, but the file is written
// only when the outermost batch ends, with all of them.
TEST_F(ProfileTest, ABatchHoldsItsWritesUntilItEnds)
{
    ASSERT_TRUE(plat::Profile::WriteString(L"Settings", L"Language", L"eng"));
    ASSERT_TRUE(plat::Profile::WriteInt(L"Old", L"Value", 1));
    const fs::path file = plat::Profile::GetFilePath(plat::ProfileScope::User);
    const std::string before = FileText(file);
    {
        const plat::ProfileWriteBatch outer;
        {
            // Ending this inner batch writes nothing, because outer is still alive.
            const plat::ProfileWriteBatch inner;
            EXPECT_TRUE(plat::Profile::WriteString(L"Settings", L"Language", L"deu"));
            EXPECT_TRUE(plat::Profile::WriteBinary(L"Layout", L"State", {1, 2, 3}));
            // The delete is pending like the writes, yet reads already treat Old as gone.
            EXPECT_TRUE(plat::Profile::DeleteSection(L"Old"));
        }
        EXPECT_TRUE(plat::Profile::WriteInt(L"Bar0", L"BarID", 59419));
        EXPECT_EQ(FileText(file), before) << "nothing is written before the outer batch ends";
        EXPECT_EQ(plat::Profile::GetString(L"Settings", L"Language"), L"deu");
        EXPECT_EQ(plat::Profile::GetInt(L"Bar0", L"BarID", 0), 59419);
        // Old's Value reads as the default 0 and its key cannot be opened, so the pending delete
        // is visible at once.
        EXPECT_EQ(plat::Profile::GetInt(L"Old", L"Value", 0), 0);
        plat::ProfileKey root = plat::Profile::GetRoot(plat::ProfileScope::User);
        plat::ProfileKey old;
        EXPECT_EQ(root.OpenSubKey(L"Old", old), plat::ERROR_FILE_NOT_FOUND);
    }
    // outer has ended here, so the file now holds every write of both batches and no [Old]
    // section.
    const std::string after = FileText(file);
    EXPECT_NE(after.find("Language=deu"), std::string::npos) << after;
    EXPECT_NE(after.find("BarID=59419"), std::string::npos) << after;
    EXPECT_NE(after.find("[Layout]"), std::string::npos) << after;
    EXPECT_EQ(after.find("[Old]"), std::string::npos) << after;
    std::vector<BYTE> state;
    ASSERT_TRUE(plat::Profile::GetBinary(L"Layout", L"State", state));
    EXPECT_EQ(state, (std::vector<BYTE>{1, 2, 3}));
}

} // namespace
