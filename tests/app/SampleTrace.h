#pragma once
// The sample trace of the build's make-sample-trace tool, written where a
// test wants it: the same engine bench run a person tries the program on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include "TestPaths.h"

namespace app_test {

// Writes `minutes` of the sample trace to `path`.
inline ::testing::AssertionResult WriteSampleTrace(const std::filesystem::path& path, const char* minutes = "0.2")
{
    const std::filesystem::path tool = std::filesystem::path(kvtest::BuildDir()) / "tools" / "make-sample-trace";
    if (!std::filesystem::exists(tool))
        return ::testing::AssertionFailure() << "no tool " << tool;
    const std::string command = "'" + tool.string() + "' '" + path.string() + "' " + minutes + " > /dev/null";
    if (std::system(command.c_str()) != 0)
        return ::testing::AssertionFailure() << command << " failed";
    return ::testing::AssertionSuccess();
}

} // namespace app_test
