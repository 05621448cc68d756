/*
 * Holds the paths of the build and source trees, compiled in as KV_TEST_BUILD_DIR and
 * KV_TEST_SOURCE_DIR, and the scratch folder of this process, which the test main sets before the
 * first case and every later lookup reads. Picture paths are built from the scratch folder and the
 * running case's full name, so PictureKeeper can find a case's folder again by that same name when
 * the case ends.
 */
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kvtest {

namespace {

// A function-local static: it is made on first use, so a static initialiser that asks for it still
// finds an empty path rather than an unmade one.
std::filesystem::path& Scratch()
{
    static std::filesystem::path folder;
    return folder;
}

} // namespace

std::string BuildDir()
{
    return KV_TEST_BUILD_DIR;
}

std::string SourceDir()
{
    return KV_TEST_SOURCE_DIR;
}

const std::filesystem::path& ScratchDir()
{
    if (Scratch().empty()) {
        // Only code that runs outside a case (a static initialiser) can get here.
        std::fputs("kvtest: no scratch folder yet: ScratchDir() is for the cases\n", stderr);
        std::abort();
    }
    return Scratch();
}

void SetScratchDir(const std::filesystem::path& folder)
{
    Scratch() = folder;
}

std::filesystem::path PictureFolder(const std::string& caseName)
{
    // Parameterised cases have slashes in their names.
    std::string name = caseName;
    // For example, "Prefix/Suite.Case/0" becomes "Prefix-Suite.Case-0", one folder rather than
    // three nested ones.
    std::replace(name.begin(), name.end(), '/', '-');
    return ScratchDir() / "pictures" / name;
}

std::filesystem::path PicturePath(const std::string& name)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // With no running case the pictures go to "outside-cases"; no case's OnTestEnd looks there, so
    // the watcher's KeepLeftPictures moves them.
    const std::string caseName =
        test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : std::string("outside-cases");
    const std::filesystem::path folder = PictureFolder(caseName);
    std::filesystem::create_directories(folder);
    return folder / name;
}

} // namespace kvtest
