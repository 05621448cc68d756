#include "TestPaths.h"

#include <cstdio>
#include <cstdlib>

namespace kvtest {

namespace {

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

} // namespace kvtest
