#include "TestPaths.h"

namespace kvtest {

std::string BuildDir()
{
    return KV_TEST_BUILD_DIR;
}

std::string SourceDir()
{
    return KV_TEST_SOURCE_DIR;
}

} // namespace kvtest
