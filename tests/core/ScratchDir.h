#pragma once
// A fresh, empty folder for the running test case in the process's scratch
// folder (kvtest::ScratchDir()): <scratch>/<area>/<suite>/<case>.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include "TestPaths.h"

inline std::filesystem::path MakeScratchDir(const std::string& area)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path dir = kvtest::ScratchDir() / area / info->test_suite_name() / info->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}
