#pragma once
// Test support: points the profile's XDG folders at fresh folders of the
// build tree (user/ and machine/ below the given folder, one pair per test
// case, since CTest runs the cases of a suite in parallel processes) and
// restores the environment afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ProfileFolders {
public:
    explicit ProfileFolders(std::filesystem::path root) : m_root(std::move(root))
    {
        if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info())
            m_root /= std::string(test->test_suite_name()) + "." + test->name();
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "user");
        std::filesystem::create_directories(m_root / "machine");
        Set("XDG_CONFIG_HOME", (m_root / "user").string());
        Set("XDG_CONFIG_DIRS", "relative/ignored:" + (m_root / "machine").string() + ":/etc/xdg");
    }
    ~ProfileFolders()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::filesystem::remove_all(m_root);
    }
    ProfileFolders(const ProfileFolders&) = delete;
    ProfileFolders& operator=(const ProfileFolders&) = delete;

    const std::filesystem::path& Root() const { return m_root; }

private:
    void Set(const std::string& name, const std::string& value)
    {
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

    std::filesystem::path m_root;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
