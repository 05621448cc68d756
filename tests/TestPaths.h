#pragma once

#include <string>

// Where the suites find their build and source trees. Only TestPaths.cpp
// knows the paths, so no other test object depends on where the checkout
// lies and a clone elsewhere reuses the compiler cache's objects.
namespace kvtest {

std::string BuildDir();
std::string SourceDir();

} // namespace kvtest
