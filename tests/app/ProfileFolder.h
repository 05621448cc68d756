#pragma once
// A scratch folder per test that also holds the program's profile: the user
// settings in <folder>/user, the machine-wide ones in <folder>/machine.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace app_test {

class ProfileFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() /
                 ("kv-app-profile-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "user");
        std::filesystem::create_directories(folder / "machine");
        SaveEnv("XDG_CONFIG_HOME", m_oldHome, m_hadHome);
        SaveEnv("XDG_CONFIG_DIRS", m_oldDirs, m_hadDirs);
        ::setenv("XDG_CONFIG_HOME", (folder / "user").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (folder / "machine").c_str(), 1);
    }
    void TearDown() override
    {
        RestoreEnv("XDG_CONFIG_HOME", m_oldHome, m_hadHome);
        RestoreEnv("XDG_CONFIG_DIRS", m_oldDirs, m_hadDirs);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path Path(const std::string& name) const { return folder / name; }

    std::filesystem::path folder;

private:
    static void SaveEnv(const char* name, std::string& value, bool& had)
    {
        const char* old = std::getenv(name);
        had = old != nullptr;
        value = had ? old : "";
    }
    static void RestoreEnv(const char* name, const std::string& value, bool had)
    {
        if (had)
            ::setenv(name, value.c_str(), 1);
        else
            ::unsetenv(name);
    }
    std::string m_oldHome;
    std::string m_oldDirs;
    bool m_hadHome = false;
    bool m_hadDirs = false;
};

} // namespace app_test
