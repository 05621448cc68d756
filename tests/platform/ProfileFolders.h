#pragma once
// Test support: points the profile's XDG folders at fresh folders (user/
// and machine/ below the given folder, one pair per test case) and restores
// the environment afterwards.

#include "../core/ScopedEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

class ProfileFolders {
public:
    explicit ProfileFolders(std::filesystem::path root) : m_root(std::move(root))
    {
        if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info())
            m_root /= std::string(test->test_suite_name()) + "." + test->name();
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "user");
        std::filesystem::create_directories(m_root / "machine");
        m_home.emplace("XDG_CONFIG_HOME", (m_root / "user").string());
        m_dirs.emplace("XDG_CONFIG_DIRS", "relative/ignored:" + (m_root / "machine").string() + ":/etc/xdg");
    }
    ~ProfileFolders() { std::filesystem::remove_all(m_root); }
    ProfileFolders(const ProfileFolders&) = delete;
    ProfileFolders& operator=(const ProfileFolders&) = delete;

    const std::filesystem::path& Root() const { return m_root; }

private:
    std::filesystem::path m_root;
    std::optional<ScopedEnv> m_home;
    std::optional<ScopedEnv> m_dirs;
};
