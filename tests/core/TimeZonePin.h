#pragma once
// Pins the local time zone (central European, with daylight saving) and the C
// locale for the duration of a test, so that calendar and text results do not
// depend on the machine.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

class TimeZonePinned : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* tz = std::getenv("TZ"))
            m_savedTz = tz;
        // A POSIX rule needs no zone database: CET, CEST from the last Sunday
        // of March 02:00 to the last Sunday of October 03:00.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
        std::setlocale(LC_ALL, "C");
    }
    // Switches to a UTF-8 locale built from the system's locale sources into
    // the build folder (once); false when the machine has no sources for it.
    static bool UseLocale(const std::string& name)
    {
        namespace fs = std::filesystem;
        const std::string full = name + ".UTF-8";
        if (std::setlocale(LC_ALL, full.c_str()) != nullptr)
            return true;
        const fs::path dir = fs::path(KV_TEST_BUILD_DIR) / "test-locales";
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
        const bool active = std::setlocale(LC_ALL, full.c_str()) != nullptr;
        // glibc leaks the search list of every setlocale made while LOCPATH is set.
        unsetenv("LOCPATH");
        return active;
    }

    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        if (m_savedTz)
            setenv("TZ", m_savedTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_savedTz;
};
