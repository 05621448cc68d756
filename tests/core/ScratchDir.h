#pragma once
// A fresh, empty folder for the running test case in the process's scratch
// folder (kvtest::ScratchDir()): <scratch>/<area>/<suite>/<case>; and what a
// folder holds, so that a file left behind shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#include "TestPaths.h"

inline std::filesystem::path MakeScratchDir(const std::string& area)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path dir = kvtest::ScratchDir() / area / info->test_suite_name() / info->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// The names in folder, sorted.
inline std::vector<std::string> FolderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
