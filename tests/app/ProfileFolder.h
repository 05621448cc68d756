#pragma once
// A scratch folder per test that also holds the program's profile: the user
// settings in <folder>/user, the machine-wide ones in <folder>/machine.

#include "AppTestSupport.h"
#include "../core/ScopedEnv.h"

#include <optional>

namespace app_test {

class ProfileFolder : public ScratchFolder {
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        std::filesystem::create_directories(folder / "user");
        std::filesystem::create_directories(folder / "machine");
        m_home.emplace("XDG_CONFIG_HOME", (folder / "user").string());
        m_dirs.emplace("XDG_CONFIG_DIRS", (folder / "machine").string());
    }
    void TearDown() override
    {
        m_home.reset();
        m_dirs.reset();
        ScratchFolder::TearDown();
    }

private:
    std::optional<ScopedEnv> m_home;
    std::optional<ScopedEnv> m_dirs;
};

} // namespace app_test
