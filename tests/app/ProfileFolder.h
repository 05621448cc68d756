#pragma once
// A scratch folder per test that also holds the program's profile: the user
// settings in <folder>/user, the machine-wide ones in <folder>/machine.

#include "AppTestSupport.h"

#include <cstdlib>
#include <string>

namespace app_test {

class ProfileFolder : public ScratchFolder {
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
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
        ScratchFolder::TearDown();
    }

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
