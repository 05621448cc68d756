#pragma once
// A fresh, empty folder for the running test case below the build tree:
// <build>/<area>/<suite>/<case>. CTest runs every case in its own process at
// the same time, so each case needs a folder of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include "TestPaths.h"

inline std::filesystem::path MakeScratchDir(const std::string& area)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path dir =
        std::filesystem::path(kvtest::BuildDir()) / area / info->test_suite_name() / info->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}
