#pragma once
// Switches one locale category to a UTF-8 locale, building it from the system's
// locale sources into the build folder when the machine has none installed.

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>
#include "TestPaths.h"

// False when the machine has no sources for the locale.
inline bool UseTestLocale(const std::string& name, int category)
{
    namespace fs = std::filesystem;
    const std::string full = name + ".UTF-8";
    if (std::setlocale(category, full.c_str()) != nullptr)
        return true;
    const fs::path dir = fs::path(kvtest::BuildDir()) / "test-locales";
    if (!fs::exists(dir / full)) {
        // Built under a private name and renamed, so parallel tests never see half a locale.
        const fs::path partial = dir / (name + "." + std::to_string(::getpid()));
        fs::create_directories(dir);
        const std::string command = "localedef -i " + name + " -f UTF-8 '" + partial.string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 || !fs::exists(partial))
            return false;
        std::error_code ignored;
        fs::rename(partial, dir / full, ignored);
        fs::remove_all(partial, ignored);
    }
    setenv("LOCPATH", dir.c_str(), 1);
    const bool active = std::setlocale(category, full.c_str()) != nullptr;
    // glibc leaks the search list of every setlocale made while LOCPATH is set.
    unsetenv("LOCPATH");
    return active;
}
